/*
 * Builds the error for a GDI object that could not be made and returns it, leaving the raising to
 * the caller.
 */
#include "kivo/gui/win32/GdiObjectError.h"

#include "kivo/IStringLocalizer.h"

namespace kivo {
namespace gui {
namespace win32 {

// The type is put in after the text is localised, so a translation may place %TYPE% anywhere.
CError gdiObjectError(const char* type) {
    return CError(localize(String("kivo.gui.win32.ErrorCreateGDIObject"),
                           String("Error creating a GDI object of type '%TYPE%'."))
                      .replace(String("%TYPE%"), String(type)));
}

} // namespace win32
} // namespace gui
} // namespace kivo
