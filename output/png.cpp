/*
 * Encodes a raster canvas as PNG through libpng and sends the bytes to a TSafeFile or into a
 * string. Each public function sets up a TSink for its destination and hands it to Write or
 * WriteTransparent, which prepare the buffers, create the libpng structs, run one encoder and free
 * the structs. The encoder depends on the picture: palette indices, 8-bit RGB, or RGBA worked out
 * from a pair of pictures. Failures take two routes, a longjmp for libpng's own errors and a
 * stored exception for failed writes; both become C++ exceptions once the structs are freed.
 */
#include "wireplot/output/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace wireplot::output {

namespace {

// What the callbacks report back: libpng's own error text, or the exception of a write.
struct TSink {
    TSafeFile* File;    // where the bytes go,
    std::string* Bytes; // or, without a file, here
    // Null until a write fails; from then on WriteBytes ignores its data while libpng encodes to
    // the end.
    std::exception_ptr WriteError;
    // Starts zeroed by the {} of each TSink, so the strncpy in OnError, which fills at most 255
    // characters, leaves a terminator.
    char Message[256];
};

// The same TSink is both the io pointer and the error pointer of the libpng struct. An exception
// must not unwind through libpng's C frames, so it is parked here and rethrown by Write or
// WriteTransparent.
extern "C" void WriteBytes(png_structp Png, png_bytep Data, png_size_t Size) {
    auto* Sink = static_cast<TSink*>(png_get_io_ptr(Png));
    if (Sink->WriteError) return; // the rest is dropped; the error is raised afterwards
    try {
        if (Sink->File)
            Sink->File->Write(Data, Size);
        else
            Sink->Bytes->append(reinterpret_cast<const char*>(Data), Size);
    } catch (...) {
        Sink->WriteError = std::current_exception();
    }
}

// Given in place of null, for which libpng would fall back on its own flush, and that treats the
// io pointer as a FILE.
extern "C" void FlushNothing(png_structp) {}

// libpng requires that an error handler does not return: the jump lands in the setjmp of the
// running encoder, which then returns false.
extern "C" void OnError(png_structp Png, png_const_charp Text) {
    auto* Sink = static_cast<TSink*>(png_get_error_ptr(Png));
    std::strncpy(Sink->Message, Text, sizeof Sink->Message - 1);
    png_longjmp(Png, 1);
}

extern "C" void OnWarning(png_structp, png_const_charp) {}

// The resolution in pixels a metre, as the pHYs chunk holds it; 0 for none.
png_uint_32 PixelsPerMetre(double Dpi) {
    // Written as negations so that NaN fails too. The upper bound keeps the result within 32 bits:
    // 1e6 / 0.0254 is about 39.4 million. As an example, 96 dpi gives 3779.5, rounded to 3780.
    if (!(Dpi > 0.0) || !(Dpi < 1e6)) return 0;
    return static_cast<png_uint_32>(std::lround(Dpi / 0.0254));
}

// libpng leaves by longjmp on its own errors: nothing here has a destructor to skip.
bool Encode(png_structp Png, png_infop Info, const TRasterCanvas& Picture, const png_color* Colours,
            int Count, png_bytepp Rows, png_uint_32 PerMetre) {
    // Returns 0 when called directly and 1 when OnError jumps back. The vectors behind Colours and
    // Rows belong to the caller, so they outlive the jump.
    if (setjmp(png_jmpbuf(Png))) return false;
    // PNG allows palette depths of 1, 2, 4 and 8 bits; the smallest that can number Count colours
    // is taken. 3 colours need 2 bits, 17 need 8.
    int Depth = 8;
    if (Count <= 2)
        Depth = 1;
    else if (Count <= 4)
        Depth = 2;
    else if (Count <= 16)
        Depth = 4;
    png_set_IHDR(Png, Info, static_cast<png_uint_32>(Picture.Width()),
                 static_cast<png_uint_32>(Picture.Height()), Depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(Png, Info, Colours, Count);
    if (PerMetre > 0) png_set_pHYs(Png, Info, PerMetre, PerMetre, PNG_RESOLUTION_METER);
    // Palette pictures gain nothing from filters; the fastest level keeps large ones quick.
    png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(Png, Z_BEST_SPEED);
    png_write_info(Png, Info);
    // Rows hold one index a byte whatever the depth; libpng packs them into Depth bits as it
    // writes.
    if (Depth < 8) png_set_packing(Png);
    png_write_image(Png, Rows);
    png_write_end(Png, Info);
    return true;
}

// A picture of more colours than a palette holds: 8-bit RGB, a row at a time through Row.
bool EncodeRgb(png_structp Png, png_infop Info, const TRasterCanvas& Picture, png_bytep Row,
               png_uint_32 PerMetre) {
    if (setjmp(png_jmpbuf(Png))) return false;
    png_set_IHDR(Png, Info, static_cast<png_uint_32>(Picture.Width()),
                 static_cast<png_uint_32>(Picture.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (PerMetre > 0) png_set_pHYs(Png, Info, PerMetre, PerMetre, PNG_RESOLUTION_METER);
    // Runs of one colour along a row and down a column: both filters pay for themselves.
    png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_level(Png, Z_BEST_SPEED);
    png_write_info(Png, Info);
    // The colours lie row after row without gaps, so one pointer runs through the whole picture
    // and is not reset for each row.
    const kernel::TColor* Pixel = Picture.Colours().data();
    for (int y = 0; y < Picture.Height(); ++y) {
        png_bytep Out = Row;
        for (int x = 0; x < Picture.Width(); ++x) {
            const kernel::TRgb Rgb = kernel::RgbOf(*Pixel++);
            *Out++ = Rgb.R;
            *Out++ = Rgb.G;
            *Out++ = Rgb.B;
        }
        // Row can be refilled at once: libpng keeps its own copy of the previous row for the Up
        // filter.
        png_write_row(Png, Row);
    }
    png_write_end(Png, Info);
    return true;
}

// Pixel X of row Y with its alpha, from the same picture on black and on white paper: what a
// pixel lets through of the paper is what the two differ by, the same in each channel but for
// rounding.
void Unblend(const TRasterCanvas& OnBlack, const TRasterCanvas& OnWhite, int Y, png_bytep Out) {
    for (int X = 0; X < OnBlack.Width(); ++X, Out += 4) {
        const kernel::TRgb B = kernel::RgbOf(OnBlack.Pixel(X, Y));
        const kernel::TRgb W = kernel::RgbOf(OnWhite.Pixel(X, Y));
        // Summing the three channels evens out their rounding; 765 is 3 * 255, all of the paper
        // showing. The clamp keeps Alpha within 0..255 even where the two pictures do not fit
        // together.
        const int Through = std::clamp(int(W.R) - B.R + int(W.G) - B.G + int(W.B) - B.B, 0, 765);
        // Adding 1 before the division by 3 rounds to the nearest. Red at half coverage is (128,
        // 0, 0) on black and (255, 127, 127) on white: Through is 381 and Alpha 385 / 3 = 128.
        const int Alpha = (765 - Through + 1) / 3; // 0..255
        Out[3] = static_cast<png_byte>(Alpha);
        // An invisible pixel has no colour to recover, and Straight would divide by zero.
        if (Alpha == 0) {
            Out[0] = Out[1] = Out[2] = 0;
            continue;
        }
        // On black the pixel is its colour times its coverage.
        const auto Straight = [Alpha](unsigned On) {
            // Undoes that product, rounding to the nearest: with Alpha 128, a channel of 128 gives
            // 32704 / 128 = 255. The limit matters when rounding leaves a channel above Alpha: 129
            // would give 257.
            return static_cast<png_byte>(
                std::min(255U, (On * 255U + unsigned(Alpha) / 2) / unsigned(Alpha)));
        };
        Out[0] = Straight(B.R);
        Out[1] = Straight(B.G);
        Out[2] = Straight(B.B);
    }
}

// Counterpart of EncodeRgb for a pair of pictures: Unblend fills Row, four bytes a pixel, before
// each write. Both pictures must have the same size, which WriteTransparent checks.
bool EncodeRgba(png_structp Png, png_infop Info, const TRasterCanvas& OnBlack,
                const TRasterCanvas& OnWhite, png_bytep Row, png_uint_32 PerMetre) {
    if (setjmp(png_jmpbuf(Png))) return false;
    png_set_IHDR(Png, Info, static_cast<png_uint_32>(OnBlack.Width()),
                 static_cast<png_uint_32>(OnBlack.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (PerMetre > 0) png_set_pHYs(Png, Info, PerMetre, PerMetre, PNG_RESOLUTION_METER);
    png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_level(Png, Z_BEST_SPEED);
    png_write_info(Png, Info);
    for (int y = 0; y < OnBlack.Height(); ++y) {
        Unblend(OnBlack, OnWhite, y, Row);
        png_write_row(Png, Row);
    }
    png_write_end(Png, Info);
    return true;
}

void WriteTransparent(const TRasterCanvas& OnBlack, const TRasterCanvas& OnWhite, TSink& Sink,
                      double Dpi) {
    if (OnBlack.Width() != OnWhite.Width() || OnBlack.Height() != OnWhite.Height())
        throw std::invalid_argument("two pictures of unequal sizes");
    // Allocated before the libpng structs exist, so a failure here leaves nothing to free.
    std::vector<png_byte> Row(4 * static_cast<std::size_t>(OnBlack.Width()));
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Sink, OnError, OnWarning);
    if (!Png) throw EOutput("cannot encode the PNG picture: out of memory");
    png_infop Info = png_create_info_struct(Png);
    png_set_write_fn(Png, &Sink, WriteBytes, FlushNothing);
    const bool Done =
        Info && EncodeRgba(Png, Info, OnBlack, OnWhite, Row.data(), PixelsPerMetre(Dpi));
    // Freed before any throw below, as nothing else owns the structs.
    png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    // Tested before Done: WriteBytes returns normally after a failed write, so the encoder may
    // well have reported success.
    if (Sink.WriteError) std::rethrow_exception(Sink.WriteError);
    if (!Done)
        throw EOutput(std::string("cannot encode the PNG picture: ") +
                      (Info ? Sink.Message : "out of memory"));
}

// Does for one picture what WriteTransparent does for two. Only the buffers its encoder needs are
// filled, and that happens before the libpng structs are created, so a failed allocation leaks
// none.
void Write(const TRasterCanvas& Picture, TSink& Sink, double Dpi) {
    std::vector<png_color> Colours;
    std::vector<png_bytep> Rows;
    std::vector<png_byte> Row;
    if (Picture.Indexed()) {
        for (const kernel::TColor C : Picture.Palette()) {
            const kernel::TRgb Rgb = kernel::RgbOf(C);
            Colours.push_back({Rgb.R, Rgb.G, Rgb.B});
        }
        Rows.resize(static_cast<std::size_t>(Picture.Height()));
        // libpng reads the rows and never writes them.
        auto* Base = const_cast<png_bytep>(Picture.Pixels().data());
        // The rows point into the picture itself, one byte a pixel, so nothing is copied; the
        // picture must stay unchanged until the encoder returns.
        for (std::size_t y = 0; y < Rows.size(); ++y)
            Rows[y] = Base + y * static_cast<std::size_t>(Picture.Width());
    } else {
        Row.resize(3 * static_cast<std::size_t>(Picture.Width()));
    }

    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Sink, OnError, OnWarning);
    if (!Png) throw EOutput("cannot encode the PNG picture: out of memory");
    png_infop Info = png_create_info_struct(Png);
    png_set_write_fn(Png, &Sink, WriteBytes, FlushNothing);
    const bool Done =
        Info && (Picture.Indexed()
                     ? Encode(Png, Info, Picture, Colours.data(), static_cast<int>(Colours.size()),
                              Rows.data(), PixelsPerMetre(Dpi))
                     : EncodeRgb(Png, Info, Picture, Row.data(), PixelsPerMetre(Dpi)));
    png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    if (Sink.WriteError) std::rethrow_exception(Sink.WriteError);
    if (!Done)
        throw EOutput(std::string("cannot encode the PNG picture: ") +
                      (Info ? Sink.Message : "out of memory"));
}

} // namespace

// File is written to but not committed here; that is left to the caller.
void WritePng(const TRasterCanvas& Picture, TSafeFile& File, double Dpi) {
    TSink Sink{&File, nullptr, nullptr, {}};
    Write(Picture, Sink, Dpi);
}

// Builds the whole encoding in memory. If encoding fails the exception passes through and the
// partial bytes are dropped.
std::string PngBytes(const TRasterCanvas& Picture, double Dpi) {
    std::string Bytes;
    TSink Sink{nullptr, &Bytes, nullptr, {}};
    Write(Picture, Sink, Dpi);
    return Bytes;
}

void WriteTransparentPng(const TRasterCanvas& OnBlack, const TRasterCanvas& OnWhite,
                         TSafeFile& File, double Dpi) {
    TSink Sink{&File, nullptr, nullptr, {}};
    WriteTransparent(OnBlack, OnWhite, Sink, Dpi);
}

std::string TransparentPngBytes(const TRasterCanvas& OnBlack, const TRasterCanvas& OnWhite,
                                double Dpi) {
    std::string Bytes;
    TSink Sink{nullptr, &Bytes, nullptr, {}};
    WriteTransparent(OnBlack, OnWhite, Sink, Dpi);
    return Bytes;
}

} // namespace wireplot::output
