// Diagnostic exports: the host has the machine and program files described
// in the global log manager's logs under a component name of its own.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CURI.h"
#include "kivo/DiagnosticInfo.h"
#include "kivo/IPathes.h"
#include "kivo/IURI.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// The shared frame of these exports: 1 once write has returned, 0 when it throws. Callers convert
// their texts inside the lambda, so that a failed conversion is caught here as well.
template <class Write>
KIVO_BOOL writeBlocks(Write write) {
    return guarded<KIVO_BOOL>(0, [&] {
        write();
        return toBool(true);
    });
}

} // namespace

extern "C" {

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addAllInfos(const wchar_t* component) {
    return writeBlocks([&] {
        String name = textOf(component);
        // The blocks are written one after another, and a throw ends the row. If writeSystemInfo
        // throws, the executable and display steps have already run, the processor and process
        // list steps are skipped, and the host gets 0.
        writeMainExecutableInfo(name);
        writeDisplayInfo(name);
        writeSystemInfo(name);
        writeProcessorInfo(name);
        writeProcessList(name);
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addDisplayInfo(const wchar_t* component) {
    return writeBlocks([&] { writeDisplayInfo(textOf(component)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addMainExecutableInfos(const wchar_t* component) {
    return writeBlocks([&] { writeMainExecutableInfo(textOf(component)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addModuleInfo(const wchar_t* component, const wchar_t* nativePath) {
    return writeBlocks([&] {
        // Made before anything is written, so a path that cannot be converted fails the call with
        // no block begun. The local keeps the URI alive while writeModuleInfo uses the bare
        // pointer.
        P<IURI> module = getGlobalInstance<IPathes>()->nativePathToUri(textOf(nativePath));
        writeModuleInfo(textOf(component), module.get());
    });
}

// Takes the text of a URI, which skips the path conversion that KIVO_ILOGMANAGER_addModuleInfo
// needs.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addModuleInfoUri(const wchar_t* component, const wchar_t* moduleUri) {
    return writeBlocks([&] {
        P<CURI> module = CURI::create(textOf(moduleUri));
        writeModuleInfo(textOf(component), module.get());
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addProcessList(const wchar_t* component) {
    return writeBlocks([&] { writeProcessList(textOf(component)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addProcessorInfo(const wchar_t* component) {
    return writeBlocks([&] { writeProcessorInfo(textOf(component)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addSystemInfo(const wchar_t* component) {
    return writeBlocks([&] { writeSystemInfo(textOf(component)); });
}

} // extern "C"
