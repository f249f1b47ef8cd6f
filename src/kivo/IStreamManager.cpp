/*
 * Shortcuts to the global stream manager, fetched on each call and not kept here; a URI that no
 * registered factory serves ends in CFileNotFoundError, never a null stream.
 */
#include "kivo/IStreamManager.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"

namespace kivo {

P<IInStream> openInStream(const IURI& uri, int32_t shareMode) {
    return getGlobalInstance<IStreamManager>()->openInStream(uri, shareMode);
}

P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) {
    return getGlobalInstance<IStreamManager>()->openOutStream(uri, shareMode, creation, deleteOnClose);
}

} // namespace kivo
