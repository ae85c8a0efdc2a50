// An output file that is never half-written: the bytes go to a file of their own, which takes
// the target's place only once every byte is written and on the disk.
#pragma once

#include "wireplot/output/export.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wireplot::output {

/// An output that cannot be written; the text says which file and what the system said.
class WIREPLOT_OUTPUT_EXPORT EOutput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where a writer's bytes go.
class WIREPLOT_OUTPUT_EXPORT TByteSink {
public:
    virtual ~TByteSink() = default;
    /// Takes Bytes, in order after those before.
    virtual void Write(std::string_view Bytes) = 0;
    /// Takes Size bytes at Data.
    void Write(const void* Data, std::size_t Size) {
        Write(std::string_view(static_cast<const char*>(Data), Size));
    }
};

/// One output file. Target is used as the bytes given, and refused if it holds a NUL. A target
/// that exists must be a regular file or a symbolic link to one (the file it names is
/// replaced, the link kept); anything else is refused. Until Commit, the target is untouched; a
/// file that is destroyed uncommitted leaves nothing behind, nor does a program that is ended by a
/// signal, once it has called RemoveOutputsOnSignals. Where the file system has unnamed files, the
/// bytes go to one, so that even SIGKILL leaves nothing; elsewhere to a hidden file beside the
/// target. The file is readable by its owner alone until it takes the target's mode (or, for a new
/// target, 0666 less the umask) at Commit. Every failure throws EOutput.
class WIREPLOT_OUTPUT_EXPORT TSafeFile : public TByteSink {
public:
    /// Where the bytes wait until Commit.
    enum class TWay {
        Unnamed, ///< an unnamed file where the file system has them, else a hidden one
        Named,   ///< always a hidden file beside the target
    };
    /// A file that will take Target's place at Commit; throws EOutput when it cannot be made.
    explicit TSafeFile(std::string Target, TWay Way = TWay::Unnamed);
    ~TSafeFile() override;
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    using TByteSink::Write;
    /// Takes Bytes into a buffer, writing it out when full.
    void Write(std::string_view Bytes) override;
    /// Writes what is buffered, syncs the file, puts it in the target's place and syncs the
    /// folder.
    void Commit();
    /// True when the bytes go to an unnamed file.
    bool Unnamed() const { return Unnamed_; }
    /// Throws EOutput about this file with the system's text for Error (an errno value).
    [[noreturn]] void Fail(int Error) const;

private:
    void Flush();
    void WriteAll(std::string_view Bytes);
    void Discard() noexcept;
    // Gives the unnamed file a hidden name beside the target; -1 with errno on failure.
    int Link();

    std::string Target_;    // as given, for messages
    std::string Final_;     // the file replaced: Target_, or where its link points
    std::string Stem_;      // of the hidden names beside Final_
    std::string Temporary_; // the hidden name, once there is one
    unsigned Mode_ = 0;     // what the file gets at Commit
    bool Unnamed_ = false;
    int Descriptor_ = -1;
    int Slot_ = -1; // in the list of files removed when a signal ends the program
    std::string Buffer_;
};

/// Writes Bytes to Target through a TSafeFile.
WIREPLOT_OUTPUT_EXPORT void WriteFile(const std::string& Target, std::string_view Bytes);

/// From now on, a signal that ends the program removes the outputs being written first: every
/// signal that can be caught and whose action is still to end the program. A library never
/// installs this by itself; a program asks for it. Safe to call more than once.
WIREPLOT_OUTPUT_EXPORT void RemoveOutputsOnSignals();

} // namespace wireplot::output
