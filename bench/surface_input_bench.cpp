// Milliseconds to get a surface's heights: a formula sampled on 1000 x 1000 and 4000 x 4000
// points, a file of 1000 x 1000 heights read from disk, and the fitting into the box.
#include "input/surface_input.h"
#include "scenes/surface.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using namespace wireplot::input;
using wireplot::scenes::FitIntoBuiltInBox;

// The second term is 0/0 at x = y = 0, so the formula has no plain value at the origin.
constexpr const char* Formula = "sin(3*x)*cos(2*y) + x*y*(x^2-y^2)/(x^2+y^2)";

// The formula is parsed once, before the loop; each pass times the sampling together with making
// and releasing a new grid.
void SampleFormula(benchmark::State& State) {
    const int Side = static_cast<int>(State.range(0));
    const TFormula F(Formula);
    for (auto _ : State) {
        THeightGrid Grid = F.Sample({Side, Side}, {});
        benchmark::DoNotOptimize(Grid.Z.data());
    }
    // Side becomes a double before it is multiplied. For 4000 that is 16,000,000 points a pass, so
    // a pass of 0.1 s shows 160 million points/s.
    State.counters["points/s"] = benchmark::Counter(static_cast<double>(Side) * Side,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SampleFormula)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The formula's heights as a file, each number in its shortest exact spelling.
class THeightFile {
public:
    explicit THeightFile(int Side) {
        const THeightGrid Grid = TFormula(Formula).Sample({Side, Side}, {});
        std::string Text;
        for (int j = 0; j < Side; ++j)
            for (int i = 0; i < Side; ++i) {
                // The shortest form of a double needs at most 24 characters, so 32 always suffice.
                // to_chars writes no closing zero, hence the append up to End.ptr.
                std::array<char, 32> Number{};
                const auto End = std::to_chars(Number.data(), Number.data() + 32, Grid.At(i, j));
                Text.append(Number.data(), End.ptr);
                // One line per j: with Side 3 the separators are space, space, newline.
                Text += i + 1 < Side ? ' ' : '\n';
            }
        std::FILE* File = std::fopen(Path.c_str(), "wb");
        std::fwrite(Text.data(), 1, Text.size(), File);
        std::fclose(File);
        Bytes = Text.size();
    }
    ~THeightFile() { ::unlink(Path.c_str()); }
    // Set before the constructor's body runs, which opens it. The process id keeps benchmarks
    // running at the same time from sharing a file.
    std::string Path = "/tmp/surface_input_bench_" + std::to_string(::getpid()) + ".txt";
    std::size_t Bytes = 0;
};

void ReadFile(benchmark::State& State) {
    // Written before the timing starts and removed when the function returns, after the last pass.
    const THeightFile File(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        THeightGrid Grid = ReadHeightsFile(File.Path);
        benchmark::DoNotOptimize(Grid.Z.data());
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * File.Bytes));
}
BENCHMARK(ReadFile)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void FitIntoBox(benchmark::State& State) {
    const int Side = static_cast<int>(State.range(0));
    const THeightGrid Sampled = TFormula(Formula).Sample({Side, Side}, {});
    for (auto _ : State) {
        // Fitting changes the grid in place, so each pass needs a fresh copy of the samples; the
        // pause keeps the copying out of the time.
        State.PauseTiming();
        THeightGrid Grid = Sampled;
        State.ResumeTiming();
        FitIntoBuiltInBox(Grid);
        benchmark::DoNotOptimize(Grid.Z.data());
    }
}
BENCHMARK(FitIntoBox)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
