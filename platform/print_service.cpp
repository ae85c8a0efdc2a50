#include "platform/print_service.h"

#include "platform/printer.h"

#include <cups/cups.h>

#include <cstring>
#include <memory>

namespace platform {

namespace {

// A scheduler on another host may take a while to answer; a local one answers at once.
constexpr int ConnectTimeoutMs = 5000;

struct THttpClose {
    void operator()(http_t* Http) const { httpClose(Http); }
};
struct TDestFree {
    void operator()(cups_dest_t* Dest) const { cupsFreeDests(1, Dest); }
};

bool OptionIs(const cups_dest_t& Dest, const char* Name, const char* Value) {
    const char* Actual = cupsGetOption(Name, Dest.num_options, Dest.options);
    return Actual && std::strcmp(Actual, Value) == 0;
}

} // namespace

QString CheckDefaultPrinter() {
    // The lookup of the default reports a scheduler that is down as "no default destination";
    // a connection of our own tells the two apart.
    const std::unique_ptr<http_t, THttpClose> Http(httpConnect2(cupsServer(), ippPort(), nullptr,
                                                                AF_UNSPEC, cupsEncryption(), 1,
                                                                ConnectTimeoutMs, nullptr));
    if (!Http)
        throw EPrinter("The print service (CUPS) is not running, so nothing can be printed. "
                       "Start it and try again.");

    const std::unique_ptr<cups_dest_t, TDestFree> Dest(
        cupsGetNamedDest(Http.get(), nullptr, nullptr));
    if (!Dest) {
        cups_dest_t* Dests = nullptr;
        const int Count = cupsGetDests2(Http.get(), &Dests);
        cupsFreeDests(Count, Dests);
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

} // namespace platform
