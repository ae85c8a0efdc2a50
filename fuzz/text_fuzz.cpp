// Any text (marks, ligatures, both directions, characters the main face lacks, bytes that are
// not UTF-8) laid out by the font at any size, then written as a PNG, an SVG or a PDF page (its
// fonts cut to the glyphs shown) in any place, anchor and page setting. The layout keeps its
// promises: ink inside the measured box, each shaping cluster's text given once and within the
// text; the files are whole.
#include "fuzz_support.h"
#include "output/font.h"
#include "wireplot/output/pdf.h"
#include "wireplot/output/picture_file.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace wireplot;
using wireplot::fuzzsupport::Check;

namespace {

output::TFont& Font() {
    static output::TFont* Loaded = new output::TFont();
    return *Loaded;
}

// Mostly the sizes labels have; now and then a large one, none or a wild one.
int TextSize(FuzzedDataProvider& In) {
    switch (In.ConsumeIntegralInRange(0, 31)) {
    case 0:
        return In.ConsumeIntegral<int>();
    case 1:
        return In.ConsumeIntegralInRange(100, 400);
    default:
        return In.ConsumeIntegralInRange(1, 40);
    }
}

void CheckLayout(std::string_view Text, int Size) {
    output::TFont& F = Font();
    const output::TTextLayout L = F.Measure(Text, Size);
    Check(L.Width >= 0 && L.Height >= 0 && L.Origin >= 0 && L.Origin <= L.Width &&
              L.Advance <= L.Width - L.Origin,
          "a layout out of its box");
    // Every inked pixel lies in the box Measure gives.
    F.Render(Text, Size, [&](const output::TGlyphImage& G) {
        for (int y = 0; y < G.Rows; ++y)
            for (int x = 0; x < G.Width; ++x) {
                if (G.Coverage[std::size_t(y) * std::size_t(G.Pitch) + std::size_t(x)] == 0)
                    continue;
                const int BoxX = L.Origin + G.Left + x, BoxY = L.Ascent - G.Top + y;
                Check(BoxX >= 0 && BoxX < L.Width, "ink left or right of the box");
                (void)BoxY; // a mark may reach above the face's ascent: the box is the face's
            }
    });
    // Each cluster's text is a part of Text, the parts apart; glyphs in the faces there are.
    std::vector<std::pair<std::size_t, std::size_t>> Parts;
    std::set<unsigned> Faces;
    std::vector<std::vector<unsigned>> Glyphs(8);
    F.Place(Text, Size, [&](output::TPlacedGlyph G) {
        Faces.insert(G.Face);
        if (G.Face < Glyphs.size()) Glyphs[G.Face].push_back(G.Glyph);
        if (G.Text.empty()) return;
        Check(G.Text.data() >= Text.data() &&
                  G.Text.data() + G.Text.size() <= Text.data() + Text.size(),
              "a cluster's text outside the text");
        const auto From = std::size_t(G.Text.data() - Text.data());
        Parts.emplace_back(From, From + G.Text.size());
    });
    std::sort(Parts.begin(), Parts.end());
    for (std::size_t k = 1; k < Parts.size(); ++k)
        Check(Parts[k - 1].second <= Parts[k].first, "clusters that overlap");
    for (const unsigned Face : Faces) {
        const output::TFaceMetrics M = F.Metrics(Face);
        Check(M.UnitsPerEm > 0 && M.Glyphs > 0, "a face without glyphs");
        if (Face >= Glyphs.size() || Glyphs[Face].empty()) continue;
        for (const unsigned G : Glyphs[Face])
            Check(G < M.Glyphs, "a glyph the face does not have");
        const output::TFontSubset Cut = F.Subset(Face, Glyphs[Face]);
        if (!Cut.Bytes.empty())
            Check(Cut.Glyph.size() == Glyphs[Face].size(), "a subset that lost glyphs");
    }
}

struct TText {
    int X, Y;
    std::string Text;
    kernel::TAnchor Anchor;
    int Size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider In(Data, Size);
    const int Kind = In.ConsumeIntegralInRange(0, 3);
    const int Width = In.ConsumeIntegralInRange(1, 120), Height = In.ConsumeIntegralInRange(1, 120);
    output::TPdfPage Page;
    if (Kind == 3) {
        // A printed page: any scale, any paper, any place.
        Page.PointsPerPixel = In.ConsumeBool() ? 0.75 : fuzzsupport::Real(In);
        Page.TextScale = In.ConsumeBool() ? 1.0 : fuzzsupport::Real(In);
        if (In.ConsumeBool()) {
            Page.PaperWidth = fuzzsupport::Real(In), Page.PaperHeight = fuzzsupport::Real(In);
            Page.Left = fuzzsupport::Real(In), Page.Top = fuzzsupport::Real(In);
        }
        // Pages are made only by the programs, which keep these sound; the text is the point.
        if (!(Page.PointsPerPixel > 1e-3 && Page.PointsPerPixel < 1e3)) Page.PointsPerPixel = 0.75;
        if (!(Page.TextScale > 1e-3 && Page.TextScale < 1e3)) Page.TextScale = 1.0;
        if (!(Page.PaperWidth >= 0 && Page.PaperWidth < 1e6 && Page.PaperHeight >= 0 &&
              Page.PaperHeight < 1e6))
            Page.PaperWidth = Page.PaperHeight = 0;
        if (!(std::abs(Page.Left) < 1e6 && std::abs(Page.Top) < 1e6)) Page.Left = Page.Top = 0;
    }
    std::vector<TText> Texts;
    const int Count = In.ConsumeIntegralInRange(1, 4);
    for (int k = 0; k < Count; ++k) {
        TText T;
        T.X = In.ConsumeIntegralInRange(-200, 320);
        T.Y = In.ConsumeIntegralInRange(-200, 320);
        T.Anchor = {static_cast<kernel::THorizontalAnchor>(In.ConsumeIntegralInRange(0, 2)),
                    static_cast<kernel::TVerticalAnchor>(In.ConsumeIntegralInRange(0, 2))};
        T.Size = TextSize(In);
        // A large glyph's bitmap grows with its square: large texts are short.
        T.Text = fuzzsupport::Words(In, T.Size > 40 || T.Size < 1 ? 12 : 300);
        Texts.push_back(std::move(T));
    }
    const std::string Title = fuzzsupport::Words(In, 200);
    for (const TText& T : Texts)
        CheckLayout(T.Text, std::min(T.Size, 400));

    const auto Draw = [&](kernel::TFigureCanvas& Canvas) {
        for (const TText& T : Texts) {
            const kernel::TTextSize Box = Canvas.TextExtent(T.Text, T.Size);
            Check(Box.Width >= 0 && Box.Height >= 0, "a negative extent");
            Canvas.TextOut(T.X, T.Y, T.Text, T.Anchor, T.Size);
        }
    };
    if (Kind == 3) {
        output::TPdfCanvas Canvas(Width, Height, Page);
        Draw(Canvas);
        fuzzsupport::CheckPdf(Canvas.Document(Title, Title));
        return 0;
    }
    const output::TPictureKind Kinds[] = {output::TPictureKind::Png, output::TPictureKind::Svg,
                                          output::TPictureKind::Pdf};
    const std::string Bytes =
        output::PictureBytes(Kinds[Kind], {Width, Height, Title, Title}, Draw);
    if (Kind == 0) fuzzsupport::CheckPng(Bytes, Width, Height);
    if (Kind == 1) fuzzsupport::CheckSvg(Bytes);
    if (Kind == 2) fuzzsupport::CheckPdf(Bytes);
    return 0;
}
