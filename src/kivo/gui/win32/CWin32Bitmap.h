// Owns a Windows bitmap (a DIB section) and deletes it when it goes. An image
// over the section's bits holds one as its buffer owner, so the pixels live
// as long as the image. It is no image itself: every image operation raises.
#pragma once

#include "kivo/CObject.h"
#include "kivo/gui/IImage.h"
#include "kivo/gui/win32/IWin32Bitmap.h"

namespace kivo {
namespace gui {
namespace win32 {

class CWin32Bitmap : public CObject, public virtual IWin32Bitmap, public virtual IImage {
public:
    // Takes ownership of bitmap.
    explicit CWin32Bitmap(HBITMAP bitmap);
    ~CWin32Bitmap() override;

    CWin32Bitmap(const CWin32Bitmap&) = delete;
    CWin32Bitmap& operator=(const CWin32Bitmap&) = delete;

    HBITMAP getHBITMAP() override { return m_bitmap; }

    // Each raises CException "Not implemented" with an empty type.
    CSize getSize() const override;
    bool isOpaque() const override;
    P<IPixelFormat> getPixelFormat() const override;
    P<IImageScan> tryCreateScan(IPixelFormat* format, const CRect* rect, bool reserved,
                                IImageScanConverterFactory* factory) override;
    P<IImageScan> createScan(IPixelFormat* format, const CRect* rect, bool reserved,
                             IImageScanConverterFactory* factory) override;
    void setBufferOwner(IBase* owner) override;
    P<IBase> getBufferOwner() const override;
    void setUserObject(IBase* object) override;
    P<IBase> getUserObject() const override;

private:
    HBITMAP m_bitmap;
};

} // namespace win32
} // namespace gui
} // namespace kivo
