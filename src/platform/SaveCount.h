// The count behind platform::SavesUnderWay (SaveStop.h), kept by both forms of
// CAtomicFile (private to the platform layer).
#pragma once

namespace platform::detail {

// From the start of a save's Open until it has replaced its target or
// removed its temporary.
void SaveBegins() noexcept;
void SaveEnds() noexcept;

}  // namespace platform::detail
