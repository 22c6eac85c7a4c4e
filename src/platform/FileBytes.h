// A file's bytes, read whole or a chunk at a time.
#pragma once

#include <cstddef>
#include <string>

#include "platform/PlatformExport.h"

namespace platform {

// Reads all of the file at strPath into strBytes; false (strWhy says why: the
// system's reason, or that it is a folder or no regular file) when it cannot
// be opened or a read fails.
KAQVPLATFORM_API bool ReadFileBytes(const std::string& strPath, std::string& strBytes, std::string& strWhy);

// A regular file opened for reading from its start, a chunk at a time.
class KAQVPLATFORM_API CFileReader {
public:
    CFileReader() = default;
    ~CFileReader();
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    // False (strWhy as for ReadFileBytes) when strPath names no readable regular file.
    bool Open(const std::string& strPath, std::string& strWhy);
    // The file's size when it was opened.
    unsigned long long Size() const { return m_nSize; }
    // Up to nMax bytes into p; 0 at the end of the file or on a read error
    // (then Failed answers true and Error says why). Each read passes the
    // save's fault seam (EFileOp::Read), so that tests can make it fail.
    std::size_t Read(char* p, std::size_t nMax);
    bool Failed() const { return m_bFailed; }
    // The system's reason for the failed read; empty while none has failed.
    std::string Error() const { return m_strError; }

private:
    void Close();
    std::size_t Failure(std::string strWhy);
    void* m_hFile = nullptr;  // the descriptor + 1, or the Windows handle
    unsigned long long m_nSize = 0;
    bool m_bFailed = false;
    std::string m_strError;
};

}  // namespace platform
