// The window job: the application object, the display, the main window.
#include "app/program.h"

#include "wireplot/kernel/algebra.h"
#include "wireplot/output/file.h"
#include "wireplot/output/picture_file.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

#ifndef PLOT_VERSION
#define PLOT_VERSION "0"
#endif

namespace wireplot::app {

namespace {

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What Qt says while it opens the display is held back: a display that cannot be opened then
// ends the program with one line of ours instead of Qt's lines and an abort. Qt may speak
// from threads of its own meanwhile.
struct THeldMessage {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
};
struct TDisplayOpening {
    std::string Name;
    QtMessageHandler Previous = nullptr;
    std::mutex Lock;
    std::vector<THeldMessage> Held;
};
TDisplayOpening DisplayOpening;

void HoldMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    if (Type == QtFatalMsg) {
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
                     DisplayOpening.Name.c_str(), qPrintable(Which));
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::lock_guard<std::mutex> Guard(DisplayOpening.Lock);
    DisplayOpening.Held.push_back({Type, QByteArray(Context.category), Text});
}

int PrintJob(int& Argc, char** Argv, const TProgramInfo& Info, const std::string& Path) {
    // Qt's paint engines want a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication App(Argc, Argv);
    QGuiApplication::setApplicationName(QString::fromStdString(Info.Program.Title));
    try {
        PrintToFile(Info, Path);
    } catch (const std::exception&) {
        // Input may show itself only as the page is drawn: EUsage, exit code 2.
        return cli::FailForCurrent(Info.Program);
    }
    return 0;
}

int WindowJob(int& Argc, char** Argv, const TProgramInfo& Info) {
    if (!HasDisplay())
        return cli::Fail(Info.Program,
                         "no display to show the window on (set DISPLAY, or use --export or "
                         "--print-to; see --help)",
                         1);
    DisplayOpening.Name = Info.Program.Name;
    DisplayOpening.Previous = qInstallMessageHandler(HoldMessage);
    const QApplication App(Argc, Argv);
    qInstallMessageHandler(DisplayOpening.Previous);
    std::vector<THeldMessage> Held;
    {
        const std::lock_guard<std::mutex> Guard(DisplayOpening.Lock);
        Held.swap(DisplayOpening.Held);
    }
    for (const THeldMessage& Message : Held) {
        const QMessageLogContext Context(nullptr, 0, nullptr, Message.Category.constData());
        DisplayOpening.Previous(Message.Type, Context, Message.Text);
    }
    QApplication::setApplicationName(QString::fromStdString(Info.Program.Title));
    QApplication::setApplicationVersion(QStringLiteral(PLOT_VERSION));
    if (!Info.IconPath.isEmpty()) QApplication::setWindowIcon(QIcon(Info.IconPath));
    const std::unique_ptr<QWidget> Window = Info.CreateWindow();
    Window->show();
    QApplication::exec();
    return 0;
}

} // namespace

int RunWindowProgram(int& Argc, char** Argv, const TProgramInfo& Info) {
    output::RemoveOutputsOnSignals();
    kernel::SetReports(nullptr);
    cli::TCommand Command;
    try {
        Command =
            cli::Parse(std::span<char* const>(Argv + 1, Argc > 0 ? Argc - 1 : 0), Info.Program);
    } catch (const cli::EUsage& Error) {
        return cli::Fail(Info.Program, Error.what(), 2);
    }
    if (Command.Help || Command.Version) {
        std::fputs(
            (Command.Help ? cli::HelpText(Info.Program) : cli::VersionText(Info.Program)).c_str(),
            stdout);
        return 0;
    }
    // The launcher has done the export, if any.
    if (!Command.PrintTo && !Command.ShowsWindow()) return 0;
    // Before the display is opened: a bad input never shows a window.
    TProgramInfo Taken = Info;
    cli::UseThreads(Command);
    try {
        if (Info.TakeOptions)
            Info.TakeOptions(Command, Taken);
        else
            Taken.Program = cli::TakeOptions(Command, Info.Program);
    } catch (const std::exception&) {
        return cli::FailForCurrent(Info.Program);
    }
    if (Command.PrintTo) return PrintJob(Argc, Argv, Taken, *Command.PrintTo);
    return WindowJob(Argc, Argv, Taken);
}

} // namespace wireplot::app
