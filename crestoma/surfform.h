// The surface viewer's window, its handlers and its scene.
#pragma once

#include "kernel/canvas.h"
#include "platform/form.h"
#include "platform/picture.h"

#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>

namespace crestoma {

class TSurface : public platform::TForm {
    Q_OBJECT
public:
    explicit TSurface(QWidget* Parent = nullptr);
    ~TSurface() override;

    QPushButton* DrawButton;
    QPushButton* ClearButton;
    QPushButton* ExitButton;
    platform::TImage* Image;
    QPushButton* PrintButton;

    void ExitButtonClick();
    void FormCreate();
    void ClearButtonClick();
    void DrawButtonClick();
    void PrintButtonClick();
};

/// The one window, set before its creation handler runs.
extern TSurface* Surface;
/// True while a Draw is under way: RefreshPicture then repaints the picture.
extern bool DrawingOnScreen;

/// Repaints Surface's picture at once while DrawingOnScreen; nothing otherwise.
void RefreshPicture();

/// Grid points an axis: x and y run from -2 to 2 in steps of 0.1.
inline constexpr int GridPoints = 41;
/// Heights[i][j] is the height at x = -2 + 0.1 i, y = -2 + 0.1 j.
using THeights = std::array<std::array<double, GridPoints>, GridPoints>;

/// Fills Heights with z = x y (x^2 - y^2) / (x^2 + y^2), 0 at the origin, column by column
/// from y = 2 down to y = -2, and calls Pump after each column.
void ComputeHeights(THeights& Heights, const std::function<void()>& Pump);
/// The surface in four perspective views, one a quarter of Canvas, each in its own colour.
/// The window handles pending messages while the heights are computed.
void DrawSurface(kernel::TCanvas& Canvas);

} // namespace crestoma
