/*
 * Opens the CUPS client library at run time and fills a table of function pointers from it.
 * Callers go through Cups(), whose first call runs Load; the table is handed out only when every
 * listed function was found, so no caller has to test a pointer before using it. A failed load
 * surfaces as an EPrinter.
 */
#include "platform/cups_library.h"

#include "platform/print_error.h"

#include <dlfcn.h>

#include <string>

namespace wireplot::platform {

namespace {

constexpr const char* LibraryName = "libcups.so.2";

// F is deduced from the table's member, which gives the untyped address its signature. Complete
// can only go from true to false, so one miss is remembered through all later lookups.
template <class F> void Resolve(void* Handle, F& Function, const char* Name, bool& Complete) {
    Function = reinterpret_cast<F>(dlsym(Handle, Name));
    Complete = Complete && Function != nullptr;
}

// Null when the library or one of its functions is missing.
const TCupsLibrary* Load() {
    // RTLD_NOW binds the library's own symbols at once, so an unmet dependency fails here and not
    // in the middle of printing; RTLD_LOCAL keeps its names from serving libraries loaded later.
    // The handle is not closed on success, as the pointers are valid only while the library stays
    // loaded.
    void* Handle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!Handle) return nullptr;
    static TCupsLibrary Library;
    bool Complete = true;
    // The compiler cannot check a name against its member: a function added to the table needs its
    // own line here with the matching name, or its pointer stays null unnoticed.
    Resolve(Handle, Library.CancelJob2, "cupsCancelJob2", Complete);
    Resolve(Handle, Library.DoRequest, "cupsDoRequest", Complete);
    Resolve(Handle, Library.Encryption, "cupsEncryption", Complete);
    Resolve(Handle, Library.FinishDocument, "cupsFinishDocument", Complete);
    Resolve(Handle, Library.FreeDests, "cupsFreeDests", Complete);
    Resolve(Handle, Library.GetDests2, "cupsGetDests2", Complete);
    Resolve(Handle, Library.GetNamedDest, "cupsGetNamedDest", Complete);
    Resolve(Handle, Library.GetOption, "cupsGetOption", Complete);
    Resolve(Handle, Library.LastError, "cupsLastError", Complete);
    Resolve(Handle, Library.LastErrorString, "cupsLastErrorString", Complete);
    Resolve(Handle, Library.Server, "cupsServer", Complete);
    Resolve(Handle, Library.StartDocument, "cupsStartDocument", Complete);
    Resolve(Handle, Library.User, "cupsUser", Complete);
    Resolve(Handle, Library.WriteRequestData, "cupsWriteRequestData", Complete);
    Resolve(Handle, Library.HttpAssembleURIf, "httpAssembleURIf", Complete);
    Resolve(Handle, Library.HttpClose, "httpClose", Complete);
    Resolve(Handle, Library.HttpConnect2, "httpConnect2", Complete);
    Resolve(Handle, Library.HttpSetTimeout, "httpSetTimeout", Complete);
    Resolve(Handle, Library.IppAddString, "ippAddString", Complete);
    Resolve(Handle, Library.IppAddStrings, "ippAddStrings", Complete);
    Resolve(Handle, Library.IppDelete, "ippDelete", Complete);
    Resolve(Handle, Library.IppFindAttribute, "ippFindAttribute", Complete);
    Resolve(Handle, Library.IppGetCollection, "ippGetCollection", Complete);
    Resolve(Handle, Library.IppGetInteger, "ippGetInteger", Complete);
    Resolve(Handle, Library.IppGetString, "ippGetString", Complete);
    Resolve(Handle, Library.IppNewRequest, "ippNewRequest", Complete);
    Resolve(Handle, Library.IppPort, "ippPort", Complete);
    Resolve(Handle, Library.PwgMediaForPwg, "pwgMediaForPWG", Complete);
    // If 27 of the 28 functions are found, the result is still null.
    return Complete ? &Library : nullptr;
}

} // namespace

const TCupsLibrary& Cups() {
    // Load runs once, even with several threads calling, and its result is kept, null included.
    static const TCupsLibrary* const Library = Load();
    if (!Library)
        throw EPrinter(std::string("The print service's library (") + LibraryName +
                       ") is missing or incomplete, so nothing can be printed. Install the "
                       "package libcups2 and try again.");
    return *Library;
}

} // namespace wireplot::platform
