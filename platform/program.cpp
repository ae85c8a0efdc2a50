/*
 * Turns a command line into an exit code: it parses the options, then either draws into files
 * without a window or builds the window and runs the event loop. Headless work goes through
 * ExportPicture and PrintToFile, and both end in the commit of a QSaveFile, so a failed write
 * leaves an existing target as it was. The helpers report trouble by throwing; the headless branch
 * of RunProgram turns a usage error into exit code 2 and another std::exception into 1. The
 * kernel's tolerance is set once an application object exists and before anything is drawn.
 */
#include "platform/program.h"

#include "kernel/algebra.h"
#include "platform/bitmap.h"
#include "platform/painter_canvas.h"
#include "platform/printer.h"
#include "platform/svg_canvas.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#ifndef PLOT_VERSION
// The build may define this; without a definition, --version prints the program's name followed by
// 0.
#define PLOT_VERSION "0"
#endif

namespace platform {

namespace {

// Device coordinates are signed 16 bits: the last pixel index must fit.
constexpr int MaxSide = 32767;

// A type of its own lets RunProgram tell a mistake on the command line, exit code 2, from a
// failure of the work, exit code 1. It is a std::exception too, so its catch has to stand before
// the general one.
struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns the exception and leaves the throw to the caller.
std::runtime_error Failure(const QString& Text) {
    return std::runtime_error(Text.toStdString());
}

// QFileInfo::suffix takes what follows the last dot, so "a.b.PNG" gives "png" and a name without a
// dot gives an empty text.
QString Suffix(const QString& Path) {
    return QFileInfo(Path).suffix().toLower();
}

// The pattern admits at most nine digits a side, so toInt cannot overflow. A text that does not
// match leaves both sides at 0 and fails the same range check: "800x600" gives 800 by 600, while
// "0x600", "40000x10" and "800 x 600" throw.
QSize ParseSize(const QString& Text) {
    static const QRegularExpression Pattern(QStringLiteral("^(\\d{1,9})x(\\d{1,9})$"));
    const auto Match = Pattern.match(Text);
    const int W = Match.hasMatch() ? Match.captured(1).toInt() : 0;
    const int H = Match.hasMatch() ? Match.captured(2).toInt() : 0;
    if (W < 1 || H < 1 || W > MaxSide || H > MaxSide)
        throw TUsageError(QStringLiteral("--size must be WIDTHxHEIGHT, each from 1 to %1, not '%2'")
                              .arg(MaxSide)
                              .arg(Text)
                              .toStdString());
    return {W, H};
}

// Writes through a file beside the target and renames it over the target only when complete.
void Commit(QSaveFile& File, const QString& Path) {
    // commit() also fails when an earlier write into the file did; WritePdf relies on this, since
    // it does not see the result of the writer's own writes.
    if (!File.commit())
        throw Failure(QStringLiteral("cannot write %1: %2").arg(Path, File.errorString()));
}

// If the caller throws after this, the destructor of QSaveFile discards what was written so far.
void OpenForWriting(QSaveFile& File, const QString& Path) {
    if (!File.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("cannot write %1: %2").arg(Path, File.errorString()));
}

// Draws before the file is opened, so an error while drawing touches no file.
void WritePng(const TProgramInfo& Info, const QString& Path, QSize Size) {
    TBitmap Bitmap(Size.width(), Size.height());
    // ParseSize lets both sides reach 32767, which makes 1,073,676,289 pixels, so the bitmap has
    // to be tested before anything is drawn on it.
    if (Bitmap.IsNull())
        throw Failure(QStringLiteral("not enough memory for a %1x%2 picture")
                          .arg(Size.width())
                          .arg(Size.height()));
    Info.DrawPicture(Bitmap.Canvas());
    QSaveFile File(Path);
    OpenForWriting(File, Path);
    // The image is encoded into the uncommitted file: an encoder that fails throws here, before
    // the target is replaced.
    if (!Bitmap.Image().save(&File, "PNG"))
        throw Failure(QStringLiteral("cannot write %1: %2").arg(Path, File.errorString()));
    Commit(File, Path);
}

void WriteSvg(const TProgramInfo& Info, const QString& Path, QSize Size) {
    TSvgCanvas Canvas(Size.width(), Size.height());
    Info.DrawPicture(Canvas);
    QSaveFile File(Path);
    OpenForWriting(File, Path);
    const QByteArray Document = Canvas.Document();
    // write() returns the number of bytes taken, or -1, so one comparison catches both a short
    // write and an error.
    if (File.write(Document) != Document.size())
        throw Failure(QStringLiteral("cannot write %1: %2").arg(Path, File.errorString()));
    Commit(File, Path);
}

// Here the file is opened before drawing, because the writer streams into it as the picture is
// drawn. The inner block makes sure that painter and writer are gone before Commit renames the
// file.
void WritePdf(const TProgramInfo& Info, const QString& Path, QSize Size) {
    QSaveFile File(Path);
    OpenForWriting(File, Path);
    {
        // One page of the picture's size at screen resolution, one pixel a point of 1/96 inch.
        QPdfWriter Writer(&File);
        Writer.setCreator(Info.Title);
        Writer.setTitle(Info.DocumentName);
        // Resolution, margins and page size have to be set before the painter begins, which starts
        // the first page with them.
        Writer.setResolution(96);
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // A point is 1/72 inch: 960 pixels at 96 to the inch are 10 inches, hence 720 points.
        // ExactMatch keeps Qt from taking a standard paper size that is merely close.
        Writer.setPageSize(QPageSize(QSizeF(Size) * 72.0 / 96.0, QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        QPainter Painter;
        if (!Painter.begin(&Writer)) throw Failure(QStringLiteral("cannot write %1").arg(Path));
        TPainterCanvas Canvas(Painter, Size, 1.0);
        // Comes before DrawPicture so that the ground lies under the picture.
        Canvas.FillRect({0, 0, Size.width(), Size.height()});
        Info.DrawPicture(Canvas);
        Painter.end();
    }
    Commit(File, Path);
}

// Hands Code back so that a caller can print and leave in one return statement.
int Fail(const TProgramInfo& Info, const QString& Text, int Code) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(Info.Name), qPrintable(Text));
    return Code;
}

// Looks at the environment alone: a variable may be set and still name a display that cannot be
// opened, which is left to HoldMessage. QT_QPA_PLATFORM counts because it can choose a platform
// that needs no display, such as offscreen.
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What Qt says while it opens the display is held back: a display that cannot be opened then
// ends the program with one line of ours instead of Qt's lines and an abort.
struct THeldMessage {
    QtMsgType Type;
    // A copy, because the context's pointer is not promised to outlive the call of the handler.
    QByteArray Category;
    QString Text;
};
struct TDisplayOpening {
    QString Name;
    // The handler that was in force before; it receives the held messages once the display is
    // open.
    QtMessageHandler Previous = nullptr;
    std::vector<THeldMessage> Held;
};
// Global because a Qt message handler is a plain function and is given no pointer to data of the
// caller.
TDisplayOpening DisplayOpening;

void HoldMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    // Qt aborts the program once a handler returns from a fatal message, so this branch must not
    // return.
    if (Type == QtFatalMsg) {
        // WAYLAND_DISPLAY is preferred over DISPLAY. With DISPLAY set to ":9" alone the line names
        // the display ':9'; with both empty it says "a display".
        const QByteArray Display = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                       ? qgetenv("DISPLAY")
                                       : qgetenv("WAYLAND_DISPLAY");
        const QString Which =
            Display.isEmpty()
                ? QStringLiteral("a display")
                : QStringLiteral("the display '%1'").arg(QString::fromLocal8Bit(Display));
        std::fprintf(stderr,
                     "%s: cannot open %s to show the window on (use --export or --print-to; "
                     "see --help)\n",
                     qPrintable(DisplayOpening.Name), qPrintable(Which));
        std::fflush(stderr);
        // _Exit runs no destructors and no exit handlers, which would meet a QApplication only
        // half built. It need not flush streams either, hence the fflush before it.
        std::_Exit(1);
    }
    DisplayOpening.Held.push_back({Type, QByteArray(Context.category), Text});
}

} // namespace

namespace {

// Names are checked before any work starts, so a bad one costs nothing.
void CheckExportName(const QString& Path) {
    // Suffix has lowered the case, so "Plot.PNG" passes.
    if (!QStringList{"png", "svg", "pdf"}.contains(Suffix(Path)))
        throw TUsageError(
            QStringLiteral("cannot export to '%1': the name must end in .png, .svg or .pdf")
                .arg(Path)
                .toStdString());
}

void CheckPrintName(const QString& Path) {
    if (Suffix(Path) != QLatin1String("pdf"))
        throw TUsageError(QStringLiteral("cannot print to '%1': the name must end in .pdf")
                              .arg(Path)
                              .toStdString());
}

} // namespace

// Checks the name itself, as it can be called without RunProgram. After that check the last branch
// can only mean pdf.
void ExportPicture(const TProgramInfo& Info, const QString& Path, QSize Size) {
    CheckExportName(Path);
    const QString Kind = Suffix(Path);
    if (Kind == QLatin1String("png"))
        WritePng(Info, Path, Size);
    else if (Kind == QLatin1String("svg"))
        WriteSvg(Info, Path, Size);
    else
        WritePdf(Info, Path, Size);
}

void PrintToFile(const TProgramInfo& Info, const QString& Path) {
    CheckPrintName(Path);
    // The printer writes a file by name: give it a scratch file beside the target, then write
    // the page like any other output (permissions as for a new file, never half-written).
    const QFileInfo Target(Path);
    // QTemporaryFile replaces the six X by characters that make the name unique, and removes the
    // file when Part goes out of scope, also after an exception.
    QTemporaryFile Part(
        Target.absoluteDir().filePath(Target.fileName() + QStringLiteral(".XXXXXX")));
    if (!Part.open())
        throw Failure(QStringLiteral("cannot write %1: %2").arg(Path, Part.errorString()));
    // Closed so that the printer can open the file by its name; it stays on disk, which keeps the
    // name taken.
    Part.close();
    TPrinter& ThePrinter = Printer();
    ThePrinter.SetOutputFile(Part.fileName());
    ThePrinter.SetOrientation(TPrinter::TOrientation::Landscape);
    {
        TPrintJob Job(ThePrinter, Info.DocumentName);
        Info.DrawPage(Job.Canvas());
        Job.End();
    }
    ThePrinter.SetOutputFile(QString());
    // Opening a QTemporaryFile again after close() opens the same file, now with the printer's
    // page in it.
    if (!Part.open())
        throw Failure(QStringLiteral("cannot write %1: %2").arg(Path, Part.errorString()));
    const QByteArray Page = Part.readAll();
    // The bytes are copied rather than Part renamed: a temporary file is made for its owner alone,
    // and a rename would carry those permissions over to the target.
    QSaveFile File(Path);
    OpenForWriting(File, Path);
    if (File.write(Page) != Page.size())
        throw Failure(QStringLiteral("cannot write %1: %2").arg(Path, File.errorString()));
    Commit(File, Path);
}

int RunProgram(int Argc, char** Argv, const TProgramInfo& Info) {
    QStringList Arguments;
    // The list is built by hand because QCoreApplication::arguments() needs an application object,
    // and none exists yet.
    for (int i = 0; i < Argc; ++i)
        Arguments << QString::fromLocal8Bit(Argv[i]);

    QCommandLineParser Parser;
    Parser.setApplicationDescription(Info.Description);
    const QCommandLineOption Help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption Version(QStringLiteral("version"),
                                     QStringLiteral("Shows the version and exits."));
    const QCommandLineOption Export(
        QStringLiteral("export"),
        QStringLiteral("Draws the picture into FILE (.png, .svg or .pdf) without a window."),
        QStringLiteral("FILE"));
    const QCommandLineOption SizeOption(
        QStringLiteral("size"),
        QStringLiteral("Size of the exported picture (default %1x%2).")
            .arg(Info.PictureSize.width())
            .arg(Info.PictureSize.height()),
        QStringLiteral("WxH"));
    const QCommandLineOption PrintTo(
        QStringLiteral("print-to"),
        QStringLiteral("Writes the printed landscape page to FILE.pdf instead of the printer."),
        QStringLiteral("FILE.pdf"));
    Parser.addOptions({Help, Version, Export, SizeOption, PrintTo});

    // parse() reports an error and returns, where process() would end the program by itself.
    if (!Parser.parse(Arguments)) return Fail(Info, Parser.errorText(), 2);
    // Help and version are answered before the remaining checks, so --help together with a stray
    // argument still shows the help.
    if (Parser.isSet(Help)) {
        // The parser names the program only once an application object exists.
        QString Text = Parser.helpText();
        Text.replace(QStringLiteral("<executable_name>"), Info.Name);
        std::fputs(qPrintable(Text), stdout);
        return 0;
    }
    if (Parser.isSet(Version)) {
        std::printf("%s %s\n", qPrintable(Info.Name), PLOT_VERSION);
        return 0;
    }
    if (!Parser.positionalArguments().isEmpty())
        return Fail(Info,
                    QStringLiteral("unexpected argument '%1'").arg(Parser.positionalArguments()[0]),
                    2);
    // --size beside --print-to alone is refused as well, since PrintToFile takes no size.
    if (Parser.isSet(SizeOption) && !Parser.isSet(Export))
        return Fail(Info, QStringLiteral("--size goes with --export"), 2);

    const bool Headless = Parser.isSet(Export) || Parser.isSet(PrintTo);
    if (Headless) {
        try {
            // Inside the try because ParseSize throws. Info.PictureSize is taken as it is, without
            // the check against MaxSide.
            const QSize Size =
                Parser.isSet(SizeOption) ? ParseSize(Parser.value(SizeOption)) : Info.PictureSize;
            const QString ExportPath = Parser.value(Export);
            const QString PrintPath = Parser.value(PrintTo);
            // Both names are checked before either file is made: a good --export beside a bad
            // --print-to writes nothing.
            if (Parser.isSet(Export)) CheckExportName(ExportPath);
            if (Parser.isSet(PrintTo)) CheckPrintName(PrintPath);
            // Only PDF output paints through Qt's paint engines, which want a GUI application;
            // the offscreen platform needs no display.
            const bool NeedsGui =
                Parser.isSet(PrintTo) || Suffix(ExportPath) == QLatin1String("pdf");
            std::unique_ptr<QCoreApplication> App;
            int AppArgc = 1;
            if (NeedsGui) {
                // Has to be set before the application object is built, which reads it then; it
                // replaces a value the user may have set.
                qputenv("QT_QPA_PLATFORM", "offscreen");
                App = std::make_unique<QGuiApplication>(AppArgc, Argv);
            } else {
                App = std::make_unique<QCoreApplication>(AppArgc, Argv);
                // PNG and SVG need no plugin: spare the image writer its scan of all of them.
                QCoreApplication::setLibraryPaths({});
            }
            QCoreApplication::setApplicationName(Info.Title);
            kernel::SetTolerance(1e-6);
            // With both options the export runs first, and if it throws, no page is printed.
            if (Parser.isSet(Export)) ExportPicture(Info, ExportPath, Size);
            if (Parser.isSet(PrintTo)) PrintToFile(Info, PrintPath);
            return 0;
        } catch (const TUsageError& Error) {
            return Fail(Info, QString::fromLocal8Bit(Error.what()), 2);
        } catch (const std::exception& Error) {
            return Fail(Info, QString::fromLocal8Bit(Error.what()), 1);
        }
    }

    // QApplication has no way to report a missing display to its caller, so the environment is
    // looked at before it is built.
    if (!HasDisplay())
        return Fail(Info,
                    QStringLiteral("no display to show the window on (set DISPLAY, or use "
                                   "--export or --print-to; see --help)"),
                    1);
    // Set before the handler is in force, because HoldMessage prints this name if Qt gives up
    // inside the constructor below.
    DisplayOpening.Name = Info.Name;
    DisplayOpening.Previous = qInstallMessageHandler(HoldMessage);
    QApplication App(Argc, Argv);
    // Put back before the loop, so that new messages go out at once and none is added to Held
    // while it is walked.
    qInstallMessageHandler(DisplayOpening.Previous);
    for (const THeldMessage& Message : DisplayOpening.Held) {
        // File, line and function were not held, so the context carries the category alone. It
        // keeps just the pointer, and Message.Category owns the bytes during the call.
        const QMessageLogContext Context(nullptr, 0, nullptr, Message.Category.constData());
        DisplayOpening.Previous(Message.Type, Context, Message.Text);
    }
    DisplayOpening.Held.clear();
    QApplication::setApplicationName(Info.Title);
    QApplication::setApplicationVersion(QStringLiteral(PLOT_VERSION));
    if (!Info.IconPath.isEmpty()) QApplication::setWindowIcon(QIcon(Info.IconPath));
    kernel::SetTolerance(1e-6);
    // A widget needs a living QApplication. Window is declared after App and is therefore
    // destroyed before it.
    const std::unique_ptr<QWidget> Window = Info.CreateWindow();
    Window->show();
    QApplication::exec();
    return 0;
}

} // namespace platform
