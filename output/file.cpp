#include "wireplot/output/file.h"

#include "wireplot/output/message.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace wireplot::output {

namespace {

// Files with a name that are not yet in their place, removed by the handler of a signal that
// ends the program. A slot is filled before its name exists and emptied once it is gone.
constexpr int Slots = 8;
struct TPending {
    std::atomic<bool> Used{false};
    char Path[PATH_MAX]{};
};
std::array<TPending, Slots> Pending;

extern "C" void RemovePendingAndEnd(int Signal) {
    for (TPending& P : Pending)
        if (P.Used.load()) unlink(P.Path);
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

// Every signal whose default action ends the program and that a handler can catch.
constexpr int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGSYS,  SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

void Watch(int Signal) {
    // Only where the signal would end the program anyway: an ignored or handled one stays so.
    struct sigaction Old {};
    if (sigaction(Signal, nullptr, &Old) != 0 || (Old.sa_flags & SA_SIGINFO) ||
        Old.sa_handler != SIG_DFL)
        return;
    struct sigaction New {};
    New.sa_handler = RemovePendingAndEnd;
    sigfillset(&New.sa_mask);
    sigaction(Signal, &New, nullptr);
}

int Reserve(const std::string& Path) {
    if (Path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < Slots; ++i) {
        bool Free = false;
        if (!Pending[i].Used.compare_exchange_strong(Free, true)) continue;
        // Marked used while the path is filled in: a signal then unlinks a stale or partial
        // name, which cannot be a file of anyone's (names are fresh and random).
        std::memcpy(Pending[i].Path, Path.c_str(), Path.size() + 1);
        return i;
    }
    return -1;
}

void Release(int Slot) {
    if (Slot >= 0) Pending[Slot].Used.store(false);
}

std::string DirectoryOf(const std::string& Path) {
    const auto Slash = Path.rfind('/');
    if (Slash == std::string::npos) return {};
    return Path.substr(0, Slash + 1);
}

std::string NameOf(const std::string& Path) {
    const auto Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// What stands at the target, when it is not something to write over.
const char* Refusal(mode_t Mode) {
    if (S_ISDIR(Mode)) return "Is a directory";
    if (S_ISFIFO(Mode)) return "Is a named pipe, not a regular file";
    if (S_ISCHR(Mode) || S_ISBLK(Mode)) return "Is a device, not a regular file";
    if (S_ISSOCK(Mode)) return "Is a socket, not a regular file";
    return "Is not a regular file";
}

std::string RandomSuffix() {
    static std::mt19937_64 Generator{std::random_device{}() ^
                                     (static_cast<std::uint64_t>(getpid()) << 32)};
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string Suffix(8, 'x');
    for (char& C : Suffix)
        C = Letters[Generator() % (sizeof Letters - 1)];
    return Suffix;
}

// The umask without changing it, where the system says it; else by setting and restoring it.
mode_t CurrentUmask() {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(Line.c_str() + 6, nullptr, 8));
    const mode_t Mask = umask(022);
    umask(Mask);
    return Mask;
}

constexpr std::size_t BufferSize = 1 << 16;
// The longest name a folder takes on the file systems in use.
constexpr std::size_t NameMax = 255;
constexpr std::size_t SuffixSize = 8;

// Creates a new file Stem + a random suffix, owner-only, listed for removal by a signal;
// returns its descriptor, or -1 with errno set.
int CreateNew(const std::string& Stem, std::string& Path, int& Slot) {
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Path = Stem + RandomSuffix();
        Slot = Reserve(Path);
        const int Descriptor = open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const int Error = errno;
        if (Descriptor >= 0) return Descriptor;
        Release(Slot);
        Slot = -1;
        Path.clear();
        errno = Error;
        if (Error != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// An unnamed owner-only file in Directory ("" for the current one); -1 where the file system
// has none.
int CreateUnnamed(const std::string& Directory) {
#ifdef O_TMPFILE
    return open(Directory.empty() ? "." : Directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                0600);
#else
    (void)Directory;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

void WriteAllTo(int Descriptor, std::string_view Bytes, int& Error) {
    const char* Data = Bytes.data();
    std::size_t Left = Bytes.size();
    while (Left > 0) {
        const ssize_t Written = write(Descriptor, Data, Left);
        if (Written < 0) {
            if (errno == EINTR) continue;
            Error = errno;
            return;
        }
        Data += Written;
        Left -= static_cast<std::size_t>(Written);
    }
    Error = 0;
}

} // namespace

void RemoveOutputsOnSignals() {
    for (const int Signal : EndingSignals)
        Watch(Signal);
    for (int Signal = SIGRTMIN; Signal <= SIGRTMAX; ++Signal)
        Watch(Signal);
}

void TSafeFile::Fail(int Error) const {
    throw EOutput("cannot write " + ShownText(Target_) + ": " + std::strerror(Error));
}

TSafeFile::TSafeFile(std::string Target, TWay Way) : Target_(std::move(Target)), Final_(Target_) {
    if (Target_.empty()) Fail(ENOENT);
    // The system would take the name only up to a NUL: another file than the one named.
    if (Target_.find('\0') != std::string::npos)
        throw EOutput("cannot write " + ShownText(Target_) + ": the name holds a NUL character");
    struct stat Link {};
    bool Exists = false;
    mode_t Mode = 0666;
    if (lstat(Target_.c_str(), &Link) == 0) {
        Exists = true;
        struct stat File = Link;
        if (S_ISLNK(Link.st_mode)) {
            if (stat(Target_.c_str(), &File) != 0) {
                if (errno == ENOENT)
                    throw EOutput("cannot write " + ShownText(Target_) +
                                  ": Is a symbolic link to nothing");
                Fail(errno);
            }
            if (S_ISREG(File.st_mode)) {
                char* Real = realpath(Target_.c_str(), nullptr);
                if (!Real) Fail(errno);
                Final_ = Real;
                std::free(Real);
            }
        }
        if (!S_ISREG(File.st_mode))
            throw EOutput("cannot write " + ShownText(Target_) + ": " + Refusal(File.st_mode));
        Mode = File.st_mode & 07777;
    } else if (errno != ENOENT) {
        Fail(errno);
    }
    // A file written over keeps its permissions; a new one gets what the umask allows.
    Mode_ = Exists ? Mode : 0666 & ~CurrentUmask();

    // The hidden name is the target's, shortened where the suffixes would make it too long.
    std::string Name = NameOf(Final_);
    if (Name.size() + SuffixSize + 2 > NameMax) Name.resize(NameMax - SuffixSize - 2);
    Stem_ = DirectoryOf(Final_) + "." + Name + ".";

    if (Way == TWay::Unnamed) {
        Descriptor_ = CreateUnnamed(DirectoryOf(Final_));
        Unnamed_ = Descriptor_ >= 0;
    }
    if (Descriptor_ < 0) {
        Descriptor_ = CreateNew(Stem_, Temporary_, Slot_);
        if (Descriptor_ < 0) Fail(errno);
    }
    Buffer_.reserve(BufferSize);
}

TSafeFile::~TSafeFile() {
    Discard();
}

void TSafeFile::Discard() noexcept {
    if (Descriptor_ >= 0) close(Descriptor_);
    Descriptor_ = -1;
    if (!Temporary_.empty()) unlink(Temporary_.c_str());
    Temporary_.clear();
    Release(Slot_);
    Slot_ = -1;
}

void TSafeFile::Write(std::string_view Bytes) {
    if (Descriptor_ < 0) Fail(EBADF);
    if (Buffer_.size() + Bytes.size() > BufferSize) Flush();
    if (Bytes.size() >= BufferSize)
        WriteAll(Bytes); // one large piece goes out at once
    else
        Buffer_ += Bytes;
}

void TSafeFile::Flush() {
    WriteAll(Buffer_);
    Buffer_.clear();
}

void TSafeFile::WriteAll(std::string_view Bytes) {
    int Error = 0;
    WriteAllTo(Descriptor_, Bytes, Error);
    if (Error != 0) {
        Discard();
        Fail(Error);
    }
}

int TSafeFile::Link() {
    char Self[64];
    std::snprintf(Self, sizeof Self, "/proc/self/fd/%d", Descriptor_);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Temporary_ = Stem_ + RandomSuffix();
        Slot_ = Reserve(Temporary_);
        int Linked = linkat(AT_FDCWD, Self, AT_FDCWD, Temporary_.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc, the descriptor itself (which needs a privilege).
        if (Linked != 0 && errno == ENOENT)
            Linked = linkat(Descriptor_, "", AT_FDCWD, Temporary_.c_str(), AT_EMPTY_PATH);
        const int Error = errno;
        if (Linked == 0) return 0;
        Release(Slot_);
        Slot_ = -1;
        Temporary_.clear();
        errno = Error;
        if (Error != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

void TSafeFile::Commit() {
    if (Descriptor_ < 0) Fail(EBADF);
    Flush();
    const auto Failed = [this](int Error) {
        Discard();
        Fail(Error);
    };
    // On the disk before it takes the target's place: a power cut leaves the old file or the
    // new one, never an empty one.
    if (fchmod(Descriptor_, Mode_) != 0) Failed(errno);
    if (fsync(Descriptor_) != 0) Failed(errno);
    if (Unnamed_ && Link() != 0) Failed(errno);
    const int Closed = close(Descriptor_);
    Descriptor_ = -1;
    if (Closed != 0 && errno != EINTR) Failed(errno);
    if (rename(Temporary_.c_str(), Final_.c_str()) != 0) Failed(errno);
    Temporary_.clear();
    Release(Slot_);
    Slot_ = -1;
    // The rename itself on the disk. A file system that cannot sync a folder says EINVAL.
    const std::string Directory = DirectoryOf(Final_);
    const int Folder =
        open(Directory.empty() ? "." : Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder >= 0) {
        const int Synced = fsync(Folder);
        const int Error = errno;
        close(Folder);
        if (Synced != 0 && Error != EINVAL && Error != EROFS) Fail(Error);
    }
}

void WriteFile(const std::string& Target, std::string_view Bytes) {
    TSafeFile File(Target);
    File.Write(Bytes);
    File.Commit();
}

} // namespace wireplot::output
