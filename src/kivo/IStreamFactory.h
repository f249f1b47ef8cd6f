// Opens byte streams for the URIs it serves, in nine kinds: the input,
// output and in-out streams, each plain, resetable or seekable.
//
// Each kind has a try form, which answers null for a URI the factory does
// not serve, and an open form, which throws CFileNotFoundError instead.
// Either throws the error of a failed attempt (a missing file, denied access).
//
// share mode: what others may do while the stream is open: 0 nothing,
//   1 read, 2 read and write (and delete or rename where the system allows).
// creation: 1 open an existing file, 2 always create it empty,
//   3 open it or else create it empty.
// delete on close: the system deletes the file once the stream has closed it
//   and no other opener holds it.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IURI;
class IInStream;
class IResetableInStream;
class ISeekableInStream;
class IOutStream;
class IResetableOutStream;
class ISeekableOutStream;
class IIOStream;
class IResetableIOStream;
class ISeekableIOStream;

class IStreamFactory : public virtual IBase {
public:
    virtual P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) = 0;
    virtual P<IInStream> openInStream(const IURI& uri, int32_t shareMode) = 0;
    virtual P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) = 0;
    virtual P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t shareMode) = 0;
    virtual P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) = 0;
    virtual P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t shareMode) = 0;

    virtual P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                           bool deleteOnClose) = 0;
    virtual P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                        bool deleteOnClose) = 0;
    virtual P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t shareMode,
                                                             int32_t creation, bool deleteOnClose) = 0;
    virtual P<IResetableOutStream> openResetableOutStream(const IURI& uri, int32_t shareMode,
                                                          int32_t creation, bool deleteOnClose) = 0;
    virtual P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode,
                                                           int32_t creation, bool deleteOnClose) = 0;
    virtual P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, int32_t shareMode,
                                                        int32_t creation, bool deleteOnClose) = 0;

    virtual P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                         bool deleteOnClose) = 0;
    virtual P<IIOStream> openIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                      bool deleteOnClose) = 0;
    virtual P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t shareMode,
                                                           int32_t creation, bool deleteOnClose) = 0;
    virtual P<IResetableIOStream> openResetableIOStream(const IURI& uri, int32_t shareMode,
                                                        int32_t creation, bool deleteOnClose) = 0;
    virtual P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode,
                                                         int32_t creation, bool deleteOnClose) = 0;
    virtual P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, int32_t shareMode,
                                                      int32_t creation, bool deleteOnClose) = 0;
};

// The result of a factory's try form as its open form hands it out: a null
// stream becomes CFileNotFoundError for the URI.
template <class S>
P<S> openedOrNotFound(P<S> stream, const IURI& uri);
[[noreturn]] void throwStreamNotFound(const IURI& uri);

template <class S>
P<S> openedOrNotFound(P<S> stream, const IURI& uri) {
    if (!stream)
        throwStreamNotFound(uri);
    return stream;
}

} // namespace kivo
