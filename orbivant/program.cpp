/*
 * Gathers the name, captions, picture size and drawing function that both main functions pass to
 * their runners; the drawing uses no refresh hook and so needs no window.
 */
#include "orbivant/program.h"

#include "wireplot/plot/picture.h"

namespace wireplot::orbivant {

cli::TProgram Program() {
    cli::TProgram P;
    P.Name = "orbivant";
    P.Title = "ORBIVANT";
    P.Description = "ORBIVANT, the sphere viewer: nine views of a cube and a wire-frame sphere.";
    P.DocumentName = "Spheres";
    P.Width = 360;
    P.Height = 360;
    P.DrawCaption = "Draw Spheres";
    P.PrintCaption = "Print Spheres";
    P.DrawPicture = [](kernel::TFigureCanvas& Canvas) { plot::TPicture::Spheres().Draw(Canvas); };
    return P;
}

} // namespace wireplot::orbivant
