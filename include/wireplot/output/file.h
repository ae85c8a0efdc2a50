// An output file that is never half-written: the bytes go to a new file beside the target,
// which replaces the target only once every byte is written and the file closed.
#pragma once

#include "wireplot/output/export.h"
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace output {

/// An output that cannot be written; the text says which file and what the system said.
class WIREPLOT_OUTPUT_EXPORT EOutput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One output file. Target is used as the bytes given. A target that exists must be a
/// regular file or a symbolic link to one (the file it names is replaced, the link kept);
/// anything else is refused. Until Commit, the target is untouched; a file that is destroyed
/// uncommitted, or whose program is ended by SIGINT, SIGTERM or SIGHUP, leaves nothing
/// behind. Every failure throws EOutput.
class WIREPLOT_OUTPUT_EXPORT TSafeFile {
public:
    explicit TSafeFile(std::string Target);
    ~TSafeFile();
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    void Write(std::string_view Bytes);
    void Write(const void* Data, std::size_t Size) {
        Write(std::string_view(static_cast<const char*>(Data), Size));
    }
    /// Writes what is buffered, closes the file and puts it in the target's place.
    void Commit();
    /// The file being written, beside the target; for writers that want a name.
    const std::string& TemporaryPath() const { return Temporary_; }
    /// Throws EOutput about this file with the system's text for Error (an errno value).
    [[noreturn]] void Fail(int Error) const;

private:
    void Flush();
    void WriteAll(std::string_view Bytes);
    void Discard() noexcept;

    std::string Target_;    // as given, for messages
    std::string Final_;     // the file replaced: Target_, or where its link points
    std::string Temporary_; // beside Final_
    int Descriptor_ = -1;
    int Slot_ = -1; // in the list of files removed when a signal ends the program
    std::string Buffer_;
};

/// A file of the program's own, for a writer that wants a name (Stem and a random suffix, in
/// Directory); removed when destroyed, or when SIGINT, SIGTERM or SIGHUP ends the program.
class WIREPLOT_OUTPUT_EXPORT TScratchFile {
public:
    TScratchFile(const std::string& Directory, const std::string& Stem);
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    const std::string& Path() const { return Path_; }

private:
    std::string Path_;
    int Slot_ = -1;
};

/// Writes Bytes to Target through a TSafeFile.
WIREPLOT_OUTPUT_EXPORT void WriteFile(const std::string& Target, std::string_view Bytes);

} // namespace output
