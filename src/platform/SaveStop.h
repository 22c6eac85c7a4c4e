// Stopping the saves of a process that is about to end on a signal.
//
// A save writes a temporary file beside its target and renames it over the
// target at the end. A process killed in between leaves the target as it was,
// but also the temporary, until the next save of that target removes it. A
// host that ends on a signal (Ctrl-C in a terminal) calls StopSaves from its
// handler instead and, while SavesUnderWay is not zero, lets the save fail on
// its own: the save then removes its temporary and leaves the target as it was.
#pragma once

#include "platform/PlatformExport.h"

namespace platform {

// Makes the saves under way in this process, and every later one, fail before
// they replace their target. Only sets a flag: a signal handler may call it.
KAQVPLATFORM_API void StopSaves() noexcept;
// True once StopSaves was called.
KAQVPLATFORM_API bool SavesStopped() noexcept;
// The saves under way in this process: from the start of a save until it has
// replaced its target or removed its temporary. Safe in a signal handler.
KAQVPLATFORM_API int SavesUnderWay() noexcept;

}  // namespace platform
