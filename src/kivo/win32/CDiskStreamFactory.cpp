/*
 * Turns a URI into a disk stream for each kind of stream interface. Every tryOpen method first
 * asks serves about the scheme, gives null for a foreign one and otherwise constructs the stream,
 * whose constructor opens the file. Every open method calls its tryOpen twin and passes the result
 * on to openedOrNotFound with the URI. The factory keeps no state of its own, so calls don't
 * depend on one another.
 */
#include "kivo/win32/CDiskStreamFactory.h"

#include "kivo/IURI.h"
#include "kivo/win32/CDiskIOStream.h"
#include "kivo/win32/CDiskInStream.h"
#include "kivo/win32/CDiskOutStream.h"

namespace kivo {
namespace win32 {

namespace {
// Both access bits of CDiskIOStream, 1 for reading and 2 for writing.
constexpr int32_t kReadWriteAccess = 3;
} // namespace

CDiskStreamFactory::CDiskStreamFactory() {}

// Looks at the scheme only; whether there is a path is left to the CDiskIOStream constructor,
// which throws if there is none.
bool CDiskStreamFactory::serves(const IURI& uri) {
    return uri.hasScheme(String("file")) || !uri.hasScheme();
}

// Null means a foreign scheme and nothing else: a missing file or denied access still throws out
// of the constructor, here and in the other tryOpen methods.
P<IInStream> CDiskStreamFactory::tryOpenInStream(const IURI& uri, int32_t shareMode) {
    if (!serves(uri))
        return nullptr;
    return make<CDiskInStream>(uri, shareMode);
}

P<IInStream> CDiskStreamFactory::openInStream(const IURI& uri, int32_t shareMode) {
    // The result is null here only for a scheme not served; failures to open have already thrown.
    return openedOrNotFound(tryOpenInStream(uri, shareMode), uri);
}

P<IResetableInStream> CDiskStreamFactory::tryOpenResetableInStream(const IURI& uri, int32_t shareMode) {
    if (!serves(uri))
        return nullptr;
    // The same class as for the plain input kind; only the interface returned differs.
    return make<CDiskInStream>(uri, shareMode);
}

P<IResetableInStream> CDiskStreamFactory::openResetableInStream(const IURI& uri, int32_t shareMode) {
    return openedOrNotFound(tryOpenResetableInStream(uri, shareMode), uri);
}

P<ISeekableInStream> CDiskStreamFactory::tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) {
    if (!serves(uri))
        return nullptr;
    return make<CDiskInStream>(uri, shareMode);
}

P<ISeekableInStream> CDiskStreamFactory::openSeekableInStream(const IURI& uri, int32_t shareMode) {
    return openedOrNotFound(tryOpenSeekableInStream(uri, shareMode), uri);
}

P<IOutStream> CDiskStreamFactory::tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    if (!serves(uri))
        return nullptr;
    // Write access is fixed by CDiskOutStream, so reading needs one of the in-out kinds.
    return make<CDiskOutStream>(uri, shareMode, creation, deleteOnClose);
}

P<IOutStream> CDiskStreamFactory::openOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenOutStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<IResetableOutStream> CDiskStreamFactory::tryOpenResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    if (!serves(uri))
        return nullptr;
    // With creation 2 an existing file is emptied by this call itself, before a byte is written.
    return make<CDiskOutStream>(uri, shareMode, creation, deleteOnClose);
}

P<IResetableOutStream> CDiskStreamFactory::openResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenResetableOutStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<ISeekableOutStream> CDiskStreamFactory::tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    if (!serves(uri))
        return nullptr;
    return make<CDiskOutStream>(uri, shareMode, creation, deleteOnClose);
}

P<ISeekableOutStream> CDiskStreamFactory::openSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenSeekableOutStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<IIOStream> CDiskStreamFactory::tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    if (!serves(uri))
        return nullptr;
    // Built directly, without a wrapper, since the in-out kinds show both the reading and the
    // writing side.
    return make<CDiskIOStream>(uri, shareMode, creation, kReadWriteAccess, deleteOnClose);
}

P<IIOStream> CDiskStreamFactory::openIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenIOStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<IResetableIOStream> CDiskStreamFactory::tryOpenResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    if (!serves(uri))
        return nullptr;
    return make<CDiskIOStream>(uri, shareMode, creation, kReadWriteAccess, deleteOnClose);
}

P<IResetableIOStream> CDiskStreamFactory::openResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenResetableIOStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<ISeekableIOStream> CDiskStreamFactory::tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    if (!serves(uri))
        return nullptr;
    // Share mode and creation are checked in the constructor, so a bad value throws
    // CInvalidArgError only for a served URI.
    return make<CDiskIOStream>(uri, shareMode, creation, kReadWriteAccess, deleteOnClose);
}

P<ISeekableIOStream> CDiskStreamFactory::openSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenSeekableIOStream(uri, shareMode, creation, deleteOnClose), uri);
}

} // namespace win32
} // namespace kivo
