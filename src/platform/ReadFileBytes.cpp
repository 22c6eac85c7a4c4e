// The whole file through the platform's reader, on every platform.
#include "platform/FileBytes.h"

#include <utility>

namespace platform {

// Gives a failed read its result: 0 bytes, the same count as at the end of the file, so the flag
// set here is what tells the two apart.
std::size_t CFileReader::Failure(std::string strWhy)
{
    m_bFailed = true;
    m_strError = std::move(strWhy);
    return 0;
}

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
    // Size() was only the expected length: a file that ends early is cut to the bytes that
    // arrived.
    strBytes.resize(nDone);
    if (reader.Failed()) return (strWhy = reader.Error()), false;
    return true;
}

}  // namespace platform
