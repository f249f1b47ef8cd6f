// The stream factory of "wmd" URIs: plain input and output streams on files
// of media players. Resetable, seekable and in-out streams are refused, the
// try forms with null and the open forms with a CError of their own.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IStreamFactory.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDStreamFactory : public CObject, public virtual IStreamFactory {
public:
    CWMDStreamFactory();

    // Null for a URI of another scheme, a relative one, or a CError raised
    // while opening.
    P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) override;
    // Raises CError "uri <text> invalid for CWMDStreamFactory" for a URI it
    // does not serve; errors of the stream pass.
    P<IInStream> openInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t shareMode) override;

    // deleteOnClose: the file is removed from the device once the stream is
    // destroyed.
    P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                     bool deleteOnClose) override;
    P<IResetableOutStream> openResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                  bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                   bool deleteOnClose) override;
    P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                bool deleteOnClose) override;

    P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IIOStream> openIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                   bool deleteOnClose) override;
    P<IResetableIOStream> openResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                 bool deleteOnClose) override;
    P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                              bool deleteOnClose) override;

private:
    static bool serves(const IURI& uri);
    [[noreturn]] static void refuse(const IURI& uri);
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
