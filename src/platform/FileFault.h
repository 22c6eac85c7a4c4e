// The fault seam of a save's file operations, shared by both forms of
// CAtomicFile (private to the platform layer).
#pragma once

#include "platform/AtomicFile.h"

namespace platform::detail {

// Counts the operation; true when the seam makes it fail (errno is then EIO).
bool Injected(EFileOp eOp);

}  // namespace platform::detail
