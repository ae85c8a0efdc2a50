/*
 * Picks one of three output formats by the end of the file name and draws the picture through that
 * format's canvas. PNG and PDF are drawn whole before their output is opened, while SVG opens its
 * file first and writes as it draws. For PNG and SVG, Commit comes last, so an exception on the
 * way skips it.
 */
#include "cli/export.h"

#include "output/file.h"
#include "output/pdf.h"
#include "output/png.h"
#include "output/raster.h"
#include "output/svg.h"

#include <new>
#include <optional>
#include <stdexcept>

namespace cli {

namespace {

// Folds ASCII capitals only: "Plot.PNG" gives ".png". A path under four characters gives an empty
// string, which matches no format.
std::string Kind(const std::string& Path) {
    std::string Tail = Path.size() >= 4 ? Path.substr(Path.size() - 4) : std::string();
    for (char& C : Tail)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return Tail;
}

} // namespace

void ExportPicture(const TProgram& Program, const std::string& Path, int Width, int Height) {
    const std::string Type = Kind(Path);
    if (Type == ".png") {
        // The optional lets the try cover construction alone, so memory running out during drawing
        // is not blamed on the canvas size.
        std::optional<output::TRasterCanvas> Picture;
        try {
            Picture.emplace(Width, Height);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("not enough memory for a " + std::to_string(Width) + "x" +
                                     std::to_string(Height) + " picture");
        }
        Program.DrawPicture(*Picture);
        output::TSafeFile File(Path);
        output::WritePng(*Picture, File);
        File.Commit();
    } else if (Type == ".svg") {
        // Written as it is drawn: a large mesh is never held whole in memory.
        output::TSafeFile File(Path);
        output::TSvgCanvas Canvas(Width, Height, File);
        Program.DrawPicture(Canvas);
        Canvas.Finish();
        File.Commit();
    } else if (Type == ".pdf") {
        output::TPdfCanvas Canvas(Width, Height);
        Program.DrawPicture(Canvas);
        output::WriteFile(Path, Canvas.Document(Program.DocumentName, Program.Title));
    } else {
        throw std::invalid_argument("cannot export to '" + Path +
                                    "': the name must end in .png, .svg or .pdf");
    }
}

} // namespace cli
