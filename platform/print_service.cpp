#include "platform/print_service.h"

#include "platform/cups_library.h"

#include <QSizeF>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace wireplot::platform {

namespace {

// A scheduler on another host may take a while to answer; a local one answers at once. One
// that is stopped or stuck accepts the connection and never answers.
std::chrono::milliseconds Timeout{10000};

struct THttpClose {
    void operator()(http_t* Http) const { Cups().HttpClose(Http); }
};
struct TDestFree {
    void operator()(cups_dest_t* Dest) const { Cups().FreeDests(1, Dest); }
};

const char* const NotRunning = "The print service (CUPS) is not running, so nothing can be "
                               "printed. Start it and try again.";
const char* const NotAnswering =
    "The print service (CUPS) is not answering, so nothing was printed. It may be busy or "
    "stuck: try again in a moment, and if it still does not answer, restart it.";

// A connection whose every wait for the scheduler ends after the timeout.
class TConnection {
public:
    TConnection() {
        const int Ms = int(std::min<std::chrono::milliseconds::rep>(Timeout.count(), 3600000));
        Http_.reset(Cups().HttpConnect2(Cups().Server(), Cups().IppPort(), nullptr, AF_UNSPEC,
                                        Cups().Encryption(), 1, Ms, nullptr));
        if (Http_) Cups().HttpSetTimeout(Http_.get(), Ms / 1000.0, &GiveUp, this);
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    explicit operator bool() const { return Http_ != nullptr; }
    http_t* Get() const { return Http_.get(); }
    /// A wait ran out: whatever the request returned says nothing about the printer.
    bool TimedOut() const { return TimedOut_; }

private:
    static int GiveUp(http_t*, void* Self) {
        static_cast<TConnection*>(Self)->TimedOut_ = true;
        return 0;
    }
    std::unique_ptr<http_t, THttpClose> Http_;
    bool TimedOut_ = false;
};

bool OptionIs(const cups_dest_t& Dest, const char* Name, const char* Value) {
    const char* Actual = Cups().GetOption(Name, Dest.num_options, Dest.options);
    return Actual && std::strcmp(Actual, Value) == 0;
}

// A request about the printer Name of the local scheduler, which queues every job.
ipp_t* PrinterRequest(ipp_op_t Operation, const QByteArray& Name) {
    const QByteArray Resource = "/printers/" + Name;
    std::array<char, HTTP_MAX_URI> Uri{};
    Cups().HttpAssembleURIf(HTTP_URI_CODING_ALL, Uri.data(), int(Uri.size()), "ipp", nullptr,
                            "localhost", Cups().IppPort(), "%s", Resource.constData());
    ipp_t* Request = Cups().IppNewRequest(Operation);
    Cups().IppAddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                        Uri.data());
    Cups().IppAddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                        Cups().User());
    return Request;
}

int IntegerIn(ipp_t* Collection, const char* Name) {
    ipp_attribute_t* Value = Cups().IppFindAttribute(Collection, Name, IPP_TAG_INTEGER);
    return Value ? Cups().IppGetInteger(Value, 0) : -1;
}

// The paper of media-col-default, sizes and margins in hundredths of a millimetre; or of
// media-default's name, without margins. Anything else leaves the paper invalid.
void ReadPaper(ipp_t* Attributes, TDefaultPrinter& Printer) {
    int Width = -1, Height = -1;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    ipp_attribute_t* Col =
        Cups().IppFindAttribute(Attributes, "media-col-default", IPP_TAG_BEGIN_COLLECTION);
    if (ipp_t* Media = Col ? Cups().IppGetCollection(Col, 0) : nullptr) {
        ipp_attribute_t* SizeAttribute =
            Cups().IppFindAttribute(Media, "media-size", IPP_TAG_BEGIN_COLLECTION);
        if (ipp_t* Size = SizeAttribute ? Cups().IppGetCollection(SizeAttribute, 0) : nullptr) {
            Width = IntegerIn(Size, "x-dimension");
            Height = IntegerIn(Size, "y-dimension");
        }
        Left = std::max(IntegerIn(Media, "media-left-margin"), 0);
        Top = std::max(IntegerIn(Media, "media-top-margin"), 0);
        Right = std::max(IntegerIn(Media, "media-right-margin"), 0);
        Bottom = std::max(IntegerIn(Media, "media-bottom-margin"), 0);
    }
    if (Width <= 0 || Height <= 0) {
        Left = Top = Right = Bottom = 0;
        ipp_attribute_t* Name = Cups().IppFindAttribute(Attributes, "media-default", IPP_TAG_ZERO);
        const char* Keyword = Name ? Cups().IppGetString(Name, 0, nullptr) : nullptr;
        if (const pwg_media_t* Known = Keyword ? Cups().PwgMediaForPwg(Keyword) : nullptr) {
            Width = Known->width;
            Height = Known->length;
        }
    }
    // The printable area must be there; a size beyond a few metres is no paper.
    constexpr int Largest = 1000000;
    if (Width <= 0 || Height <= 0 || Width > Largest || Height > Largest || Left + Right >= Width ||
        Top + Bottom >= Height)
        return;
    // A standard size within a fraction of a millimetre is taken as that size, by its name.
    Printer.Paper = QPageSize(QSizeF(Width / 100.0, Height / 100.0), QPageSize::Millimeter,
                              QString(), QPageSize::FuzzyMatch);
    Printer.Margins = QMarginsF(Left / 100.0, Top / 100.0, Right / 100.0, Bottom / 100.0);
}

// The printer's default paper, asked on the check's own connection so that the wait stays
// bounded: Qt's printing support asks on connections of its own, with no limit.
void AskPaper(const TConnection& Http, const QByteArray& Name, TDefaultPrinter& Printer) {
    ipp_t* Request = PrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, Name);
    static const char* const Wanted[] = {"media-col-default", "media-default"};
    Cups().IppAddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         int(std::size(Wanted)), nullptr, Wanted);
    // Takes the request and frees it.
    ipp_t* Response = Cups().DoRequest(Http.Get(), Request, ("/printers/" + Name).constData());
    if (Response && !Http.TimedOut()) ReadPaper(Response, Printer);
    Cups().IppDelete(Response);
}

} // namespace

std::chrono::milliseconds PrintServiceTimeout() {
    return Timeout;
}

void SetPrintServiceTimeout(std::chrono::milliseconds NewTimeout) {
    Timeout = std::max(NewTimeout, std::chrono::milliseconds(1));
}

TDefaultPrinter CheckDefaultPrinter() {
    // The lookup of the default reports a scheduler that is down as "no default destination";
    // a connection of our own tells the two apart.
    const TConnection Http;
    if (!Http) throw EPrinter(NotRunning);

    const std::unique_ptr<cups_dest_t, TDestFree> Dest(
        Cups().GetNamedDest(Http.Get(), nullptr, nullptr));
    if (Http.TimedOut()) throw EPrinter(NotAnswering);
    if (!Dest) {
        cups_dest_t* Dests = nullptr;
        const int Count = Cups().GetDests2(Http.Get(), &Dests);
        Cups().FreeDests(Count, Dests);
        if (Http.TimedOut()) throw EPrinter(NotAnswering);
        if (Count > 0)
            throw EPrinter("No default printer is set: choose one of the installed printers as "
                           "the default and try again.");
        throw EPrinter("No printer is installed: there is no default printer to print on.");
    }

    TDefaultPrinter Printer;
    Printer.Name = QString::fromUtf8(Dest->name);
    // A rejected job is dropped without a word to the program, so refuse it here. A paused
    // (stopped) printer is fine: the job waits in its queue.
    if (OptionIs(*Dest, "printer-is-accepting-jobs", "false"))
        throw EPrinter(QStringLiteral("The printer %1 is not accepting jobs: its queue refuses "
                                      "new ones until it is set to accept them again.")
                           .arg(Printer.Name)
                           .toStdString());
    AskPaper(Http, Dest->name, Printer);
    if (Http.TimedOut()) throw EPrinter(NotAnswering);
    return Printer;
}

// Why the scheduler did not take a job: the queue may have changed since the check before the
// job, and a refusal must never be lost. A printer that is gone, or a scheduler
// that went away, comes back as a system error ("No such file or directory"): ask again to say
// it plainly.
EPrinter Refusal(const QString& PrinterName, const TConnection& Job) {
    if (Job.TimedOut()) return EPrinter(NotAnswering);
    QString Said = QString::fromUtf8(Cups().LastErrorString()).trimmed();
    while (Said.endsWith(u'.'))
        Said.chop(1);
    const TConnection Http;
    if (!Http) return EPrinter(NotRunning);
    const std::unique_ptr<cups_dest_t, TDestFree> Dest(
        Cups().GetNamedDest(Http.Get(), PrinterName.toUtf8().constData(), nullptr));
    if (Http.TimedOut()) return EPrinter(NotAnswering);
    if (!Dest)
        return EPrinter(QStringLiteral("The printer %1 is no longer installed: the page was not "
                                       "printed.")
                            .arg(PrinterName)
                            .toStdString());
    return EPrinter(
        QStringLiteral("The printer %1 refused the job: %2.").arg(PrinterName, Said).toStdString());
}

// A job without its document, on the connection Http; 0 when it is refused. The library's own
// call asks the printer for its capabilities on a connection of its own, whose waits no
// timeout of ours bounds.
int CreateJob(const TConnection& Http, const QByteArray& Name, const QByteArray& Title) {
    const QByteArray Resource = "/printers/" + Name;
    ipp_t* Request = PrinterRequest(IPP_OP_CREATE_JOB, Name);
    Cups().IppAddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                        Title.constData());
    // Takes the request and frees it.
    ipp_t* Response = Cups().DoRequest(Http.Get(), Request, Resource.constData());
    ipp_attribute_t* Id = Cups().IppFindAttribute(Response, "job-id", IPP_TAG_INTEGER);
    const int Job =
        Id && Cups().LastError() <= IPP_STATUS_OK_CONFLICTING ? Cups().IppGetInteger(Id, 0) : 0;
    Cups().IppDelete(Response);
    return Job;
}

void SubmitPdf(const QString& PrinterName, std::span<const std::string> Page,
               const QString& Title) {
    const QByteArray Name = PrinterName.toUtf8();
    const QByteArray JobTitle = Title.toUtf8();
    const TConnection Http;
    if (!Http) throw EPrinter(NotRunning);
    const int Job = CreateJob(Http, Name, JobTitle);
    if (Job == 0) throw Refusal(PrinterName, Http);

    http_status_t Status = Cups().StartDocument(Http.Get(), Name.constData(), Job,
                                                JobTitle.constData(), CUPS_FORMAT_PDF, 1);
    constexpr std::size_t Chunk = 65536;
    for (const std::string& Piece : Page)
        for (std::size_t Sent = 0; Status == HTTP_STATUS_CONTINUE && Sent < Piece.size();
             Sent += Chunk) {
            const std::size_t Size = std::min(Chunk, Piece.size() - Sent);
            Status = Cups().WriteRequestData(Http.Get(), Piece.data() + Sent, Size);
        }
    const auto CancelJob = [&] {
        const TConnection Cancel;
        if (Cancel) Cups().CancelJob2(Cancel.Get(), Name.constData(), Job, 0);
    };
    if (Status != HTTP_STATUS_CONTINUE) {
        const EPrinter Error = Refusal(PrinterName, Http);
        // Half a job must not print: it is cancelled before its document is closed, on a
        // connection of its own, the job's being in the middle of a request.
        CancelJob();
        if (!Http.TimedOut()) Cups().FinishDocument(Http.Get(), Name.constData());
        throw Error;
    }
    // Finishing reads the scheduler's answer to the document.
    if (Cups().FinishDocument(Http.Get(), Name.constData()) == IPP_STATUS_OK) return;
    const EPrinter Error = Refusal(PrinterName, Http);
    CancelJob();
    throw Error;
}

} // namespace wireplot::platform
