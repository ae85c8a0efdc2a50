// What the picture API holds inside, for the programs' windows and the tests: the surface
// source a TSurface wraps and the style a TPicture resolved, as the scenes draw them.
#pragma once

#include "wireplot/output/picture_file.h"

#include "plot/surface_source.h"
#include "wireplot/plot/picture.h"

#include <memory>
#include <mutex>
#include <string>

namespace wireplot::plot {

struct TSurface::TData {
    plot::TSurfaceSource Source;
    /// Held while a formula is evaluated: its compiled form keeps x and y inside. Recursive: a
    /// hook of the drawing may draw the same surface again on the same thread.
    mutable std::recursive_mutex Drawing;
};

struct TPicture::TData {
    bool Spheres = false;
    std::shared_ptr<const TSurface::TData> Surface;
    scenes::TSurfaceStyle Style; ///< resolved for the surface
    int Threads = 0;
    int Width = 0, Height = 0;
    /// Resolution, print units and line width of the file written.
    double Dpi = output::DefaultDpi;
    bool PrintUnits = false;
    double LineWidth = output::DefaultLineWidth;
    std::string DocumentName;
    std::string Creator; ///< the program whose picture it is, in a PDF
};

inline const std::shared_ptr<const TSurface::TData>& Shared(const TSurface& Surface) {
    return Surface.Data_;
}

inline const TSurface::TData& Data(const TSurface& Surface) {
    return *Shared(Surface);
}

inline const TPicture::TData& Data(const TPicture& Picture) {
    return *Picture.Data_;
}

/// The style Style asks for, resolved for Source: its defaults for a user's or the built-in
/// surface, a file's header naming the axes. Throws EInput.
scenes::TSurfaceStyle ResolveStyle(const TStyle& Style, const plot::TSurfaceSource& Source);

/// Throws EInput for a size or a number of threads of Style out of bounds.
void CheckOutput(const TStyle& Style);

/// Runs Work, its errors of bad input and of reading as EInput and ERead.
template <class TWork> decltype(auto) Translated(TWork&& Work) {
    try {
        return Work();
    } catch (const input::TInputError& Error) {
        throw EInput(Error.what());
    } catch (const scenes::TStyleError& Error) {
        throw EInput(Error.what());
    } catch (const input::TReadError& Error) {
        throw ERead(Error.what());
    }
}

} // namespace wireplot::plot
