/*
 * Opens plain input and output streams for absolute "wpd" URIs and turns down each other kind of
 * stream. One test, serves(), decides for both plain kinds: the try forms turn its "no" into null,
 * the open forms into a CError through requireServed(). The resettable, seekable and IO kinds
 * never look at the URI; their try forms answer null and their open forms raise a fixed message.
 * The factory holds no state, so calls do not depend on each other.
 */
#include "kivo/imaging/win32/CWpdStreamFactory.h"

#include "kivo/CError.h"
#include "kivo/CStringFormat.h"
#include "kivo/IIOStream.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/IResetableIOStream.h"
#include "kivo/IResetableInStream.h"
#include "kivo/IResetableOutStream.h"
#include "kivo/ISeekableIOStream.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableOutStream.h"
#include "kivo/IURI.h"
#include "kivo/imaging/win32/CWpdFileInStream.h"
#include "kivo/imaging/win32/CWpdFileOutStream.h"

namespace kivo {
namespace imaging {
namespace win32 {

namespace {

// Being noreturn, it lets the open methods below end without a return value.
[[noreturn]] void refuse(const char* message) {
    throw CError(String(message));
}

// Shared by the three IO stream refusals, so that they read the same whatever variant was asked
// for.
const char kNoIOStreams[] = "Wia IO streams could not be created";

} // namespace

CWpdStreamFactory::CWpdStreamFactory() {}

// Looks only at the scheme and at whether the URI is absolute. A device id in the fragment is not
// asked for here, so a URI that passes may still name no device.
bool CWpdStreamFactory::serves(const IURI& uri) {
    return uri.hasScheme(String("wpd")) && !uri.isRelative();
}

// Returns silently for a served URI. Otherwise the message carries the URI in its ASCII form.
void CWpdStreamFactory::requireServed(const IURI& uri) {
    if (serves(uri))
        return;
    CStringFormat message(String("uri %s invalid for CWpdStreamFactory"));
    message.doString(uri.toASCIIString());
    throw CError(message.toString());
}

// Null means only that the URI is not served. Once it is, opening happens outside any try block,
// so an error raised there reaches the caller instead of becoming null.
P<IInStream> CWpdStreamFactory::tryOpenInStream(const IURI& uri, int32_t shareMode) {
    return serves(uri) ? openInStream(uri, shareMode) : nullptr;
}

P<IInStream> CWpdStreamFactory::openInStream(const IURI& uri, int32_t shareMode) {
    // The try form has tested the URI already, but this method is also called directly, so it must
    // test for itself before the stream is made.
    requireServed(uri);
    return make<CWpdFileInStream>(&uri, shareMode);
}

P<IResetableInStream> CWpdStreamFactory::tryOpenResetableInStream(const IURI&, int32_t) {
    return nullptr;
}

P<IResetableInStream> CWpdStreamFactory::openResetableInStream(const IURI&, int32_t) {
    refuse("Wia in streams are not resetable");
}

P<ISeekableInStream> CWpdStreamFactory::tryOpenSeekableInStream(const IURI&, int32_t) {
    return nullptr;
}

P<ISeekableInStream> CWpdStreamFactory::openSeekableInStream(const IURI&, int32_t) {
    refuse("Wia in streams are not seekable");
}

P<IOutStream> CWpdStreamFactory::tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                  bool deleteOnClose) {
    // As with input streams, a failure to open a served URI is raised, not reported as null.
    return serves(uri) ? openOutStream(uri, shareMode, creation, deleteOnClose) : nullptr;
}

P<IOutStream> CWpdStreamFactory::openOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                               bool deleteOnClose) {
    requireServed(uri);
    return make<CWpdFileOutStream>(&uri, shareMode, creation, deleteOnClose);
}

P<IResetableOutStream> CWpdStreamFactory::tryOpenResetableOutStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

P<IResetableOutStream> CWpdStreamFactory::openResetableOutStream(const IURI&, int32_t, int32_t, bool) {
    refuse("Wia out streams are not resetable");
}

P<ISeekableOutStream> CWpdStreamFactory::tryOpenSeekableOutStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

P<ISeekableOutStream> CWpdStreamFactory::openSeekableOutStream(const IURI&, int32_t, int32_t, bool) {
    refuse("Wia out streams are not seekable");
}

P<IIOStream> CWpdStreamFactory::tryOpenIOStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

// Refuses even a URI that the input and output methods would each accept, since no stream here
// does both.
P<IIOStream> CWpdStreamFactory::openIOStream(const IURI&, int32_t, int32_t, bool) {
    refuse(kNoIOStreams);
}

P<IResetableIOStream> CWpdStreamFactory::tryOpenResetableIOStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

P<IResetableIOStream> CWpdStreamFactory::openResetableIOStream(const IURI&, int32_t, int32_t, bool) {
    refuse(kNoIOStreams);
}

P<ISeekableIOStream> CWpdStreamFactory::tryOpenSeekableIOStream(const IURI&, int32_t, int32_t, bool) {
    return nullptr;
}

P<ISeekableIOStream> CWpdStreamFactory::openSeekableIOStream(const IURI&, int32_t, int32_t, bool) {
    refuse(kNoIOStreams);
}

} // namespace win32
} // namespace imaging
} // namespace kivo
