// An exclusive lock on a project file, held from before it is opened until
// the tool ends, so that edits of one file by several tools run one after the
// other and none is lost. It is the same lock (flock on the file) as the
// library's KAQV::CFileLock that other hosts take around their saves, so the
// two wait for each other; the tool's own loop adds the bounded wait, the
// holder's name and --no-lock.
#pragma once

#include <string>

namespace kaqvtool {

struct CLockOptions {
    std::string m_strShown;      // the file's name for messages (UTF-8)
    double m_dWaitSeconds = 30;  // how long to wait for another edit's lock
    bool m_bNoLock = false;      // edit without the lock when it cannot be taken (a warning says so)
};

// Takes the lock on the file strNative names (the system's form of the name).
// Saves replace the file with a new one, so a lock taken on a file that has
// meanwhile been replaced is dropped and taken again on the new one. A file
// that does not exist or cannot be read is left for the open to report.
// After a second of waiting, says on standard error that it waits and for
// whom; throws CToolError(ExitLocked) once options.m_dWaitSeconds have passed,
// and CToolError(ExitCannotLock) when the system cannot lock the file (unless
// options.m_bNoLock).
void LockForEdit(const std::string& strNative, const CLockOptions& options);

}  // namespace kaqvtool
