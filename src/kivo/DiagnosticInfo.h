// Descriptions of the machine and of program files, written as blocks of log
// lines into the global log manager under the caller's component name: the
// main executable, the displays, the system and its memory, the processor,
// the process tree and any module file. Each writer queries afresh, keeps no
// state and lets a failing query propagate; the lines logged before it stay.
#pragma once

#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class IArray;
class IProcessInformation;
class IURI;

void writeMainExecutableInfo(const String& component);
void writeDisplayInfo(const String& component);
void writeSystemInfo(const String& component);
void writeProcessorInfo(const String& component);

// The tree of the running processes: each top-level process with its
// descendants, depth first, two more spaces of indentation per level.
void writeProcessList(const String& component);
// One line for the process, then the subtree of each child taken from rest.
void writeProcessTree(const String& component, IProcessInformation* process, const String& indentation,
                      IArray* rest);
// The processes of rest whose parent is the process (not the process itself),
// in rest's order; they are removed from rest, so no process is written twice.
P<IArray> collectChildProcesses(IArray* rest, IProcessInformation* parent);

// A relative URI names a file beside the main executable. A missing file
// gives one WARNING line naming its native path; a null or empty URI raises
// CInvalidArgError.
void writeModuleInfo(const String& component, const IURI* module);

} // namespace kivo
