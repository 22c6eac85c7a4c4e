// An exclusive lock on a project file, held from before it is opened until
// the tool ends, so that edits of one file by several tools run one after the
// other and none is lost.
#pragma once

#include <string>

namespace kaqvtool {

// Waits for and takes the lock on the file strNative names (the system's form
// of the name). Saves replace the file with a new one, so a lock taken on a
// file that has meanwhile been replaced is dropped and taken again on the new
// one. A file that cannot be opened is left for the open to report. The
// lock is the library's (KAQV::CFileLock), which other hosts take around
// their saves.
void LockForEdit(const std::string& strNative);

}  // namespace kaqvtool
