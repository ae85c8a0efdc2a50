// The print service's client library, loaded on first use: a window that is never printed
// from never loads it and its many dependencies, and starts without them.
#pragma once

#include <cups/cups.h>

namespace wireplot::platform {

struct TCupsLibrary {
    decltype(&::cupsCancelJob2) CancelJob2;
    decltype(&::cupsDoRequest) DoRequest;
    decltype(&::cupsEncryption) Encryption;
    decltype(&::cupsFinishDocument) FinishDocument;
    decltype(&::cupsFreeDests) FreeDests;
    decltype(&::cupsGetDests2) GetDests2;
    decltype(&::cupsGetNamedDest) GetNamedDest;
    decltype(&::cupsGetOption) GetOption;
    decltype(&::cupsLastError) LastError;
    decltype(&::cupsLastErrorString) LastErrorString;
    decltype(&::cupsServer) Server;
    decltype(&::cupsStartDocument) StartDocument;
    decltype(&::cupsUser) User;
    decltype(&::cupsWriteRequestData) WriteRequestData;
    decltype(&::httpAssembleURIf) HttpAssembleURIf;
    decltype(&::httpClose) HttpClose;
    decltype(&::httpConnect2) HttpConnect2;
    decltype(&::httpSetTimeout) HttpSetTimeout;
    decltype(&::ippAddString) IppAddString;
    decltype(&::ippAddStrings) IppAddStrings;
    decltype(&::ippDelete) IppDelete;
    decltype(&::ippFindAttribute) IppFindAttribute;
    decltype(&::ippGetCollection) IppGetCollection;
    decltype(&::ippGetInteger) IppGetInteger;
    decltype(&::ippGetString) IppGetString;
    decltype(&::ippNewRequest) IppNewRequest;
    decltype(&::ippPort) IppPort;
    decltype(&::pwgMediaForPWG) PwgMediaForPwg;
};

/// The loaded library; throws EPrinter, in plain words, when it cannot be loaded.
const TCupsLibrary& Cups();

} // namespace wireplot::platform
