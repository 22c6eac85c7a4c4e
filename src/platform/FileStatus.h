// A file's times and attributes, read and applied again.
//
// On POSIX, readOnly means the owner has no write permission; applying a status
// whose attributes are normal gives the owner write permission. Failures answer
// false; nothing is thrown.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/PlatformExport.h"

struct KAQVPLATFORM_API CFileStatus {
    struct timespec m_ctime {};
    struct timespec m_mtime {};
    struct timespec m_atime {};
    std::uint64_t m_size = 0;
    unsigned char m_attribute = 0;
};

class KAQVPLATFORM_API CFile {
public:
    enum Attribute : unsigned char {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };

    // Reads the status of the file at pszPath; false when it cannot be read.
    static bool GetStatus(const char* pszPath, CFileStatus& rStatus);
    // Applies attributes and times to the file; false when they cannot be set.
    static bool SetStatus(const char* pszPath, const CFileStatus& status);
};
