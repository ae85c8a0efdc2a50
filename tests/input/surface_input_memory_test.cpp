// What sampling and reading allocate: one grid, never a block per point or per row, and a
// bounded amount whatever the length of a line.
#include "input/surface_input.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Live and peak bytes handed out by operator new while Counting.
bool Counting = false;
std::size_t Allocations = 0;
std::size_t Live = 0;
std::size_t Peak = 0;

} // namespace

// Sizes come from the allocator itself (at least what was asked for), so the count needs no
// header of its own in front of each block.
void* operator new(std::size_t Size) {
    void* P = std::malloc(Size ? Size : 1);
    if (!P) throw std::bad_alloc();
    if (Counting) {
        ++Allocations;
        Live += malloc_usable_size(P);
        Peak = std::max(Peak, Live);
    }
    return P;
}

void operator delete(void* P) noexcept {
    if (Counting && P) Live -= std::min(Live, malloc_usable_size(P));
    std::free(P);
}

void operator delete(void* P, std::size_t) noexcept {
    operator delete(P);
}

namespace {

using namespace wireplot::input;

// Counts the allocations of one scope.
class TCount {
public:
    TCount() {
        Allocations = Live = Peak = 0;
        Counting = true;
    }
    ~TCount() { Counting = false; }
};

std::string MatrixText(int Columns, int Rows) {
    std::string Text;
    for (int j = 0; j < Rows; ++j)
        for (int i = 0; i < Columns; ++i) {
            Text += std::to_string((i * 7 + j * 3) % 100 - 50) + ".25";
            Text += i + 1 < Columns ? ' ' : '\n';
        }
    return Text;
}

TEST(SurfaceInputMemory, SamplingAllocatesTheGridOnly) {
    const TFormula F("sin(x)*cos(y) + x*y");
    std::size_t Count = 0;
    {
        const TCount Counter;
        const THeightGrid Grid = F.Sample({1000, 800}, {}, [] {});
        Count = Allocations;
        EXPECT_EQ(Grid.Z.size(), 800000u);
    }
    EXPECT_EQ(Count, 1u);
}

// Pages of memory the process holds.
long Resident() {
    long Size = 0, Pages = 0;
    std::FILE* Statm = std::fopen("/proc/self/statm", "r");
    if (!Statm) return -1;
    if (std::fscanf(Statm, "%ld %ld", &Size, &Pages) != 2) Pages = -1;
    std::fclose(Statm);
    return Pages;
}

// The first row's call comes once that row is computed, not after the whole grid is laid out:
// a Ctrl+C or a window's message waits for a row, never for the grid's memory to be filled.
TEST(SurfaceInputMemory, TheFirstRowIsHandedBackBeforeTheGridIsLaidOut) {
    const TFormula F("x*y");
    const long Page = sysconf(_SC_PAGESIZE);
    const long GridPages = long(3000 * 3000 * sizeof(double)) / Page;
    for (const int Threads : {1, 3}) {
        SCOPED_TRACE(Threads);
        const long Before = Resident();
        ASSERT_GT(Before, 0);
        long AtFirst = -1;
        const THeightGrid Grid = F.Sample(
            {3000, 3000}, {},
            [&] {
                if (AtFirst < 0) AtFirst = Resident();
            },
            Threads);
        EXPECT_LT(AtFirst - Before, GridPages / 8);
        EXPECT_GT(Resident() - Before, GridPages / 2);
        EXPECT_DOUBLE_EQ(Grid.Z[3000 * 2999 + 2999], 4.0);
    }
}

TEST(SurfaceInputMemory, ReadingAllocatesNeitherPerNumberNorPerRow) {
    std::istringstream In(MatrixText(1000, 500));
    std::size_t Count = 0;
    {
        const TCount Counter;
        const THeightGrid Grid = ReadHeights(In, "matrix");
        Count = Allocations;
        EXPECT_EQ(Grid.Rows, 500);
        EXPECT_EQ(Grid.Columns, 1000);
    }
    // The reader, its first row and the grid.
    EXPECT_LE(Count, 4u);
}

// Lends out Head, Limit bytes of Pattern a few KiB at a time, then Tail.
class TLongText : public std::streambuf {
public:
    TLongText(std::string Head, std::string Pattern, std::string Tail, std::size_t Limit)
        : Head(std::move(Head)), Pattern(std::move(Pattern)), Tail(std::move(Tail)), Limit(Limit) {}

protected:
    int_type underflow() override {
        if (Phase == 0) {
            Chunk = Head;
            Phase = 1;
        } else if (Phase == 1 && Taken < Limit) {
            Chunk.clear();
            while (Chunk.size() < 4096)
                Chunk += Pattern;
            Taken += Chunk.size();
        } else if (Phase == 1) {
            Chunk = Tail;
            Phase = 2;
        } else {
            return traits_type::eof();
        }
        setg(Chunk.data(), Chunk.data(), Chunk.data() + Chunk.size());
        return traits_type::to_int_type(Chunk[0]);
    }

private:
    std::string Head, Pattern, Tail, Chunk;
    std::size_t Limit, Taken = 0;
    int Phase = 0;
};

TEST(SurfaceInputMemory, AHugeLineOfCommentOrBlanksIsNeverHeld) {
    for (const char* Pattern : {"# comment ", " \t "}) {
        TLongText Text("1 2 ", Pattern, "\n3 4\n", std::size_t{64} << 20);
        std::istream In(&Text);
        std::size_t Held = 0;
        THeightGrid Grid;
        {
            const TCount Counter;
            Grid = ReadHeights(In, "long");
            Held = Peak;
        }
        EXPECT_EQ(Grid.Z, (std::vector<double>{1, 2, 3, 4})) << Pattern;
        EXPECT_LT(Held, std::size_t{1} << 20) << Pattern;
    }
}

} // namespace
