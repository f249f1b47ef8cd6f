// Image-object exports: icons painted into 32-bit images for the host, and
// the readers of such an image's size, stride and pixels.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CURI.h"
#include "kivo/IIconFactory.h"
#include "kivo/gui/IRGBAImage.h"
#include "kivo/gui/win32/CDIBDraw.h"

#include <cstring>

using namespace kivo;
using namespace kivo::capi;

namespace {

// Null for any failure to load: a host asking for an icon that is not there
// is no error to report.
P<IIcon> loadIconQuietly(const wchar_t* iconURI, int width, int height) {
    try {
        P<CURI> uri = CURI::create(textOf(iconURI));
        return getGlobalInstance<IIconFactory>()->loadIcon(uri.get(), CSize{width, height});
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" {

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_ImageObject_LoadIcon(const wchar_t* iconURI, int width, int height) {
    try {
        clearLastError();
    } catch (...) {
    }
    if (!iconURI)
        return nullptr;
    P<IIcon> icon = loadIconQuietly(iconURI, width, height);
    if (!icon)
        return nullptr;
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        P<gui::win32::CDIBDraw> surface = gui::win32::CDIBDraw::create(icon->getSize());
        P<gui::IRGBAImage> image = surface->getRGBAImage();
        // Transparent black, so DrawIconEx leaves alpha 0 outside the icon's mask.
        const CSize size = image->getSize();
        std::memset(image->getBuffer(), 0, size_t(size.width) * size.height * 4);
        image->setOpaque(false);
        surface->drawIcon(CPoint{0, 0}, icon.get());
        return toHandle(image.get());
    });
}

KIVO_API int KIVO_CALL KIVO_ImageObject_GetWidth(KIVO_HANDLE image) {
    return guarded<int>(0, [&] { return objectOf<gui::IRGBAImage>(image)->getSize().width; });
}

KIVO_API int KIVO_CALL KIVO_ImageObject_GetHeight(KIVO_HANDLE image) {
    return guarded<int>(0, [&] { return objectOf<gui::IRGBAImage>(image)->getSize().height; });
}

KIVO_API int KIVO_CALL KIVO_ImageObject_GetStride(KIVO_HANDLE image) {
    return guarded<int>(0, [&] { return objectOf<gui::IRGBAImage>(image)->getStride(); });
}

KIVO_API void* KIVO_CALL KIVO_ImageObject_GetBuffer(KIVO_HANDLE image) {
    return guarded<void*>(nullptr, [&] {
        return static_cast<void*>(objectOf<gui::IRGBAImage>(image)->getBuffer());
    });
}

} // extern "C"
