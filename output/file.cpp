#include "wireplot/output/file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace output {

namespace {

// Files being written, removed by the handler of a signal that ends the program. A slot is
// filled before its file is created and emptied after the file is renamed or removed.
constexpr int Slots = 8;
struct TPending {
    std::atomic<bool> Used{false};
    char Path[PATH_MAX]{};
};
std::array<TPending, Slots> Pending;
// SIGXFSZ: a write past the file-size limit ends the program before write() can fail.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

extern "C" void RemovePendingAndEnd(int Signal) {
    for (TPending& P : Pending)
        if (P.Used.load()) unlink(P.Path);
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

// Only where the signal would end the program anyway: an ignored or handled one stays so.
void WatchEndingSignals() {
    static bool Watching = false;
    if (Watching) return;
    Watching = true;
    for (const int Signal : EndingSignals) {
        struct sigaction Old {};
        if (sigaction(Signal, nullptr, &Old) != 0 || Old.sa_handler != SIG_DFL) continue;
        struct sigaction New {};
        New.sa_handler = RemovePendingAndEnd;
        sigemptyset(&New.sa_mask);
        for (const int Other : EndingSignals)
            sigaddset(&New.sa_mask, Other);
        sigaction(Signal, &New, nullptr);
    }
}

int Reserve(const std::string& Path) {
    if (Path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < Slots; ++i) {
        if (Pending[i].Used.load()) continue;
        std::memcpy(Pending[i].Path, Path.c_str(), Path.size() + 1);
        Pending[i].Used.store(true);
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

constexpr std::size_t BufferSize = 1 << 16;

// Creates a new file Stem + a random suffix, listed for removal by a signal; returns its
// descriptor, or -1 with errno set.
int CreateNew(const std::string& Stem, std::string& Path, int& Slot) {
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Path = Stem + RandomSuffix();
        Slot = Reserve(Path);
        const int Descriptor = open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

} // namespace

TScratchFile::TScratchFile(const std::string& Directory, const std::string& Stem) {
    WatchEndingSignals();
    const int Descriptor = CreateNew(Directory + "/" + Stem + ".", Path_, Slot_);
    if (Descriptor < 0)
        throw EOutput("cannot create a file in " + Directory + ": " + std::strerror(errno));
    close(Descriptor);
}

TScratchFile::~TScratchFile() {
    unlink(Path_.c_str());
    Release(Slot_);
}

void TSafeFile::Fail(int Error) const {
    throw EOutput("cannot write " + Target_ + ": " + std::strerror(Error));
}

TSafeFile::TSafeFile(std::string Target) : Target_(std::move(Target)), Final_(Target_) {
    if (Target_.empty()) Fail(ENOENT);
    struct stat Link {};
    bool Exists = false;
    mode_t Mode = 0666;
    if (lstat(Target_.c_str(), &Link) == 0) {
        Exists = true;
        struct stat File = Link;
        if (S_ISLNK(Link.st_mode)) {
            if (stat(Target_.c_str(), &File) != 0) {
                if (errno == ENOENT)
                    throw EOutput("cannot write " + Target_ + ": Is a symbolic link to nothing");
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
            throw EOutput("cannot write " + Target_ + ": " + Refusal(File.st_mode));
        Mode = File.st_mode & 07777;
    } else if (errno != ENOENT) {
        Fail(errno);
    }

    WatchEndingSignals();
    const std::string Stem = DirectoryOf(Final_) + "." + NameOf(Final_) + ".";
    Descriptor_ = CreateNew(Stem, Temporary_, Slot_);
    if (Descriptor_ < 0) Fail(errno);
    // A file written over keeps its permissions; a new one gets what the umask allows.
    if (Exists && fchmod(Descriptor_, Mode) != 0) {
        const int Error = errno;
        Discard();
        Fail(Error);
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
    const char* Data = Bytes.data();
    std::size_t Left = Bytes.size();
    while (Left > 0) {
        const ssize_t Written = write(Descriptor_, Data, Left);
        if (Written < 0) {
            if (errno == EINTR) continue;
            const int Error = errno;
            Discard();
            Fail(Error);
        }
        Data += Written;
        Left -= static_cast<std::size_t>(Written);
    }
}

void TSafeFile::Commit() {
    if (Descriptor_ < 0) Fail(EBADF);
    Flush();
    const int Closed = close(Descriptor_);
    Descriptor_ = -1;
    if (Closed != 0 && errno != EINTR) {
        const int Error = errno;
        Discard();
        Fail(Error);
    }
    if (rename(Temporary_.c_str(), Final_.c_str()) != 0) {
        const int Error = errno;
        Discard();
        Fail(Error);
    }
    Temporary_.clear();
    Release(Slot_);
    Slot_ = -1;
}

void WriteFile(const std::string& Target, std::string_view Bytes) {
    TSafeFile File(Target);
    File.Write(Bytes);
    File.Commit();
}

} // namespace output
