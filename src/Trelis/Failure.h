// How the document's reads and writes describe a failure (private to Trelis).
#pragma once

#include <string>
#include <utility>

namespace Trelis {

// Keeps strWhy as the description of the failure and answers false.
inline bool FailWith(std::string& strError, std::string strWhy)
{
    strError = std::move(strWhy);
    return false;
}

// "path: line L, column C: why", the form of every fault found in a file's text.
inline std::string FaultAt(const std::string& strPath, int nLine, int nColumn, const std::string& strWhy)
{
    return strPath + ": line " + std::to_string(nLine) + ", column " + std::to_string(nColumn) + ": " +
           strWhy;
}

}  // namespace Trelis
