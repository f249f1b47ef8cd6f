// The Windows side of whole-file saves (saveWholeFile): which file a save
// writes, where the new content is written first, and how it takes that
// file's place.
#pragma once

#include "kivo/P.h"

namespace kivo {

class IURI;

namespace win32 {

// Where a save of target goes. file is the file target finally names,
// through symbolic links and in its own letter case, so that the new file is
// made beside it and a link stays a link; target itself when it does not
// exist. replaceable is false where a new file must not take its place: the
// file has other names (hard links), which would keep the old content, or
// its rights refuse to remove it, which a rename needs.
struct SavePlace {
    P<IURI> file;
    bool replaceable;
};
SavePlace savePlaceOf(const IURI& target);

// A file beside target, in its folder and so on its volume, whose name no
// other save uses: the target's name followed by ".~<process id>-<count>.tmp".
P<IURI> replacementFileFor(const IURI& target);

// Puts replacement in target's place in one step, a rename that never leaves
// the place empty: a process ended at any moment leaves the old file or the
// new one. The target's attributes, and the access rules of its own (a DACL
// that it does not inherit), go to the new file first. A read-only target
// refuses, as Windows' rename does. On failure the target is as it was,
// replacement is removed and the Windows error is raised.
void replaceFile(const IURI& target, const IURI& replacement);

// Whether the security descriptor holds access rules that a new file in the
// same folder would not inherit: a protected DACL, or entries of its own
// beside inherited ones. A system that marks no inheritance (Wine derives
// every file's DACL from its Unix mode) has none to carry.
bool hasAccessRulesOfItsOwn(void* securityDescriptor);

// Deletes the file, quietly: for a new file a failed save leaves behind.
void removeFile(const IURI& file) noexcept;

} // namespace win32
} // namespace kivo
