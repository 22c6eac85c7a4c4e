// Replacing a file so that a crash or a full disk leaves the old file or the
// whole new one.
//
// The new content goes to a temporary file beside the target; Commit flushes it
// to disk, renames it over the target and flushes the folder. On POSIX the new
// file takes the old one's permission bits, group (where the user may give
// it that group), owner (for root), access control list and extended attributes (a new target gets the usual
// mode, 0666 less the umask); a symbolic link as target is followed, dangling or not, so that the link stays
// a link; a target without any write permission is refused, as Windows refuses a read-only one
// (AtomicFileWin32.cpp says what Windows keeps).
//
// Each save holds an exclusive lock on its temporary file from its creation
// until the rename; a save starts by removing leftovers of killed saves of the
// same target, which are the temporaries nobody holds. Temporaries take one of
// a few fixed names per target, so that the leftovers are found by name, never
// by listing the folder.
//
// Every file operation of a save passes through a fault seam, so that tests can
// make the Nth operation fail once or for good.
#pragma once

#include <cstddef>
#include <string>

#include "platform/PlatformExport.h"

namespace platform {

// The file operations of a save, in the order a save makes them, and the
// reads of a file (CFileReader), which pass the same seam.
enum class EFileOp {
    Open,      // create the temporary file
    Check,     // lstat of the temporary, to see that the name still leads to it
    Chown,     // give it the old file's group (and owner, for root)
    Chmod,     // give it the old file's mode
    CopyAttr,  // copy one extended attribute of the old file (none: no call)
    Write,     // one write of a chunk
    Sync,      // fsync of the temporary file
    Close,     // close of the temporary file
    OpenDir,   // open of the folder (for its fsync)
    Rename,    // rename over the target
    SyncDir,   // fsync of the folder
    Read       // one read of a file being read (no save makes it)
};

// Asked before each operation with its running number (1 = first since the
// seam was set); answering true makes the operation fail with EIO.
using PFN_FILE_FAULT = bool (*)(EFileOp eOp, int nCall, void* pContext);

// Installs the seam (null removes it) and restarts the count.
KAQVPLATFORM_API void SetFileFaultInjector(PFN_FILE_FAULT pfn, void* pContext);
// Makes the nCall-th operation fail (bForGood: it and every later one);
// nCall <= 0 removes the seam. Restarts the count.
KAQVPLATFORM_API void SetFileFaultAt(int nCall, bool bForGood);
// Operations seen since the seam was last set.
KAQVPLATFORM_API int GetFileOpCount();

class KAQVPLATFORM_API CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();  // abandons an uncommitted save
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Starts a save of strTarget: cleans leftovers, creates the temporary file.
    // False (see GetError) when the target is a folder, not writable at all or
    // a looping link, or when the file cannot be made.
    bool Open(const std::string& strTarget);
    // Appends bytes; false (and the save is abandoned) when the write fails.
    bool Write(const void* pData, std::size_t nSize);
    // Flushes, closes and renames over the target. False when any step before
    // the rename fails: the target is then untouched and no temporary is left.
    // A failed flush of the folder after the rename is not a failure: the new
    // file is complete and in place by then.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abort();

    // What went wrong, with the system's reason; empty when nothing did.
    const std::string& GetError() const { return m_strError; }
    const std::string& GetTempPath() const { return m_strTemp; }

    // The folder and name prefix of temporary files for strTarget (the link
    // itself, not followed); a temporary adds the name of one of a few fixed
    // slots: "slot00", "slot01" ...
    static std::string TempPrefix(const std::string& strTarget);

private:
    bool Fail(const char* pszWhat);
    bool Fail(const char* pszWhat, int nErr);
    bool CreateTemp(const std::string& strFolder, const std::string& strMark);
    bool HoldTemp();
    bool KeepOwner();
    void DropTemp();
    bool CopyAttributes();

    std::string m_strTarget;
    std::string m_strTemp;  // named before the file is made, so that clean-up never allocates
    std::string m_strError;
    int m_fd = -1;
    int m_fdLock = -1;         // holds the lock until the rename, past the close of m_fd
    bool m_bOwnTemp = false;   // m_strTemp is a file this save made and still has to remove
    bool m_bUnderWay = false;  // counted in SavesUnderWay until Commit or Abort
    bool m_bHaveMode = false;
    unsigned int m_nMode = 0;
    unsigned int m_nUid = 0;
    unsigned int m_nGid = 0;
};

}  // namespace platform
