/*
 * Supplies the table of functions through which the log blocks get their figures. The default
 * entries look up the global ISystem or ISystemInformation anew at each call.
 */
#include "kivo/DiagnosticInfoSources.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IArray.h"
#include "kivo/ISystem.h"
#include "kivo/ISystemInformation.h"

namespace kivo {

namespace {

void readSystemMemoryInfo(MemoryInfo& info) {
    getGlobalInstance<ISystem>()->getMemoryInfo(info);
}

P<IArray> readSystemTopLevelProcesses() {
    return getGlobalInstance<ISystemInformation>()->getTopLevelProcesses();
}

P<IArray> readSystemProcesses() {
    return getGlobalInstance<ISystemInformation>()->getProcesses();
}

} // namespace

DiagnosticInfoSources& diagnosticInfoSources() {
    // Filled on the first call and returned by reference, so an entry replaced by one caller stays
    // replaced for later ones.
    static DiagnosticInfoSources sources = {&readSystemMemoryInfo, &readSystemTopLevelProcesses,
                                            &readSystemProcesses};
    return sources;
}

} // namespace kivo
