// The fuzz targets without the fuzzer: each file named, or each file in each folder named, is
// given once to LLVMFuzzerTestOneInput, as tools/fuzz replays fuzz/regressions/. A finding
// traps, ending the program; otherwise it says how many inputs it ran.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

int main(int Argc, char** Argv) {
    std::set<std::filesystem::path> Files;
    for (int k = 1; k < Argc; ++k) {
        const std::filesystem::path Given(Argv[k]);
        if (std::filesystem::is_directory(Given)) {
            for (const auto& Entry : std::filesystem::directory_iterator(Given))
                if (Entry.is_regular_file()) Files.insert(Entry.path());
        } else {
            Files.insert(Given);
        }
    }
    for (const std::filesystem::path& File : Files) {
        std::ifstream In(File, std::ios::binary);
        if (!In) {
            std::fprintf(stderr, "cannot read %s\n", File.c_str());
            return 1;
        }
        const std::string Bytes{std::istreambuf_iterator<char>(In), {}};
        std::fprintf(stderr, "%s\n", File.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size());
    }
    std::printf("%zu inputs\n", Files.size());
    return 0;
}
