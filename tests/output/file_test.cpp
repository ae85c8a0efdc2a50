// The safe file: an output is complete or absent, an old file survives a failure, nothing is
// left behind, and only regular files are written over.
#include "tests/support/temp_dir.h"
#include "wireplot/output/file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

using testsupport::ReadAll;
using testsupport::TTempDir;

std::string Message(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const output::EOutput& Error) {
        return Error.what();
    }
    return "(no error)";
}

TEST(SafeFile, ReplacesTheTargetOnlyWhenCompleteAndKeepsItsPermissions) {
    TTempDir Dir;
    const std::string Target = Dir.File("out.svg");
    output::WriteFile(Target, "old");
    ASSERT_EQ(chmod(Target.c_str(), 0640), 0);
    {
        output::TSafeFile File(Target);
        File.Write(std::string(200000, 'x')); // more than one buffer
        EXPECT_EQ(ReadAll(Target), "old") << "replaced before the commit";
        EXPECT_EQ(Dir.Names().size(), 2u);
        File.Commit();
    }
    EXPECT_EQ(ReadAll(Target), std::string(200000, 'x'));
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"out.svg"});
    struct stat Status {};
    ASSERT_EQ(stat(Target.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, 0640u);

    // Abandoned before its commit (an error elsewhere): the old file stays, no other file.
    {
        output::TSafeFile File(Target);
        File.Write("new");
    }
    EXPECT_EQ(ReadAll(Target), std::string(200000, 'x'));
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"out.svg"});
}

// A full disk: in a child whose files may not grow past 64 KiB (EFBIG where ENOSPC would come).
TEST(SafeFile, AFailedWriteSaysWhatTheSystemSaidAndLeavesTheOldFile) {
    TTempDir Dir;
    const std::string Target = Dir.File("keep.pdf");
    output::WriteFile(Target, "the old picture");
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const pid_t Child = fork();
    if (Child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit Limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &Limit);
        std::string Text = Message([&] {
            output::TSafeFile File(Target);
            File.Write(std::string(300000, 'y'));
            File.Commit();
        });
        (void)!write(Pipe[1], Text.data(), Text.size());
        _exit(0);
    }
    close(Pipe[1]);
    std::string Text;
    char Buffer[512];
    for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
        Text.append(Buffer, std::size_t(Got));
    close(Pipe[0]);
    waitpid(Child, nullptr, 0);
    EXPECT_EQ(Text, "cannot write " + Target + ": File too large");
    EXPECT_EQ(ReadAll(Target), "the old picture");
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"keep.pdf"});
}

TEST(SafeFile, RefusesWhatIsNotARegularFileAndFollowsLinksToOne) {
    TTempDir Dir;
    ASSERT_EQ(mkdir(Dir.File("folder.png").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(Dir.File("pipe.svg").c_str(), 0644), 0);
    ASSERT_EQ(symlink("loop.pdf", Dir.File("loop.pdf").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.pdf", Dir.File("dangling.pdf").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", Dir.File("null.png").c_str()), 0);
    struct TCase {
        std::string Name, Says;
    };
    const TCase Cases[] = {
        {"folder.png", "Is a directory"},
        {"pipe.svg", "Is a named pipe, not a regular file"},
        {"loop.pdf", "Too many levels of symbolic links"},
        {"dangling.pdf", "Is a symbolic link to nothing"},
        {"null.png", "Is a device, not a regular file"},
        {"missing/file.png", "No such file or directory"},
        {"", "No such file or directory"},
    };
    const std::set<std::string> Before = Dir.Names();
    for (const TCase& C : Cases) {
        const std::string Target = C.Name.empty() ? "" : Dir.File(C.Name);
        EXPECT_EQ(Message([&] { output::WriteFile(Target, "data"); }),
                  "cannot write " + Target + ": " + C.Says);
        EXPECT_EQ(Dir.Names(), Before);
    }
    // /dev itself: refused before any file is made there.
    EXPECT_EQ(Message([] { output::WriteFile("/dev/null", "data"); }),
              "cannot write /dev/null: Is a device, not a regular file");

    // A link to a regular file: the file gets the new bytes, the link stays a link.
    output::WriteFile(Dir.File("real.svg"), "old");
    ASSERT_EQ(symlink("real.svg", Dir.File("link.svg").c_str()), 0);
    output::WriteFile(Dir.File("link.svg"), "new");
    EXPECT_EQ(ReadAll(Dir.File("real.svg")), "new");
    struct stat Link {};
    ASSERT_EQ(lstat(Dir.File("link.svg").c_str(), &Link), 0);
    EXPECT_TRUE(S_ISLNK(Link.st_mode));
}

TEST(SafeFile, UsesTheNameAsTheBytesGiven) {
    TTempDir Dir;
    const std::string Name = "lat\xe9.svg"; // Latin-1, not UTF-8
    output::WriteFile(Dir.File(Name), "bytes");
    EXPECT_EQ(Dir.Names(), std::set<std::string>{Name});
    EXPECT_EQ(ReadAll(Dir.File(Name)), "bytes");
}

// A program ended by a signal while its output is being written leaves no file behind.
TEST(SafeFile, SigintOrSigtermWhileWritingLeavesTheOldFileAndNoOther) {
    for (const int Signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(Signal));
        TTempDir Dir;
        const std::string Target = Dir.File("slow.png");
        output::WriteFile(Target, "before");
        int Ready[2];
        ASSERT_EQ(pipe(Ready), 0);
        const pid_t Child = fork();
        if (Child == 0) {
            output::TSafeFile File(Target);
            output::TSafeFile Other(Dir.File("other.svg"));
            output::TScratchFile Scratch(Dir.Path(), "scratch");
            File.Write(std::string(100000, 'z'));
            (void)!write(Ready[1], "!", 1);
            for (;;)
                pause(); // a slow export
        }
        close(Ready[1]);
        char Byte = 0;
        ASSERT_EQ(read(Ready[0], &Byte, 1), 1);
        close(Ready[0]);
        EXPECT_EQ(Dir.Names().size(), 4u) << "the files being written exist";
        kill(Child, Signal);
        int Status = 0;
        waitpid(Child, &Status, 0);
        EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Signal) << "ended by the signal";
        EXPECT_EQ(Dir.Names(), std::set<std::string>{"slow.png"});
        EXPECT_EQ(ReadAll(Target), "before");
    }
}

// A write past the file-size limit ends the program with SIGXFSZ unless it is ignored; the
// half-written file goes with it.
TEST(SafeFile, AFileSizeLimitThatEndsTheProgramLeavesTheOldFileAndNoOther) {
    TTempDir Dir;
    const std::string Target = Dir.File("big.png");
    output::WriteFile(Target, "before");
    const pid_t Child = fork();
    if (Child == 0) {
        const rlimit NoCore{0, 0}, Small{65536, 65536};
        setrlimit(RLIMIT_CORE, &NoCore);
        setrlimit(RLIMIT_FSIZE, &Small);
        output::TSafeFile File(Target);
        File.Write(std::string(1 << 20, 'z'));
        File.Commit();
        _exit(0);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGXFSZ) << "ended by the signal";
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"big.png"});
    EXPECT_EQ(ReadAll(Target), "before");
}

} // namespace
