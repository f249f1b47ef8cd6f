/*
 * Keeps the throw outside the openedOrNotFound template, whose header then needs no
 * CFileNotFoundError.
 */
#include "kivo/IStreamFactory.h"

#include "kivo/CFileNotFoundError.h"

namespace kivo {

void throwStreamNotFound(const IURI& uri) {
    throw CFileNotFoundError(&uri);
}

} // namespace kivo
