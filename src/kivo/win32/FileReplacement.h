// The Windows side of whole-file saves (saveWholeFile): where the new
// content is written first, and how it takes the target's place.
#pragma once

#include "kivo/P.h"

namespace kivo {

class IURI;

namespace win32 {

// A file beside target, in its folder and so on its volume, whose name no
// other save uses: the target's name followed by ".~<process id>-<count>.tmp".
P<IURI> replacementFileFor(const IURI& target);

// Puts replacement in target's place in one step. An existing target is
// replaced with ReplaceFileW, which keeps its attributes; a missing one is
// made by moving replacement there, written through to the disk. On failure
// the target is as it was and replacement is removed, unless Windows had
// already taken the target away: then replacement, the only copy left of the
// content, stays. Failures raise the Windows error.
void replaceFile(const IURI& target, const IURI& replacement);

// Deletes the file, quietly: for a new file a failed save leaves behind.
void removeFile(const IURI& file) noexcept;

} // namespace win32
} // namespace kivo
