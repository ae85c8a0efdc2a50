// A fresh folder for a test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace wireplot::testsupport {

class TTempDir {
public:
    TTempDir() {
        std::string Pattern =
            (std::filesystem::temp_directory_path() / "plot-test-XXXXXX").string();
        if (mkdtemp(Pattern.data())) Path_ = Pattern;
    }
    ~TTempDir() {
        std::error_code Ignored;
        if (!Path_.empty()) std::filesystem::remove_all(Path_, Ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    bool Valid() const { return !Path_.empty(); }
    const std::string& Path() const { return Path_; }
    std::string File(const std::string& Name) const { return Path_ + "/" + Name; }
    /// The names in the folder, hidden ones included.
    std::set<std::string> Names() const {
        std::set<std::string> Result;
        for (const auto& Entry : std::filesystem::directory_iterator(Path_))
            Result.insert(Entry.path().filename().string());
        return Result;
    }

private:
    std::string Path_;
};

/// The whole content of a file; empty when it cannot be read.
inline std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

} // namespace wireplot::testsupport
