// Crash handler export: installs the filter that writes a crash report when a
// structured exception reaches no handler.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "crashhandler/ICrashHandler.h"
#include "kivo/CInvalidArgError.h"

#include <windows.h>

#include <string>

namespace {

// What the filter reads; set only by the export.
std::wstring g_reportPath;
std::string g_header1;
std::string g_header2;

std::string utf8Of(const wchar_t* text) {
    if (!text)
        return std::string();
    kivo::String utf8 = kivo::String::toUTF8(kivo::String::fromWChar(text));
    const char* bytes = static_cast<const char*>(utf8->getData());
    return bytes ? std::string(bytes, static_cast<size_t>(utf8->getByteLength())) : std::string();
}

} // namespace

namespace kivo {

// Runs on the faulting thread and takes no lock of the library; lets the
// system's own handling follow.
LONG WINAPI crashReportFilter(EXCEPTION_POINTERS* exceptionPointers) {
    try {
        crashhandler::ICrashHandler* handler = crashhandler::createCrashHandler(g_header1.c_str(), g_header2.c_str());
        handler->handle(g_reportPath.c_str(), exceptionPointers);
        handler->release();
    } catch (...) {
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace kivo

using namespace kivo;
using namespace kivo::capi;

extern "C" {

// Guarded: a failed text conversion must not reach the host as an exception.
// The texts are all made before any global changes, so a failure leaves the
// previous set-up as it was.
KIVO_API KIVO_CRASH_FILTER KIVO_CALL KIVO_initializeCrashhandler(const wchar_t* reportPath, const wchar_t* header1,
                                                                 const wchar_t* header2) {
    return guarded<KIVO_CRASH_FILTER>(nullptr, [&] {
        if (!reportPath)
            throw CInvalidArgError(L"reportPath", L"KIVO_initializeCrashhandler");
        std::wstring path(reportPath);
        std::string first = utf8Of(header1);
        std::string second = utf8Of(header2);
        g_reportPath.swap(path);
        g_header1.swap(first);
        g_header2.swap(second);
        return SetUnhandledExceptionFilter(&crashReportFilter);
    });
}

} // extern "C"
