#include "wireplot/output/picture_file.h"

#include "wireplot/output/file.h"
#include "wireplot/output/message.h"
#include "wireplot/output/pdf.h"
#include "wireplot/output/png.h"
#include "wireplot/output/raster.h"
#include "wireplot/output/svg.h"

#include <new>
#include <stdexcept>

namespace wireplot::output {

std::optional<TPictureKind> PictureKindOf(std::string_view Path) {
    const std::size_t Slash = Path.rfind('/');
    const std::string_view Name = Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
    const std::size_t Dot = Name.rfind('.');
    if (Dot == std::string_view::npos) return std::nullopt;
    std::string Suffix(Name.substr(Dot + 1));
    for (char& C : Suffix)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    for (const TPictureKindName& Kind : PictureKinds)
        if (Suffix == Kind.Suffix) return Kind.Kind;
    return std::nullopt;
}

namespace {

// A raster of the size on Paper, or a plain message when it does not fit in memory.
void MakeRaster(std::optional<TRasterCanvas>& Picture, const TPictureInfo& Info,
                kernel::TColor Paper) {
    try {
        Picture.emplace(Info.Width, Info.Height, Paper);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("not enough memory for a " + std::to_string(Info.Width) + "x" +
                                 std::to_string(Info.Height) + " picture");
    }
}

// The picture drawn on its paper; on none, drawn on black and on white, to be told apart.
struct TRasters {
    std::optional<TRasterCanvas> Picture, OnWhite;
};

void DrawRasters(TRasters& R, const TPictureInfo& Info, const TDrawPicture& Draw) {
    MakeRaster(R.Picture, Info, Info.Paper.value_or(kernel::clBlack));
    Draw(*R.Picture);
    if (Info.Paper) return;
    MakeRaster(R.OnWhite, Info, kernel::clWhite);
    Draw(*R.OnWhite);
}

} // namespace

void CheckPictureSize(const TPictureInfo& Info) {
    const auto Fits = [](int Side) { return Side >= 1 && Side <= MaxPictureSide; };
    if (!Fits(Info.Width) || !Fits(Info.Height))
        throw std::invalid_argument("picture size " + std::to_string(Info.Width) + "x" +
                                    std::to_string(Info.Height) +
                                    " is out of bounds: each side needs 1 to " +
                                    std::to_string(MaxPictureSide) + " pixels");
}

std::string PictureBytes(TPictureKind Kind, const TPictureInfo& Info, const TDrawPicture& Draw) {
    CheckPictureSize(Info);
    switch (Kind) {
    case TPictureKind::Png: {
        TRasters R;
        DrawRasters(R, Info, Draw);
        return R.OnWhite ? TransparentPngBytes(*R.Picture, *R.OnWhite) : PngBytes(*R.Picture);
    }
    case TPictureKind::Svg: {
        TSvgCanvas Canvas(Info.Width, Info.Height, Info.Paper);
        Draw(Canvas);
        return Canvas.Document();
    }
    case TPictureKind::Pdf: {
        TPdfPage Page;
        Page.Paper = Info.Paper;
        TPdfCanvas Canvas(Info.Width, Info.Height, Page);
        Draw(Canvas);
        return Canvas.Document(Info.Title, Info.Creator);
    }
    }
    throw std::invalid_argument("no such kind of picture");
}

void WritePicture(const std::string& Path, const TPictureInfo& Info, const TDrawPicture& Draw) {
    const std::optional<TPictureKind> Kind = PictureKindOf(Path);
    if (!Kind)
        throw std::invalid_argument("cannot write '" + ShownText(Path) +
                                    "': the name must end in " + PictureEndings);
    try {
        switch (*Kind) {
        case TPictureKind::Png: {
            TRasters R;
            DrawRasters(R, Info, Draw);
            TSafeFile File(Path);
            if (R.OnWhite)
                WriteTransparentPng(*R.Picture, *R.OnWhite, File);
            else
                WritePng(*R.Picture, File);
            File.Commit();
            return;
        }
        case TPictureKind::Svg: {
            TSafeFile File(Path);
            TSvgCanvas Canvas(Info.Width, Info.Height, File, Info.Paper);
            Draw(Canvas);
            Canvas.Finish();
            File.Commit();
            return;
        }
        case TPictureKind::Pdf: {
            // Deflated as it is drawn, straight into the file: a large mesh is never held.
            TSafeFile File(Path);
            TPdfPage Page;
            Page.Paper = Info.Paper;
            TPdfCanvas Canvas(Info.Width, Info.Height, File, Page);
            Draw(Canvas);
            Canvas.Finish(Info.Title, Info.Creator);
            File.Commit();
            return;
        }
        }
    } catch (const std::bad_alloc&) {
        // The file being written is gone by now.
        throw std::runtime_error(NotEnoughMemory);
    }
}

} // namespace wireplot::output
