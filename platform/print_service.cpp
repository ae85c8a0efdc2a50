#include "platform/print_service.h"

#include "platform/cups_library.h"
#include "platform/printer.h"

#include <QFile>

#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace platform {

namespace {

// A scheduler on another host may take a while to answer; a local one answers at once.
constexpr int ConnectTimeoutMs = 5000;

struct THttpClose {
    void operator()(http_t* Http) const { Cups().HttpClose(Http); }
};
struct TDestFree {
    void operator()(cups_dest_t* Dest) const { Cups().FreeDests(1, Dest); }
};

const char* const NotRunning = "The print service (CUPS) is not running, so nothing can be "
                               "printed. Start it and try again.";

std::unique_ptr<http_t, THttpClose> Connect() {
    return std::unique_ptr<http_t, THttpClose>(
        Cups().HttpConnect2(Cups().Server(), Cups().IppPort(), nullptr, AF_UNSPEC,
                            Cups().Encryption(), 1, ConnectTimeoutMs, nullptr));
}

bool OptionIs(const cups_dest_t& Dest, const char* Name, const char* Value) {
    const char* Actual = Cups().GetOption(Name, Dest.num_options, Dest.options);
    return Actual && std::strcmp(Actual, Value) == 0;
}

} // namespace

QString CheckDefaultPrinter() {
    // The lookup of the default reports a scheduler that is down as "no default destination";
    // a connection of our own tells the two apart.
    const std::unique_ptr<http_t, THttpClose> Http = Connect();
    if (!Http) throw EPrinter(NotRunning);

    const std::unique_ptr<cups_dest_t, TDestFree> Dest(
        Cups().GetNamedDest(Http.get(), nullptr, nullptr));
    if (!Dest) {
        cups_dest_t* Dests = nullptr;
        const int Count = Cups().GetDests2(Http.get(), &Dests);
        Cups().FreeDests(Count, Dests);
        if (Count > 0)
            throw EPrinter("No default printer is set: choose one of the installed printers as "
                           "the default and try again.");
        throw EPrinter("No printer is installed: there is no default printer to print on.");
    }

    const QString Name = QString::fromUtf8(Dest->name);
    // A rejected job is dropped without a word to the program, so refuse it here. A paused
    // (stopped) printer is fine: the job waits in its queue.
    if (OptionIs(*Dest, "printer-is-accepting-jobs", "false"))
        throw EPrinter(QStringLiteral("The printer %1 is not accepting jobs: its queue refuses "
                                      "new ones until it is set to accept them again.")
                           .arg(Name)
                           .toStdString());
    return Name;
}

// Why the scheduler did not take a job: the queue may have changed since the check before the
// job, and a refusal must never be lost. A printer that is gone, or a scheduler
// that went away, comes back as a system error ("No such file or directory"): ask again to say
// it plainly.
EPrinter Refusal(const QString& PrinterName) {
    QString Said = QString::fromUtf8(Cups().LastErrorString()).trimmed();
    while (Said.endsWith(u'.'))
        Said.chop(1);
    const std::unique_ptr<http_t, THttpClose> Http = Connect();
    if (!Http) return EPrinter(NotRunning);
    const std::unique_ptr<cups_dest_t, TDestFree> Dest(
        Cups().GetNamedDest(Http.get(), PrinterName.toUtf8().constData(), nullptr));
    if (!Dest)
        return EPrinter(QStringLiteral("The printer %1 is no longer installed: the page was not "
                                       "printed.")
                            .arg(PrinterName)
                            .toStdString());
    return EPrinter(
        QStringLiteral("The printer %1 refused the job: %2.").arg(PrinterName, Said).toStdString());
}

void SubmitPdf(const QString& PrinterName, const QString& File, const QString& Title) {
    const QByteArray Name = PrinterName.toUtf8();
    const QByteArray JobTitle = Title.toUtf8();
    const auto Unreadable = [&](const QFile& Page) {
        return EPrinter(QStringLiteral("Cannot read the page prepared for the printer %1: %2.")
                            .arg(PrinterName, Page.errorString())
                            .toStdString());
    };
    QFile Page(File);
    if (!Page.open(QIODevice::ReadOnly)) throw Unreadable(Page);
    const std::unique_ptr<http_t, THttpClose> Http = Connect();
    if (!Http) throw EPrinter(NotRunning);
    const int Job =
        Cups().CreateJob(Http.get(), Name.constData(), JobTitle.constData(), 0, nullptr);
    if (Job == 0) throw Refusal(PrinterName);

    std::optional<EPrinter> Error;
    http_status_t Status = Cups().StartDocument(Http.get(), Name.constData(), Job,
                                                JobTitle.constData(), CUPS_FORMAT_PDF, 1);
    std::array<char, 65536> Buffer;
    while (Status == HTTP_STATUS_CONTINUE) {
        const qint64 Size = Page.read(Buffer.data(), Buffer.size());
        if (Size == 0) break;
        if (Size < 0) {
            Error = Unreadable(Page);
            break;
        }
        Status = Cups().WriteRequestData(Http.get(), Buffer.data(), size_t(Size));
    }
    if (Status != HTTP_STATUS_CONTINUE) Error = Refusal(PrinterName);
    // Finishing reads the scheduler's answer to the document.
    if (Cups().FinishDocument(Http.get(), Name.constData()) != IPP_STATUS_OK && !Error)
        Error = Refusal(PrinterName);
    if (!Error) return;
    // Half a job must not print.
    Cups().CancelJob2(Http.get(), Name.constData(), Job, 0);
    throw *Error;
}

} // namespace platform
