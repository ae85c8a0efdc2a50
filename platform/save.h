// Saving a picture from a window: a file name asked for, the picture written as the command
// line's export writes it.
#pragma once

#include "platform/picture.h"

#include <QSize>
#include <QString>
#include <QWidget>

namespace wireplot::platform {

/// Asks for the name of a PNG, SVG or PDF file, starting from Suggested; a name without one
/// of these endings gets the one of the chosen kind. Empty when cancelled.
QString AskSaveFileName(QWidget* Parent, const QString& Suggested);

/// Writes Scene drawn at Size into Path (.png, .svg or .pdf), as --export does: an existing
/// file is replaced only by a complete one. Title and DocumentName go into a PDF. Throws
/// std::exception with a text for the user.
void SavePicture(const QString& Path, QSize Size, const TScene& Scene, const QString& Title,
                 const QString& DocumentName);

/// Asks for a file name and saves what Picture shows at its size in the window; nothing
/// when the question is cancelled.
void SavePictureAs(QWidget* Parent, const TImage& Picture, const QString& Title,
                   const QString& DocumentName);

} // namespace wireplot::platform
