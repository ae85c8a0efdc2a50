// Heights as other tools write them: tables with row labels, missing values, semicolons and
// decimal commas; NumPy's .npy and .npz files.
#include "input/height_file.h"
#include "input/numpy_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using namespace wireplot::input;

// Runs Action and turns its outcome into text, so that a test can compare a refusal with one
// EXPECT_EQ. An exception that is not an E passes through and fails the test. The marker returned
// when nothing was thrown matches no expected message, and the test that cuts files short compares
// against it directly, so the two texts must stay equal.
template <class E> std::string MessageOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const E& Error) {
        return Error.what();
    }
    return "(nothing thrown)";
}

// Reads Text without a range, under the name t.csv that the expected messages begin with. A Format
// gives the separator first and the decimal mark second; a 0 in either place leaves that one for
// the reader to find.
THeightTable Read(const std::string& Text, TTextFormat Format = {}) {
    std::istringstream In(Text);
    return ReadTable(In, "t.csv", std::nullopt, Format);
}

// Same size, place and heights, gaps where the other has them.
void ExpectSame(const THeightTable& A, const THeightTable& B) {
    // The sizes are asserted, not expected: the loop below runs over A's heights and indexes B's
    // with the same k. A failed ASSERT leaves this function but not the test that called it.
    ASSERT_EQ(A.Grid.Columns, B.Grid.Columns);
    ASSERT_EQ(A.Grid.Rows, B.Grid.Rows);
    EXPECT_EQ(A.Grid.X0, B.Grid.X0);
    EXPECT_EQ(A.Grid.X1, B.Grid.X1);
    EXPECT_EQ(A.Grid.Y0, B.Grid.Y0);
    EXPECT_EQ(A.Grid.Y1, B.Grid.Y1);
    EXPECT_EQ(A.Names, B.Names);
    for (std::size_t k = 0; k < A.Grid.Z.size(); ++k) {
        // NaN equals nothing, itself included, so a gap in B needs its own check. A gap in A where
        // B has a number still fails, through the EXPECT_EQ of the other branch.
        if (std::isnan(B.Grid.Z[k]))
            EXPECT_TRUE(std::isnan(A.Grid.Z[k])) << k;
        else
            EXPECT_EQ(A.Grid.Z[k], B.Grid.Z[k]) << k;
    }
}

// The common yardstick of these tests: two rows of three, with no value repeated, so that a
// swapped row, column or byte order shows up. The NumPy tests hold their arrays against this same
// text.
const char* const Plain = "1.5 2.5 3.5\n4 5 6\n";
const char* const Gappy = "1.5 nan 3.5\n4 5 nan\n";

// Each case is one way to write Plain or Gappy. It is read with its own format and compared with
// the yardstick read under the default one, so a change to how plain text is read moves both
// sides.
TEST(Tables, TablesAsToolsWriteThemGiveThePlainMatrix) {
    const struct {
        const char* Text;
        const char* Same;
        TTextFormat Format;
    } Cases[] = {
        // A data frame's to_csv: its index first, the header's first field empty.
        {",0,1,2\n0,1.5,2.5,3.5\n1,4.0,5.0,6.0\n", Plain, {}},
        {",a,b,c\n0,1.5,2.5,3.5\n1,4,5,6\n", Plain, {}},
        {",0,1,2\n0,1.5,,3.5\n1,4.0,5.0,\n", Gappy, {}},
        {"\"\",\"a\",\"b\",\"c\"\n\"r0\",1.5,2.5,3.5\n\"r1\",4,5,6\r\n", Plain, {}},
        // Row labels: a word where the first number would be.
        {"north,1.5,2.5,3.5\nsouth,4,5,6\n", Plain, {}},
        {"site a b c\nnorth 1.5 2.5 3.5\nsouth 4 5 6\n", Plain, {}},
        {"site,a,b\nnorth,1.5,2.5,3.5\nsouth,4,5,6\n", Plain, {}},
        // Missing values.
        {"1.5 NA 3.5\n4 5 null\n", Gappy, {}},
        {"1.5,N/A,3.5\n4,5,-\n", Gappy, {}},
        {"1.5 n/a 3.5\n4 5 NULL\n", Gappy, {}},
        // A spreadsheet's export in much of Europe, and tabs with decimal commas.
        {"1,5;2,5;3,5\n4;5;6\n", Plain, {}},
        {"# heights\nsite;a;b;c\nnorth;1,5;2,5;3,5\nsouth;4;5;6\n", Plain, {}},
        {"1,5;;3,5\n4;5;\n", Gappy, {}},
        {"1.5;2.5;3.5\n4;5;6\n", Plain, {}},
        {"1,5\t2,5\t3,5\n4\t5\t6\n", Plain, {}},
        // Told, where the file cannot tell.
        {"1,5 2,5 3,5\n4 5 6\n", Plain, {0, ','}},
        {"1,5 2,5 3,5\n4 5 6\n", Plain, {' ', 0}},
    };
    for (const auto& Case : Cases) {
        // ExpectSame reports failures at its own lines; the trace adds the text of the case they
        // came from.
        SCOPED_TRACE(Case.Text);
        const THeightTable Table = Read(Case.Text, Case.Format);
        // Rows of three numbers could also be x, y and z, so the layout is checked before the
        // heights.
        EXPECT_EQ(Table.Layout, TLayout::Matrix);
        ExpectSame(Table, Read(Case.Same));
    }
    // A comma said to separate reads the same line as six numbers.
    const THeightTable Six = Read("1,5 2,5 3,5\n4 5 6 7 8 9\n", {',', 0});
    EXPECT_EQ(Six.Grid.Z, (std::vector<double>{1, 5, 2, 5, 3, 5, 4, 5, 6, 7, 8, 9}));
}

TEST(Tables, AnIndexAboveXYZNamesTheColumnsAsWithoutIt) {
    // Without the index 0 to 3, the rows are the points (0,0), (1,0), (0,1) and (1,1), which fill
    // a 2 by 2 grid with x running fastest. The heights thus come out in file order, 1 to 4.
    const THeightTable Table = Read(",x (m),y (m),z (m)\n0,0,0,1\n1,1,0,2\n2,0,1,3\n3,1,1,4\n");
    EXPECT_EQ(Table.Layout, TLayout::Columns);
    EXPECT_EQ(Table.Names, (std::array<std::string, 3>{"x (m)", "y (m)", "z (m)"}));
    EXPECT_EQ(Table.Grid.Z, (std::vector<double>{1, 2, 3, 4}));
    // Three names over rows that are no grid's points: a matrix of three columns.
    EXPECT_EQ(Read(",a,b,c\n0,1.5,2.5,3.5\n1,4,5,6\n").Layout, TLayout::Matrix);
}

// Three columns give x from 0 to 2 and two rows give y from 0 to 1: the ends are the first and
// last index, not the counts.
TEST(Tables, AMatrixWithoutARangeLiesOverItsIndices) {
    const THeightTable Table = Read(Plain);
    EXPECT_EQ(Table.Grid.X0, 0.0);
    EXPECT_EQ(Table.Grid.X1, 2.0);
    EXPECT_EQ(Table.Grid.Y0, 0.0);
    EXPECT_EQ(Table.Grid.Y1, 1.0);
    EXPECT_EQ(Table.Names, (std::array<std::string, 3>{"column", "row", ""}));
    std::istringstream In(Plain);
    // A range lists the first and last x, then the first and last y, so -1 becomes X0 and 7
    // becomes Y1. Once a range is given, the names "column" and "row" no longer apply and the
    // names are empty.
    const THeightTable Ranged = ReadTable(In, "t", TRange{-1, 1, 5, 7});
    EXPECT_EQ(Ranged.Grid.X0, -1.0);
    EXPECT_EQ(Ranged.Grid.Y1, 7.0);
    EXPECT_EQ(Ranged.Names, (std::array<std::string, 3>{}));
}

TEST(Tables, RefusalsSayWhatWasSeenAndHowToSayWhichIsMeant) {
    // Messages are compared whole, with file name, line and column. Columns count from 1 and
    // include a label or an empty first field: in "south,3,x" the x is column 3, and in ",a,,c"
    // the missing name is column 3 too.
    const struct {
        const char* Text;
        TTextFormat Format;
        const char* Message;
    } Cases[] = {
        {"1,5 2,5 3,5\n4 5 6\n",
         {},
         "t.csv: line 1 is ambiguous: \"1,5 2,5 3,5\" has commas between digits and spaces "
         "between fields; say whether the comma is the decimal mark (--decimal ,) or separates "
         "numbers (--delimiter ,)"},
        {"1 2\n3 4\n",
         {',', ','},
         "t.csv: the decimal mark cannot be the separator too: both are \",\""},
        {"1,5;2.5,1;3\n4;5;6\n", {}, "t.csv: line 1, column 2: not a number: \"2.5,1\""},
        {"a,b\nnorth,1,2\nsouth\n", {}, "t.csv: line 3 has a row label and no number"},
        {",a,,c\n0,1,2,3\n", {}, "t.csv: line 1, column 3: a header with an empty name"},
        {"a b c d\n1 2 3 4\n",
         {},
         "t.csv: line 1 has 4 names and no number; a header names three columns, as in \"x y z\""},
        {"north,1,2\nsouth,3,x\n", {}, "t.csv: line 2, column 3: not a number: \"x\""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MessageOf<TInputError>([&] { Read(Case.Text, Case.Format); }), Case.Message)
            << Case.Text;
    EXPECT_EQ(MessageOf<TInputError>([] { ParseDelimiter("|"); }),
              "the delimiter must be \",\", \";\", \"tab\" or \"space\", not \"|\"");
    // The separator is given as a word where the character is hard to type, so "tab" must yield
    // the tab character itself.
    EXPECT_EQ(ParseDelimiter("tab"), '\t');
    EXPECT_EQ(ParseDecimal(","), ',');
}

// --- NumPy ---------------------------------------------------------------------------------------

using TBytes = std::vector<unsigned char>;

// A .npy file as NumPy writes it (version 1, header padded to 64 bytes).
TBytes Npy(const std::string& Descr, const std::string& Shape, bool Fortran, const TBytes& Data) {
    // The header is the text of a Python dictionary. Shape and Descr go in as given and are not
    // checked against Data, which lets the tests build arrays whose header and data disagree.
    std::string Header = "{'descr': '" + Descr +
                         "', 'fortran_order': " + (Fortran ? "True" : "False") +
                         ", 'shape': " + Shape + ", }";
    // Ten bytes come before the header (six of magic, two of version, two of length) and one
    // newline ends it. For "<f8" and "(2, 3)" the text has 59 characters, so 70 bytes are padded
    // with 58 blanks to 128.
    while ((10 + Header.size() + 1) % 64)
        Header += ' ';
    Header += '\n';
    // The escape ends at N, which is no hexadecimal digit, so this is the byte 0x93 followed by
    // five letters.
    std::string Text = "\x93NUMPY";
    Text += '\x01';
    // The zero byte is appended as a character; inside a string literal it would end the text
    // there.
    Text += '\x00';
    // The length goes in two bytes, low byte first, and counts the padding and newline: the 118 of
    // the example above gives 0x76 and 0x00. It must be taken after the padding is done.
    Text += static_cast<char>(Header.size() & 0xff);
    Text += static_cast<char>(Header.size() >> 8);
    Text += Header;
    TBytes Out(Text.begin(), Text.end());
    Out.insert(Out.end(), Data.begin(), Data.end());
    return Out;
}

// Gives the bytes of the values in the order asked for, whatever the machine's own order is. The
// 16-bit value 300 is 0x012c: 2c 01 by default, 01 2c with Big.
template <class T> TBytes Raw(const std::vector<T>& Values, bool Big = false) {
    TBytes Out;
    for (const T V : Values) {
        unsigned char B[sizeof(T)];
        std::memcpy(B, &V, sizeof V);
        // Reverses just when the wanted order differs from the machine's: Big on a little-endian
        // machine, or not Big on a big-endian one.
        if (Big != (std::endian::native == std::endian::big)) std::reverse(B, B + sizeof V);
        Out.insert(Out.end(), B, B + sizeof V);
    }
    return Out;
}

// Appends the low Size bytes of Value, lowest first, as zip records store numbers. 0x04034b50 in 4
// bytes becomes 50 4b 03 04, which starts with "PK". Size must not exceed 4, or the shift would
// reach the width of Value.
void Put(TBytes& Out, std::uint32_t Value, int Size) {
    for (int k = 0; k < Size; ++k)
        Out.push_back(static_cast<unsigned char>(Value >> (8 * k)));
}

// A zip archive of the members, stored or deflated.
TBytes Zip(const std::vector<std::pair<std::string, TBytes>>& Members, bool Deflate) {
    // Members go straight to Out while their directory entries gather apart, because the directory
    // follows the last member in the archive.
    TBytes Out, Directory;
    for (const auto& [Name, Data] : Members) {
        TBytes Packed = Data;
        if (Deflate) {
            z_stream Z{};
            // Negative window bits make zlib write a bare deflate stream without its own header
            // and checksum, which is the form a zip member holds.
            deflateInit2(&Z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            // Room for the worst case lets the single call with Z_FINISH complete the stream. The
            // bound depends on the settings, so it is asked for after deflateInit2.
            Packed.resize(deflateBound(&Z, Data.size()));
            Z.next_in = const_cast<unsigned char*>(Data.data());
            Z.avail_in = static_cast<uInt>(Data.size());
            Z.next_out = Packed.data();
            Z.avail_out = static_cast<uInt>(Packed.size());
            deflate(&Z, Z_FINISH);
            // Drops the unused room, since Packed.size() is written below as the compressed size.
            Packed.resize(Z.total_out);
            deflateEnd(&Z);
        }
        // The checksum covers the data before compression, for stored and deflated members alike.
        const std::uint32_t Crc =
            static_cast<std::uint32_t>(crc32(0, Data.data(), static_cast<uInt>(Data.size())));
        // Taken before the member's header is written, because the directory must point at the
        // start of that header.
        const std::uint32_t Offset = static_cast<std::uint32_t>(Out.size());
        const unsigned Method = Deflate ? 8 : 0;
        Put(Out, 0x04034b50, 4);
        Put(Out, 20, 2);
        Put(Out, 0, 2);
        Put(Out, Method, 2);
        Put(Out, 0, 4);
        Put(Out, Crc, 4);
        Put(Out, static_cast<std::uint32_t>(Packed.size()), 4);
        Put(Out, static_cast<std::uint32_t>(Data.size()), 4);
        Put(Out, static_cast<std::uint32_t>(Name.size()), 2);
        Put(Out, 0, 2);
        Out.insert(Out.end(), Name.begin(), Name.end());
        Out.insert(Out.end(), Packed.begin(), Packed.end());
        // The directory repeats the method, checksum and sizes of the member's own header, and
        // both must agree. The fields add up to 46 bytes before the name; dropping one of the
        // zeros would shift those after it.
        Put(Directory, 0x02014b50, 4);
        Put(Directory, 20, 2);
        Put(Directory, 20, 2);
        Put(Directory, 0, 2);
        Put(Directory, Method, 2);
        Put(Directory, 0, 4);
        Put(Directory, Crc, 4);
        Put(Directory, static_cast<std::uint32_t>(Packed.size()), 4);
        Put(Directory, static_cast<std::uint32_t>(Data.size()), 4);
        Put(Directory, static_cast<std::uint32_t>(Name.size()), 2);
        for (int k = 0; k < 4; ++k)
            Put(Directory, 0, 2);
        Put(Directory, 0, 4);
        Put(Directory, Offset, 4);
        Directory.insert(Directory.end(), Name.begin(), Name.end());
    }
    // The closing record needs the place where the directory starts, so it is taken before the
    // directory is appended.
    const std::uint32_t Start = static_cast<std::uint32_t>(Out.size());
    Out.insert(Out.end(), Directory.begin(), Directory.end());
    Put(Out, 0x06054b50, 4);
    Put(Out, 0, 4);
    Put(Out, static_cast<std::uint32_t>(Members.size()), 2);
    Put(Out, static_cast<std::uint32_t>(Members.size()), 2);
    Put(Out, static_cast<std::uint32_t>(Directory.size()), 4);
    Put(Out, Start, 4);
    Put(Out, 0, 2);
    return Out;
}

const double NaN = std::nan("");
// The heights of Plain as 8-byte floats, row by row: a header of 128 bytes and 48 of data. The
// archives below wrap these same bytes.
const TBytes PlainNpy = Npy("<f8", "(2, 3)", false, Raw<double>({1.5, 2.5, 3.5, 4, 5, 6}));

TEST(Numpy, ArraysOfEveryKindAndOrderGiveThePlainMatrix) {
    // In the array stored in Fortran order the data runs down the columns: 1.5, 4, then 2.5, 5,
    // then 3.5, 6. Reading it as rows would give 1.5, 4, 2.5 first.
    const TBytes Arrays[] = {
        PlainNpy,
        Npy(">f8", "(2, 3)", false, Raw<double>({1.5, 2.5, 3.5, 4, 5, 6}, true)),
        Npy("<f4", "(2, 3)", false, Raw<float>({1.5f, 2.5f, 3.5f, 4, 5, 6})),
        Npy(">f4", "(2,3)", true, Raw<float>({1.5f, 4, 2.5f, 5, 3.5f, 6}, true)),
        Zip({{"z.npy", PlainNpy}}, false),
        Zip({{"arr_0.npy", PlainNpy}}, true),
        // The first 2-D array, past a 1-D one.
        Zip({{"t.npy", Npy("<i8", "(3,)", false, Raw<std::int64_t>({1, 2, 3}))},
             {"h.npy", PlainNpy}},
            true),
    };
    for (const TBytes& Bytes : Arrays) {
        const THeightTable Table = ReadNumpy(Bytes, "a.npy");
        // Compares place and names too, so an array without coordinates must lie over its indices
        // just as a text matrix does.
        ExpectSame(Table, Read(Plain));
    }
    // The same bits under different types: 65533 has the 16 bits of -3 and must stay positive as
    // u2, while the byte 0xfd is 253 as u1 and -3 as i1.
    const TBytes Integers[] = {
        Npy("<i2", "(2, 2)", false, Raw<std::int16_t>({-3, 7, 300, 4})),
        Npy(">i4", "(2, 2)", false, Raw<std::int32_t>({-3, 7, 300, 4}, true)),
        Npy("<i8", "(2, 2)", true, Raw<std::int64_t>({-3, 300, 7, 4})),
        Npy("<u2", "(2, 2)", false, Raw<std::uint16_t>({65533, 7, 300, 4})),
        Npy("|u1", "(2, 2)", false, TBytes{253, 7, 44, 4}),
        Npy("|i1", "(2, 2)", false, TBytes{0xfd, 7, 44, 4}),
    };
    // One row for each array above, in the same order; the loop below takes its count from
    // Integers.
    const double Expected[][4] = {{-3, 7, 300, 4},    {-3, 7, 300, 4}, {-3, 7, 300, 4},
                                  {65533, 7, 300, 4}, {253, 7, 44, 4}, {-3, 7, 44, 4}};
    for (std::size_t k = 0; k < std::size(Integers); ++k)
        EXPECT_EQ(ReadNumpy(Integers[k], "i.npy").Grid.Z,
                  std::vector<double>(Expected[k], Expected[k] + 4))
            << k;
    // Not finite: gaps.
    const THeightTable Gaps = ReadNumpy(
        Npy("<f8", "(2, 3)", false, Raw<double>({1.5, NaN, 3.5, 4, 5, INFINITY})), "g.npy");
    ExpectSame(Gaps, Read(Gappy));
}

TEST(Numpy, AnArchivesCoordinatesPlaceItsHeightsAndARangeAMatrix) {
    // One x for each column and one y for each row, of different number types. They are evenly
    // spaced, so their first and last values describe the whole grid.
    const TBytes Coordinates = Zip({{"x.npy", Npy("<f8", "(3,)", false, Raw<double>({10, 20, 30}))},
                                    {"y.npy", Npy("<i8", "(2,)", false, Raw<std::int64_t>({9, 7}))},
                                    {"z.npy", PlainNpy}},
                                   true);
    const THeightTable Table = ReadNumpy(Coordinates, "dem.npz");
    std::istringstream In(Plain);
    // y falls: the first row lies at 9, as a falling range places it.
    const THeightTable Same = ReadTable(In, "m", TRange{10, 30, 9, 7});
    // The heights are compared with those of the falling range, not with a written list, so both
    // readers must order the rows alike. The place comes out rising either way: Y0 is 7 and Y1 is
    // 9.
    EXPECT_EQ(Table.Grid.Z, Same.Grid.Z);
    EXPECT_EQ(Table.Grid.X0, 10.0);
    EXPECT_EQ(Table.Grid.X1, 30.0);
    EXPECT_EQ(Table.Grid.Y0, 7.0);
    EXPECT_EQ(Table.Grid.Y1, 9.0);
    EXPECT_EQ(Table.Names, (std::array<std::string, 3>{}));
    const THeightTable Ranged = ReadNumpy(PlainNpy, "a.npy", TRange{10, 30, 9, 7});
    EXPECT_EQ(Ranged.Grid.Z, Same.Grid.Z);
    EXPECT_EQ(Ranged.Grid.Y0, 7.0);
}

TEST(Numpy, MalformedFilesAreRefusedInOneLine) {
    // Several cases isolate one check. Twice 4294967296 is 2^32 by 2^32, whose product wraps to 0
    // in 64 bits and would fit the empty data. The 20-digit side does not fit 64 bits at all. The
    // complex array has its full 64 bytes, so that its type is the reason for refusing it.
    const struct {
        TBytes Bytes;
        const char* Message;
    } Cases[] = {
        {Npy("<f8", "(6,)", false, Raw<double>({1, 2, 3, 4, 5, 6})),
         "a.npy: an array of 1 dimensions; the heights are a 2-D array, rows along y"},
        {Npy("<f8", "(1, 6)", false, Raw<double>({1, 2, 3, 4, 5, 6})),
         "a.npy: an array of 1 rows and 6 columns; each side must be 2 to 4000"},
        {Npy("<f8", "(2, 3)", false, Raw<double>({1, 2, 3, 4, 5})),
         "a.npy: the array's data is cut short"},
        {Npy("<f8", "(4294967296, 4294967296)", false, {}), "a.npy: the array is too large"},
        {Npy("<f8", "(99999999999999999999, 2)", false, {}),
         "a.npy: the array's header cannot be read"},
        {Npy("<c16", "(2, 2)", false, TBytes(64)),
         "a.npy: numbers of type \"<c16\" are not read; floats, integers and booleans are"},
        {Npy("|O", "(2, 2)", false, TBytes(32)),
         "a.npy: numbers of type \"|O\" are not read; floats, integers and booleans are"},
        {Zip({{"x.npy", PlainNpy}}, false),
         "a.npy: no 2-D array of heights in the archive (named z, or any other)"},
        {Zip({{"z.npy", PlainNpy}, {"x.npy", Npy("<f8", "(4,)", false, TBytes(32))}}, false),
         "a.npy: x has 4 values for 3 points: give 3 coordinates or (first, last)"},
        {TBytes{'P', 'K', 3, 4, 0, 0}, "a.npy: a zip archive cut short"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MessageOf<TInputError>([&] { ReadNumpy(Case.Bytes, "a.npy"); }), Case.Message);
    // Cut anywhere, or with any byte changed, a file is read or refused as bad input.
    const TBytes Whole[] = {
        PlainNpy,
        Zip({{"x.npy", Npy("<f8", "(2,)", false, Raw<double>({0, 1}))}, {"z.npy", PlainNpy}},
            true)};
    for (const TBytes& Bytes : Whole) {
        // The size stops one short of the whole file, which would be read. Each shorter piece must
        // be refused: the array has lost data, or the archive the end of its closing record.
        for (std::size_t Size = 0; Size < Bytes.size(); ++Size) {
            const TBytes Cut(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Size));
            EXPECT_NE(MessageOf<TInputError>([&] { ReadNumpy(Cut, "cut"); }), "(nothing thrown)")
                << Size;
        }
        for (std::size_t At = 0; At < Bytes.size(); ++At)
            for (const unsigned char Value : {0x00, 0xff, 0x7f}) {
                // Starts from a fresh copy, so one byte at a time is wrong.
                TBytes Changed = Bytes;
                Changed[At] = Value;
                // No outcome is demanded, because a changed byte inside a height can still give a
                // valid number. Another type of exception is not caught here and fails the test.
                try {
                    ReadNumpy(Changed, "changed");
                } catch (const TInputError&) {
                }
            }
    }
}

} // namespace
