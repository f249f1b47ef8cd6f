// The stream factory of disk files: serves "file" URIs (the scheme in any
// case) and URIs without a scheme; any other scheme is left to the factories
// registered after it. A served URI always reaches the disk stream, so a
// "file" URI without a path raises CFileNotFoundError rather than a null.
// The input kinds are CDiskInStream, the output kinds CDiskOutStream and the
// in-out kinds CDiskIOStream; within a row every kind is the same object.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IStreamFactory.h"

namespace kivo {
namespace win32 {

class CDiskStreamFactory : public CObject, public virtual IStreamFactory {
public:
    CDiskStreamFactory();

    P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) override;
    P<IInStream> openInStream(const IURI& uri, int32_t shareMode) override;

    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t shareMode) override;

    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t shareMode) override;

    P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;

    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IResetableOutStream> openResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;

    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;

    P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IIOStream> openIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;

    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IResetableIOStream> openResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;

    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;

private:
    static bool serves(const IURI& uri);
};

} // namespace win32
} // namespace kivo
