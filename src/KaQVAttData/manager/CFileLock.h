// An exclusive lock on a project file between processes, held by whoever
// edits the file from reading it to saving it (the command-line tool for its
// whole run, a host around its save), so that edits of one file run one
// after the other and none is lost. Advisory: only those who take it wait.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "platform/CString.h"

namespace KAQV {

class KAQVATTDATA_API CFileLock {
public:
    CFileLock();
    // Lets the lock go.
    ~CFileLock();

    // Waits for and takes the lock on the file at strPath (the system's form
    // of its name). Saves replace the file with a new one, so a lock taken on
    // a file that has meanwhile been replaced is let go and taken again on the
    // new one. False, holding nothing, when the file cannot be opened (a
    // missing file: nothing to wait for). On Windows, which does not replace a
    // file another process holds open, nothing is taken and true answered.
    bool Lock(const CString& strPath);
    void Unlock();
    bool IsLocked() const;

private:
    CFileLock(const CFileLock&);
    CFileLock& operator=(const CFileLock&);

    int m_nHandle;  // the open file holding the lock; -1 for none
};

}  // namespace KAQV
