// The Windows side of whole-file saves (saveWholeFile): which file a save
// writes, where the new content is written first, and how it takes that
// file's place.
#pragma once

#include "kivo/P.h"

namespace kivo {

class IURI;

namespace win32 {

// Opens target for writing, shared with no one, as a save writes it, and
// closes it again: a file that another handle reads or writes (and, on
// Windows, a read-only one) refuses the save before anything is written. A
// missing file is no refusal. A refusal raises CFileAccessDeniedError naming
// target.
void requireSoleAccess(const IURI& target);

// Where a save of target goes. file is the file target finally names,
// through symbolic links and in its own letter case, so that the new file is
// made beside it and a link stays a link; target itself when it does not
// exist. replaceable is false where the rename that puts a new file in its
// place cannot be done at all: the file's rights refuse its removal. A file
// with other names (hard links) is replaced as any other: they keep the
// content they had, and the name saved never holds a file cut short.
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
// refuses, as Windows' rename does, with CFileAccessDeniedError.
// A rename refused because another handle holds the target (as scanners,
// indexers and sync tools hold files for their attributes) or the new file
// is tried again for a few hundred milliseconds; false when it was refused
// throughout. On false or an error the target is as it was, replacement is
// removed and, for an error, the Windows error is raised.
bool replaceFile(const IURI& target, const IURI& replacement);

// Whether the security descriptor holds access rules that a new file in the
// same folder would not inherit: a protected DACL, or entries of its own
// beside inherited ones. A system that marks no inheritance (Wine derives
// every file's DACL from its Unix mode) has none to carry.
bool hasAccessRulesOfItsOwn(void* securityDescriptor);

// Deletes the file, quietly: for a new file a failed save leaves behind.
void removeFile(const IURI& file) noexcept;

} // namespace win32
} // namespace kivo
