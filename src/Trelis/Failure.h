// How the document's reads and writes describe a failure (private to Trelis).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/GbkByte.h"

namespace Trelis {

// Keeps strWhy as the description of the failure and answers false.
inline bool FailWith(std::string& strError, std::string strWhy)
{
    strError = std::move(strWhy);
    return false;
}

// "path: cannot be read: why", for a file the system could not read.
inline std::string CannotRead(const std::string& strPath, const std::string& strWhy)
{
    return strPath + ": cannot be read: " + strWhy;
}

// "path: line L, column C: why", the form of every fault found in a file's
// text; "path: why" for a fault of no place (nLine 0).
inline std::string FaultAt(const std::string& strPath, int nLine, int nColumn, const std::string& strWhy)
{
    if (nLine <= 0) return strPath + ": " + strWhy;
    return strPath + ": line " + std::to_string(nLine) + ", column " + std::to_string(nColumn) + ": " +
           strWhy;
}

// The most of a file's content a description repeats.
constexpr std::size_t kMaxQuoted = 64;

// str for a description: cut after kMaxQuoted bytes (between two GBK
// characters) with "..." added, so that a long name makes no long message.
inline std::string Quoted(std::string_view str)
{
    if (str.size() <= kMaxQuoted) return std::string(str);
    std::size_t nCut = 0;
    while (nCut < kMaxQuoted) {
        const std::size_t nNext =
            nCut + (platform::IsGbkLeadByte(static_cast<unsigned char>(str[nCut])) ? 2 : 1);
        if (nNext > kMaxQuoted) break;
        nCut = nNext;
    }
    return std::string(str.substr(0, nCut)) + "...";
}

}  // namespace Trelis
