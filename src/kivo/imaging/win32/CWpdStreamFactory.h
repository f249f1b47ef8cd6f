// The stream factory of "wpd" URIs: input streams that read an object off
// a device and output streams that create one on it. It serves absolute
// URIs of the scheme and leaves every other to the factories after it; the
// other kinds it refuses for every URI, and its try forms answer null for
// them so that the stream manager asks on.
//
// An output stream from here must still be told its size through
// CWpdFileOutStream before the first write.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IStreamFactory.h"

namespace kivo {
namespace imaging {
namespace win32 {

class CWpdStreamFactory : public CObject, public virtual IStreamFactory {
public:
    CWpdStreamFactory();

    // A CWpdFileInStream; the open form raises CError "uri <uri> invalid for
    // CWpdStreamFactory" for a URI it does not serve.
    P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) override;
    P<IInStream> openInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t shareMode) override;

    // A CWpdFileOutStream, which ignores deleteOnClose: a device object is
    // kept once committed.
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
    // Raises the refusal of a URI it does not serve.
    static void requireServed(const IURI& uri);
};

} // namespace win32
} // namespace imaging
} // namespace kivo
