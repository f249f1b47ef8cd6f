#include "kivo/win32/PerceivedTypeFunction.h"

#include "kivo/win32/ProcedureAddress.h"

namespace kivo {
namespace win32 {

namespace {

// shlwapi stays loaded: the process links it anyway.
PerceivedTypeFunction locatePerceivedType() {
    return procedureOf<PerceivedTypeFunction>(LoadLibraryW(L"shlwapi.dll"), "AssocGetPerceivedType");
}

} // namespace

PerceivedTypeFunction& perceivedTypeFunction() {
    static PerceivedTypeFunction function = locatePerceivedType();
    return function;
}

} // namespace win32
} // namespace kivo
