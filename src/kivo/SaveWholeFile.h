// Whole-file saves that never leave a file cut short: the document goes to a
// new file beside the target (the same folder, so the same volume), is
// flushed to the disk, and only then takes the target's place in one step.
// A failure at any step, a full volume or a process ended among them, leaves
// the target as it was, byte for byte.
#pragma once

#include <functional>

namespace kivo {

class IOutStream;
class IURI;

// write puts the whole document into the stream it is given. Streams are
// opened through the stream manager. The target is first opened for writing,
// shared with no one, without a change, so that a file others read or write,
// or that is read-only, refuses the save as it would refuse writing it
// directly. Through a symbolic link the linked file is saved and the link
// kept; a file with other names is saved under the name given, the others
// keeping their content. Where no new file may be made beside the target,
// or take its place (its rights refuse to remove it, or a handle that
// neither reads nor writes it holds it throughout the rename's tries), the
// target is written directly, as the one way left; only there can a failure
// part-way cut it short. write may then run twice.
// Errors pass to the caller named after the target; the new file is removed.
void saveWholeFile(const IURI& target, const std::function<void(IOutStream&)>& write);

} // namespace kivo
