// The whole file through the platform's reader, on every platform.
#include "platform/FileBytes.h"

namespace platform {

bool ReadFileBytes(const std::string& strPath, std::string& strBytes, std::string& strWhy)
{
    CFileReader reader;
    if (!reader.Open(strPath, strWhy)) return false;
    strBytes.resize(static_cast<std::size_t>(reader.Size()));
    std::size_t nDone = 0;
    while (nDone < strBytes.size()) {
        std::size_t n = reader.Read(strBytes.data() + nDone, strBytes.size() - nDone);
        if (n == 0) break;
        nDone += n;
    }
    strBytes.resize(nDone);
    return true;
}

}  // namespace platform
