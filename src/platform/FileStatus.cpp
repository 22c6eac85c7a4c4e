#include "platform/FileStatus.h"

// The Windows form (file attributes and file times) is in FileStatusWin32.cpp.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>

bool CFile::GetStatus(const char* pszPath, CFileStatus& rStatus)
{
    struct stat st {};
    if (pszPath == nullptr || ::stat(pszPath, &st) != 0) return false;
    rStatus.m_ctime = st.st_ctim;
    rStatus.m_mtime = st.st_mtim;
    rStatus.m_atime = st.st_atim;
    rStatus.m_size = static_cast<std::uint64_t>(st.st_size);
    rStatus.m_attribute = normal;
    if ((st.st_mode & S_IWUSR) == 0) rStatus.m_attribute |= readOnly;
    if (S_ISDIR(st.st_mode)) rStatus.m_attribute |= directory;
    return true;
}

bool CFile::SetStatus(const char* pszPath, const CFileStatus& status)
{
    struct stat st {};
    if (pszPath == nullptr || ::stat(pszPath, &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = (status.m_attribute & readOnly) != 0
                        ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                        : (mode | S_IWUSR);
    if (wanted != mode && ::chmod(pszPath, wanted) != 0) return false;
    // Changing the mode leaves the times alone; write them back as they were read.
    struct timespec times[2] = {status.m_atime, status.m_mtime};
    return ::utimensat(AT_FDCWD, pszPath, times, 0) == 0;
}
#endif  // !_WIN32
