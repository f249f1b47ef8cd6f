/*
 * Holds a Windows bitmap handle for its lifetime and gives it back to GDI in the destructor. The
 * image half of the interface is answered by one shared helper that raises.
 */
#include "kivo/gui/win32/CWin32Bitmap.h"

#include "kivo/CException.h"

namespace kivo {
namespace gui {
namespace win32 {

namespace {

// Being noreturn, it lets the methods below that declare a result end without a return statement.
[[noreturn]] void notImplemented() {
    throw CException(String("Not implemented"), String(""));
}

} // namespace

CWin32Bitmap::CWin32Bitmap(HBITMAP bitmap) : m_bitmap(bitmap) {}

// This is the one place that deletes the handle, so callers of getHBITMAP must not delete it
// themselves. A null handle is skipped.
CWin32Bitmap::~CWin32Bitmap() {
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

CSize CWin32Bitmap::getSize() const {
    notImplemented();
}

bool CWin32Bitmap::isOpaque() const {
    notImplemented();
}

P<IPixelFormat> CWin32Bitmap::getPixelFormat() const {
    notImplemented();
}

P<IImageScan> CWin32Bitmap::tryCreateScan(IPixelFormat*, const CRect*, bool, IImageScanConverterFactory*) {
    notImplemented();
}

P<IImageScan> CWin32Bitmap::createScan(IPixelFormat*, const CRect*, bool, IImageScanConverterFactory*) {
    notImplemented();
}

void CWin32Bitmap::setBufferOwner(IBase*) {
    notImplemented();
}

P<IBase> CWin32Bitmap::getBufferOwner() const {
    notImplemented();
}

void CWin32Bitmap::setUserObject(IBase*) {
    notImplemented();
}

P<IBase> CWin32Bitmap::getUserObject() const {
    notImplemented();
}

} // namespace win32
} // namespace gui
} // namespace kivo
