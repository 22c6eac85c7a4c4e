// Names of a save's temporary files, shared by both forms of CAtomicFile
// (private to the platform layer).
//
// A temporary of the file NAME is ".NAME.HHHHHHHHHHHHHHHH.tmp-slotNN": NAME cut
// to kMaxBaseInTemp bytes so that the whole stays within the usual 255-byte
// limit, H a hash of the whole NAME so that two names sharing their first
// bytes never share temporaries, NN one of kTempSlots fixed slots. A save takes
// the first free slot; the next save of NAME finds the leftovers of killed
// saves by trying the slots' names, never by listing the folder, so that its
// cost does not depend on what else the folder holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::detail {

constexpr std::size_t kMaxBaseInTemp = 200;
constexpr std::size_t kSlotLength = 6;
// As many saves of one file at once as find a slot without waiting.
constexpr int kTempSlots = 8;

// ".NAME.HASH.tmp-" for the file name strName (no folder).
std::string TempMark(std::string_view strName);
// Writes the kSlotLength letters and digits of slot nSlot to p; allocates nothing.
void SlotName(char* p, int nSlot);

}  // namespace platform::detail
