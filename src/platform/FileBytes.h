// A whole file's bytes, read for parsing.
#pragma once

#include <string>

#include "platform/PlatformExport.h"

namespace platform {

// Reads all of the file at strPath into strBytes; false (strWhy says why: the
// system's reason, or that it is a folder or no regular file) when it cannot.
KAQVPLATFORM_API bool ReadFileBytes(const std::string& strPath, std::string& strBytes, std::string& strWhy);

}  // namespace platform
