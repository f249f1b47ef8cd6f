// Puts other GDI functions behind the drawing seam for one test and the
// system's own back when it ends.
#pragma once

#include "kivo/gui/win32/GdiFunctions.h"

namespace kivo {
namespace test {

class GdiFunctionsOverride {
public:
    GdiFunctionsOverride() : m_saved(gui::win32::gdiFunctions()) {}
    ~GdiFunctionsOverride() { gui::win32::gdiFunctions() = m_saved; }
    GdiFunctionsOverride(const GdiFunctionsOverride&) = delete;
    GdiFunctionsOverride& operator=(const GdiFunctionsOverride&) = delete;

    gui::win32::GdiFunctions& functions() { return gui::win32::gdiFunctions(); }

private:
    gui::win32::GdiFunctions m_saved;
};

} // namespace test
} // namespace kivo
