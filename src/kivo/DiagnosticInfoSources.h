// Where the system and process-list blocks read the memory figures and the
// two process snapshots. The machine's own figures cannot be chosen, so tests
// put fixed ones here.
#pragma once

#include "kivo/MemoryInfo.h"
#include "kivo/P.h"

namespace kivo {

class IArray;

struct DiagnosticInfoSources {
    void (*readMemoryInfo)(MemoryInfo& info);
    // IProcessInformation elements.
    P<IArray> (*readTopLevelProcesses)();
    P<IArray> (*readProcesses)();
};

// The global system hub's and system information's queries unless a test
// has put others here.
DiagnosticInfoSources& diagnosticInfoSources();

} // namespace kivo
