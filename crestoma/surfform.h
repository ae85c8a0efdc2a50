// The surface viewer's window, its handlers and its scene.
#pragma once

#include "platform/explore.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "plot/internal.h"
#include "plot/options.h"
#include "wireplot/kernel/canvas.h"
#include "wireplot/kernel/figure.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace wireplot::crestoma {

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
    /// Save Picture…: the picture written as a PNG, SVG or PDF file at its size in the window.
    void SavePictureClick();
    /// Print…: the same page on a printer, paper and copies chosen in the print dialog.
    void PrintDialogClick();
    /// Opens the view under a double click in a window of its own (the one view of a picture
    /// drawn from --view, whatever View is).
    platform::TExploreWindow* OpenView(int View);
    /// Turns the one view by a drag of the mouse across the picture, as a view's own window
    /// turns: the coarse mesh of a large grid while the mouse moves, the whole when Done.
    void Turn(QPoint Moved, bool Done);
    static constexpr double DegreesPerPixel = platform::TExploreWindow::DegreesPerPixel;
    /// The context menu's switch of the style option Name ("hidden"), as the options' table
    /// offers it: each turns its part of the style on or off and draws the picture and the
    /// windows of its views again. Null for an option the window does not switch.
    QAction* SwitchAction(std::string_view Name) const;

private:
    // The switches by option, in the table's order.
    std::vector<std::pair<std::string_view, QAction*>> Switches;
    // Draws the picture afresh in the style shown, and every window of a view with it.
    void Redraw();
    // Blanks the picture and draws it in the settings of the moment, a drawing under way
    // included.
    void Afresh();

    // The heights the windows of the views turn, computed for the first of them.
    std::shared_ptr<const scenes::TFittedSurface> ViewHeights;
    // Their level of detail while a view of a large grid is turned: every k-th line, the same
    // box; null for a grid small enough to turn whole.
    std::shared_ptr<const scenes::TFittedSurface> CoarseHeights;
    // Computes the two above once.
    void PrepareViewHeights();
    // The camera a drag of the one view began from.
    std::optional<scenes::TCamera> TurnedFrom;
};

/// Makes Source the surface that windows created afterwards show, and that DrawSurface draws,
/// in Style; the built-in surface in its plain style until then.
void ShowSurface(plot::TSurfaceSource Source, scenes::TSurfaceStyle Style = {});
/// ShowSurface for the surface and style of Picture.
void ShowPicture(const plot::TPicture& Picture);
/// The surface shown.
const plot::TSurfaceSource& ShownSurface();
/// The style it is shown in.
const scenes::TSurfaceStyle& ShownStyle();

/// The one window, set before its creation handler runs.
extern TSurface* Surface;
/// True while a Draw is under way: RefreshPicture then repaints the picture.
extern bool DrawingOnScreen;

/// Repaints Surface's picture at once while DrawingOnScreen; nothing otherwise.
void RefreshPicture();

/// The surface shown in four perspective views, one a quarter of Canvas, each in its own colour.
/// The window handles pending messages while the heights are computed and repaints the
/// picture after each mesh line while DrawingOnScreen.
void DrawSurface(kernel::TFigureCanvas& Canvas);

} // namespace wireplot::crestoma
