// The pixel formats the image tests use, one of each pixel size.
#pragma once

#include "kivo/gui/CRGBAPixelFormat.h"

namespace kivo {
namespace test {

// 32 bits, bytes B, G, R, A: the drawing surface's format.
inline P<gui::CRGBAPixelFormat> dibFormat() {
    return gui::CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 8, 24);
}
// As dibFormat, the fourth byte outside every channel.
inline P<gui::CRGBAPixelFormat> opaqueDibFormat() {
    return gui::CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 0, 24);
}
// 24 bits, bytes R, G, B.
inline P<gui::CRGBAPixelFormat> rgb24Format() {
    return gui::CRGBAPixelFormat::create(24, 8, 0, 8, 8, 8, 16, 0, 0);
}
// 24 bits, bytes B, G, R.
inline P<gui::CRGBAPixelFormat> bgr24Format() {
    return gui::CRGBAPixelFormat::create(24, 8, 16, 8, 8, 8, 0, 0, 0);
}
inline P<gui::CRGBAPixelFormat> rgb565Format() {
    return gui::CRGBAPixelFormat::create(16, 5, 11, 6, 5, 5, 0, 0, 0);
}
inline P<gui::CRGBAPixelFormat> argb4444Format() {
    return gui::CRGBAPixelFormat::create(16, 4, 8, 4, 4, 4, 0, 4, 12);
}
inline P<gui::CRGBAPixelFormat> rgb332Format() {
    return gui::CRGBAPixelFormat::create(8, 3, 5, 3, 2, 2, 0, 0, 0);
}

} // namespace test
} // namespace kivo
