/*
 * Opens plain input and output streams for absolute "wmd" URIs and turns down every other kind of
 * stream. An open form checks the URI and hands it to the file stream makers; the matching try
 * form runs the same open form and turns a CError into null. The factory has no state of its own,
 * so calls do not depend on one another.
 */
#include "kivo/filesystem/wmd/win32/CWMDStreamFactory.h"

#include "kivo/CError.h"
#include "kivo/CStringFormat.h"
#include "kivo/IIOStream.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/IResetableInStream.h"
#include "kivo/IResetableIOStream.h"
#include "kivo/IResetableOutStream.h"
#include "kivo/ISeekableIOStream.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableOutStream.h"
#include "kivo/IURI.h"
#include "kivo/filesystem/wmd/win32/CWMDFileInStream.h"
#include "kivo/filesystem/wmd/win32/CWMDFileOutStream.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

// Marked as never returning, which lets the open forms below end with this call although they
// declare a return type. If it could return, they would run off their end without a value.
[[noreturn]] void refuseKind(const char* message) {
    throw CError(String(message));
}

} // namespace

CWMDStreamFactory::CWMDStreamFactory() = default;

// Both conditions must hold: a "wmd" URI that is relative is turned down just like an absolute URI
// of another scheme.
bool CWMDStreamFactory::serves(const IURI& uri) {
    return uri.hasScheme(String("wmd")) && !uri.isRelative();
}

void CWMDStreamFactory::refuse(const IURI& uri) {
    CStringFormat message(String("uri %s invalid for CWMDStreamFactory"));
    message.doString(uri.toASCIIString());
    throw CError(message.toString());
}

P<IInStream> CWMDStreamFactory::tryOpenInStream(const IURI& uri, int32_t shareMode) {
    // Answers null here without building and raising the error that openInStream would raise for
    // the same URI.
    if (!serves(uri))
        return nullptr;
    try {
        // Only CError becomes null; an exception of an unrelated type still reaches the caller, so
        // a try form is not free of exceptions.
        return openInStream(uri, shareMode);
    } catch (const CError&) {
        return nullptr;
    }
}

P<IInStream> CWMDStreamFactory::openInStream(const IURI& uri, int32_t shareMode) {
    if (!serves(uri))
        refuse(uri);
    // The cast is needed because the parameter is const and the stream maker is given a non-const
    // pointer.
    return newFileInStream(const_cast<IURI*>(&uri), shareMode);
}

// Null comes back without a look at the URI, so a servable "wmd" URI gets the same answer as a
// foreign one.
P<IResetableInStream> CWMDStreamFactory::tryOpenResetableInStream(const IURI&, int32_t) {
    return nullptr;
}

P<IResetableInStream> CWMDStreamFactory::openResetableInStream(const IURI&, int32_t) {
    refuseKind("WMD in streams are not resetable");
}

P<ISeekableInStream> CWMDStreamFactory::tryOpenSeekableInStream(const IURI&, int32_t) {
    return nullptr;
}

P<ISeekableInStream> CWMDStreamFactory::openSeekableInStream(const IURI&, int32_t) {
    refuseKind("WMD in streams are not seekable");
}

P<IOutStream> CWMDStreamFactory::tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                  bool deleteOnClose) {
    if (!serves(uri))
        return nullptr;
    try {
        // Share mode, creation mode and deleteOnClose go through unchanged, so both forms open the
        // stream alike and differ only in how a CError is reported.
        return openOutStream(uri, shareMode, creation, deleteOnClose);
    } catch (const CError&) {
        return nullptr;
    }
}

P<IOutStream> CWMDStreamFactory::openOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                               bool deleteOnClose) {
    if (!serves(uri))
        refuse(uri);
    return newFileOutStream(const_cast<IURI*>(&uri), shareMode, creation, deleteOnClose);
}

P<IResetableOutStream> CWMDStreamFactory::tryOpenResetableOutStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

P<IResetableOutStream> CWMDStreamFactory::openResetableOutStream(const IURI&, int32_t, int32_t, bool) {
    refuseKind("WMD out streams are not resetable");
}

P<ISeekableOutStream> CWMDStreamFactory::tryOpenSeekableOutStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

P<ISeekableOutStream> CWMDStreamFactory::openSeekableOutStream(const IURI&, int32_t, int32_t, bool) {
    refuseKind("WMD out streams are not seekable");
}

P<IIOStream> CWMDStreamFactory::tryOpenIOStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

// The three in-out open forms share one message, so its text does not tell which of them was
// called.
P<IIOStream> CWMDStreamFactory::openIOStream(const IURI&, int32_t, int32_t, bool) {
    refuseKind("WMD IO streams could not be created");
}

P<IResetableIOStream> CWMDStreamFactory::tryOpenResetableIOStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

P<IResetableIOStream> CWMDStreamFactory::openResetableIOStream(const IURI&, int32_t, int32_t, bool) {
    refuseKind("WMD IO streams could not be created");
}

P<ISeekableIOStream> CWMDStreamFactory::tryOpenSeekableIOStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

P<ISeekableIOStream> CWMDStreamFactory::openSeekableIOStream(const IURI&, int32_t, int32_t, bool) {
    refuseKind("WMD IO streams could not be created");
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
