// The sphere viewer's window, its handlers and its scene.
#pragma once

#include "platform/explore.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "wireplot/kernel/canvas.h"
#include "wireplot/kernel/figure.h"

#include <QPushButton>
#include <QWidget>

#include <cstdint>

namespace wireplot::orbivant {

class TDrawDemo : public platform::TForm {
    Q_OBJECT
public:
    explicit TDrawDemo(QWidget* Parent = nullptr);
    ~TDrawDemo() override;

    platform::TImage* ImageBig;
    platform::TImage* ImageSmall;
    QPushButton* ExitButton;
    QPushButton* ClearButton;
    QPushButton* DrawButton;
    QPushButton* PrintButton;

    void FormCreate();
    void ExitButtonClick();
    void DrawButtonClick();
    void ClearButtonClick();
    void PrintButtonClick();
    /// Save Picture…: the large picture written as a PNG, SVG or PDF file at its size in the
    /// window.
    void SavePictureClick();
    /// Print…: the same page on a printer, paper and copies chosen in the print dialog.
    void PrintDialogClick();
    /// Opens the perspective view under a double click in a window of its own.
    platform::TExploreWindow* OpenView(int View);
};

/// The one window, set before its creation handler runs.
extern TDrawDemo* DrawDemo;
/// The picture being drawn: 0 ImageBig, 1 ImageSmall, 2 the printer page.
extern std::uint8_t DrawTarget;

/// Repaints the picture that DrawTarget names, at once; nothing for the printer page.
void RefreshPicture();
/// Nine views of a cube and a sphere on Canvas, refreshing the picture that Target names
/// (DrawTarget) after each cube and circle.
void DrawSpheres(kernel::TFigureCanvas& Canvas, std::uint8_t Target);

} // namespace wireplot::orbivant
