/*
 * Fixes everything a picture needs when it is made, then draws it on demand onto a canvas, into
 * bytes or into a file. The main constructor checks the output settings, resolves the style
 * against the surface and stores the result as const data behind a shared pointer, so copies are
 * cheap and see the same picture. Bytes and Write pass Draw to the output library as a callback,
 * which keeps one drawing path for each destination.
 */
#include "plot/internal.h"
#include "scenes/spheres.h"
#include "scenes/threads.h"

#include <utility>

namespace wireplot::plot {

namespace {

std::optional<kernel::TColor> PaperOf(const TPicture::TData& Data) {
    const scenes::TBackground& Ground = Data.Style.Background;
    return Ground.None ? std::nullopt : std::optional<kernel::TColor>(Ground.Colour);
}

output::TPictureInfo Info(const TPicture::TData& Data) {
    output::TPictureInfo Made{Data.Width, Data.Height, Data.DocumentName, Data.Creator};
    Made.Dpi = Data.Dpi;
    Made.PrintUnits = Data.PrintUnits;
    Made.LineWidth = Data.LineWidth;
    Made.Paper = PaperOf(Data);
    return Made;
}

} // namespace

TPicture::TPicture(const TSurface& Surface, const TStyle& Style) {
    // Resolving checks the style: once a picture.
    CheckOutput(Style);
    auto Made = std::make_shared<TData>();
    // The surface's own data, shared: its lock is every copy's.
    Made->Surface = Shared(Surface);
    // Needs the surface set just above, and must come before DocumentName below, which reads the
    // resolved style.
    Made->Style = ResolveStyle(Style, Made->Surface->Source);
    Made->Threads = Style.Threads;
    Made->Width = Style.Width;
    Made->Height = Style.Height;
    // Unset values take the same defaults that CheckOutput filled in for its test, so the settings
    // checked are the settings used.
    Made->Dpi = Style.Dpi.value_or(output::DefaultDpi);
    Made->PrintUnits = PrintUnits(Style);
    Made->LineWidth = Style.LineWidth.value_or(output::DefaultLineWidth);
    Made->DocumentName = plot::DocumentName(Made->Surface->Source, Made->Style);
    Made->Creator = "CRESTOMA";
    Data_ = std::move(Made);
}

TPicture::TPicture(std::shared_ptr<const TData> Data) : Data_(std::move(Data)) {}
TPicture::~TPicture() = default;
TPicture::TPicture(const TPicture&) = default;
TPicture& TPicture::operator=(const TPicture&) = default;

// Surface stays null in this kind of picture, so code that reads it must test the Spheres flag
// first, as Draw does.
TPicture TPicture::Spheres(int Width, int Height) {
    TStyle Size;
    Size.Width = Width;
    Size.Height = Height;
    CheckStyle(Size);
    auto Made = std::make_shared<TData>();
    Made->Spheres = true;
    Made->Width = Width;
    Made->Height = Height;
    Made->DocumentName = "Spheres";
    Made->Creator = "ORBIVANT";
    return TPicture(std::move(Made));
}

int TPicture::Width() const {
    return Data_->Width;
}

int TPicture::Height() const {
    return Data_->Height;
}

std::string TPicture::DocumentName() const {
    return Data_->DocumentName;
}

std::optional<kernel::TColor> TPicture::Paper() const {
    return PaperOf(*Data_);
}

void TPicture::Draw(kernel::TFigureCanvas& Canvas, const THooks& Hooks) const {
    if (Data_->Threads != 0) SetThreads(Data_->Threads);
    if (Data_->Spheres) return scenes::DrawSpheres(Canvas, Hooks.LineDone);
    const TSurface::TData& Surface = *Data_->Surface;
    // Deferred, so only a formula's surface takes the lock; others draw without waiting. Being
    // recursive, it lets a hook draw the same surface again on this thread without deadlock.
    std::unique_lock<std::recursive_mutex> Lock(Surface.Drawing, std::defer_lock);
    if (Surface.Source.Formula()) Lock.lock();
    Translated([&] {
        plot::DrawPicture(Canvas, Surface.Source, Data_->Style, {Hooks.LineDone, Hooks.ColumnDone});
    });
}

std::string TPicture::Bytes(output::TPictureKind Kind, const THooks& Hooks) const {
    return output::PictureBytes(Kind, Info(*Data_),
                                [&](kernel::TFigureCanvas& Canvas) { Draw(Canvas, Hooks); });
}

void TPicture::Write(const std::string& Path, const THooks& Hooks) const {
    // No kind is passed, unlike in Bytes: the path is what tells the output library where and what
    // to write.
    output::WritePicture(Path, Info(*Data_),
                         [&](kernel::TFigureCanvas& Canvas) { Draw(Canvas, Hooks); });
}

} // namespace wireplot::plot
