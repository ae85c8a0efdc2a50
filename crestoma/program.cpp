#include "crestoma/program.h"

#include "scenes/surface.h"

namespace crestoma {

cli::TProgram Program() {
    cli::TProgram P;
    P.Name = "crestoma";
    P.Title = "CRESTOMA";
    P.Description = "CRESTOMA, the surface viewer: four perspective views of "
                    "z = xy(x^2 - y^2)/(x^2 + y^2) as a wire mesh.";
    P.DocumentName = "3D Surface";
    P.Width = 400;
    P.Height = 400;
    P.DrawPicture = [](kernel::TCanvas& Canvas) { scenes::DrawSurface(Canvas); };
    return P;
}

} // namespace crestoma
