#include "kivo/gui/win32/GdiFunctions.h"

#include "kivo/win32/ProcedureAddress.h"

namespace kivo {
namespace gui {
namespace win32 {

namespace {

// The module stays loaded: every drawing object that found the function may
// still call it.
AlphaBlendFunction systemAlphaBlend() {
    return kivo::win32::procedureOf<AlphaBlendFunction>(LoadLibraryW(L"msimg32.dll"), "AlphaBlend");
}

} // namespace

GdiFunctions& gdiFunctions() {
    static GdiFunctions functions = {&::CreateCompatibleDC, &::SetDIBitsToDevice, &systemAlphaBlend,
                                     &::GetDeviceCaps, &::CreateFontIndirectW};
    return functions;
}

} // namespace win32
} // namespace gui
} // namespace kivo
