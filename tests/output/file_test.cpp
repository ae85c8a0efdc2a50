// The safe file: an output is complete or absent, an old file survives a failure, nothing is
// left behind, and only regular files are written over.
#include "tests/support/temp_dir.h"
#include "wireplot/output/file.h"
#include "wireplot/output/picture_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using namespace wireplot;

namespace {

using wireplot::testsupport::ReadAll;
using wireplot::testsupport::TTempDir;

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
        EXPECT_EQ(Dir.Names().size(), File.Unnamed() ? 1u : 2u);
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

// The name in a message is one line whatever it holds; a NUL, at which the system would cut the
// name and write another file, is refused before anything is made.
TEST(SafeFile, ShowsTheNameInOneLineAndRefusesANul) {
    TTempDir Dir;
    EXPECT_EQ(Message([&] { output::WriteFile(Dir.File("no\n\x1b[7mX\xff/a.png"), "x"); }),
              "cannot write " + Dir.File("no\\x0a\\x1b[7mX\\xff/a.png") +
                  ": No such file or directory");
    const std::string Cut = Dir.File(std::string("a\0b.png", 7));
    EXPECT_EQ(Message([&] { output::WriteFile(Cut, "x"); }),
              "cannot write " + Dir.File("a\\x00b.png") + ": the name holds a NUL character");
    EXPECT_TRUE(Dir.Names().empty());
    try {
        output::WritePicture(Dir.File("a\nb.bmp"), {10, 10, "", ""}, [](auto&) {});
        ADD_FAILURE() << "a name of no kind was taken";
    } catch (const std::invalid_argument& Error) {
        EXPECT_EQ(std::string(Error.what()), "cannot write '" + Dir.File("a\\x0ab.bmp") +
                                                 "': the name must end in .png, .svg or .pdf");
    }
}

// A program ended by a signal while its output is being written leaves no file behind: a
// hidden file is removed by the handler the program asked for, an unnamed one never shows.
TEST(SafeFile, ASignalThatEndsTheProgramWhileWritingLeavesTheOldFileAndNoOther) {
    using TWay = output::TSafeFile::TWay;
    struct TCase {
        int Signal;
        TWay Way;
    };
    const TCase Cases[] = {
        {SIGINT, TWay::Named},  {SIGTERM, TWay::Named},   {SIGQUIT, TWay::Named},
        {SIGUSR1, TWay::Named}, {SIGALRM, TWay::Named},   {SIGPIPE, TWay::Named},
        {SIGXCPU, TWay::Named}, {SIGQUIT, TWay::Unnamed}, {SIGKILL, TWay::Unnamed},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << strsignal(C.Signal) << (C.Way == TWay::Named ? ", named" : ", unnamed"));
        TTempDir Dir;
        const std::string Target = Dir.File("slow.png");
        output::WriteFile(Target, "before");
        int Ready[2];
        ASSERT_EQ(pipe(Ready), 0);
        const pid_t Child = fork();
        if (Child == 0) {
            const rlimit NoCore{0, 0};
            setrlimit(RLIMIT_CORE, &NoCore);
            output::RemoveOutputsOnSignals();
            output::TSafeFile File(Target, C.Way);
            output::TSafeFile Other(Dir.File("other.svg"), C.Way);
            File.Write(std::string(100000, 'z'));
            const char Unnamed = File.Unnamed() ? 'u' : 'n';
            (void)!write(Ready[1], &Unnamed, 1);
            for (;;)
                pause(); // a slow export
        }
        close(Ready[1]);
        char Unnamed = 0;
        ASSERT_EQ(read(Ready[0], &Unnamed, 1), 1);
        close(Ready[0]);
        if (C.Way == TWay::Named)
            EXPECT_EQ(Dir.Names().size(), 3u) << "the files being written are there";
        else if (Unnamed != 'u')
            GTEST_SKIP() << "this file system has no unnamed files";
        kill(Child, C.Signal);
        int Status = 0;
        waitpid(Child, &Status, 0);
        EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == C.Signal) << "ended by the signal";
        EXPECT_EQ(Dir.Names(), std::set<std::string>{"slow.png"});
        EXPECT_EQ(ReadAll(Target), "before");
    }
}

// A library writes files without taking over the program's signals; the program asks.
TEST(SafeFile, InstallsNoSignalHandlerUnlessAsked) {
    TTempDir Dir;
    const pid_t Child = fork();
    if (Child == 0) {
        const auto Default = [](int Signal) {
            struct sigaction Action {};
            return sigaction(Signal, nullptr, &Action) == 0 && Action.sa_handler == SIG_DFL;
        };
        output::WriteFile(Dir.File("a.svg"), "a");
        output::TSafeFile Open(Dir.File("b.svg"), output::TSafeFile::TWay::Named);
        const bool Untouched = Default(SIGINT) && Default(SIGTERM) && Default(SIGHUP);
        output::RemoveOutputsOnSignals();
        _exit(Untouched && !Default(SIGINT) && !Default(SIGQUIT) && !Default(SIGRTMAX) ? 0 : 1);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}

// Every legal name: the hidden file beside the target must not need a longer one.
TEST(SafeFile, WritesNamesUpToTheLongestLegalOne) {
    TTempDir Dir;
    for (const std::size_t Length : {245u, 246u, 250u, 255u}) {
        SCOPED_TRACE(Length);
        const std::string Name = std::string(Length - 4, 'n') + ".svg";
        for (const auto Way : {output::TSafeFile::TWay::Unnamed, output::TSafeFile::TWay::Named}) {
            output::TSafeFile File(Dir.File(Name), Way);
            File.Write("long");
            File.Commit();
            EXPECT_EQ(ReadAll(Dir.File(Name)), "long");
            EXPECT_EQ(Dir.Names(), std::set<std::string>{Name});
        }
        std::remove(Dir.File(Name).c_str());
    }
}

// The bytes are never readable by others while they are written; the finished file has the
// mode of the file it replaces, or what the umask allows.
TEST(SafeFile, WritesOwnerOnlyThenGivesTheTargetsModeOrTheUmasks) {
    TTempDir Dir;
    const auto ModeOf = [](const std::string& Path) {
        struct stat Status {};
        return stat(Path.c_str(), &Status) == 0 ? Status.st_mode & 07777 : 01000u;
    };
    const mode_t Old = umask(027);
    output::WriteFile(Dir.File("new.png"), "new");
    EXPECT_EQ(ModeOf(Dir.File("new.png")), 0640u);
    output::WriteFile(Dir.File("secret.png"), "secret");
    ASSERT_EQ(chmod(Dir.File("secret.png").c_str(), 0600), 0);
    umask(0);
    {
        output::TSafeFile File(Dir.File("secret.png"), output::TSafeFile::TWay::Named);
        File.Write("still secret");
        for (const std::string& Name : Dir.Names()) {
            if (Name != "secret.png" && Name != "new.png") {
                EXPECT_EQ(ModeOf(Dir.File(Name)), 0600u) << Name;
            }
        }
        File.Commit();
    }
    EXPECT_EQ(ModeOf(Dir.File("secret.png")), 0600u);
    output::WriteFile(Dir.File("open.png"), "open");
    EXPECT_EQ(ModeOf(Dir.File("open.png")), 0666u);
    umask(Old);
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
        output::RemoveOutputsOnSignals();
        output::TSafeFile File(Target, output::TSafeFile::TWay::Named);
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
