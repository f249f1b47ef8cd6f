#include "kivo/imaging/win32/CImaging.h"

#include "kivo/CMethodNotImplementedError.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IURI.h"

namespace kivo {
namespace imaging {
namespace win32 {

CImaging::CImaging() {}

// The device is not reached from here: its URIs are recognised, and
// every operation on them raises CMethodNotImplementedError.
bool CImaging::supportsURI(const IURI* uri) {
    return uri && uri->hasScheme(String("wpd"));
}

P<IFileObjectCursor> CImaging::createFolderContentsCursor(const IURI*, const String&) {
    throw CMethodNotImplementedError(String("CImaging::createFolderContentsCursor"), this);
}

P<IFileObject> CImaging::createFileObject(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::createFileObject"), this);
}

P<IFileInformation> CImaging::getFileInformation(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::getFileInformation"), this);
}

bool CImaging::deleteFile(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteFile"), this);
}

bool CImaging::deleteFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteFolder"), this);
}

bool CImaging::deleteNonEmptyFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteNonEmptyFolder"), this);
}

bool CImaging::createFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::createFolder"), this);
}

} // namespace win32
} // namespace imaging
} // namespace kivo
