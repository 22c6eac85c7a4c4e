/*
 * Collects the nodes from pNode up through its parents, then writes the names from the top down,
 * escaping each name before the separators go in.
 */
#include "nodes/TablePath.h"

#include <vector>

#include "nodes/Nodes.h"
#include "platform/GbkByte.h"

namespace kaqvtool {
namespace {

// A name with "\" as \x5c; the second byte of a GBK character is kept whatever it is.
void AppendEscaped(std::string& strPath, const std::string& strName)
{
    for (size_t i = 0; i < strName.size(); ++i) {
        auto b = static_cast<unsigned char>(strName[i]);
        // A lead byte that ends the name has no partner, so it is copied alone. The bytes 61 5C 62
        // come out as a\x5cb.
        if (platform::IsGbkLeadByte(b) && i + 1 < strName.size()) {
            strPath.append(strName, i, 2);
            ++i;
            continue;
        }
        strPath += b == '\\' ? std::string("\\x5c") : std::string(1, static_cast<char>(b));
    }
}

}  // namespace

bool NeedsTablePath(const std::string& strShown) { return strShown.find("\\x") != std::string::npos; }

CString TablePath(CXMLBase* pNode)
{
    std::vector<CXMLBase*> arrChain;
    for (CXMLBase* p = pNode; p != nullptr && KindOf(p) != ENodeKind::Data && KindOf(p) != ENodeKind::Root;
         p = p->GetParent())
        arrChain.push_back(p);
    CString strPath;
    for (auto it = arrChain.rbegin(); it != arrChain.rend(); ++it) {
        // Goes by position, not by strPath being empty, so an empty first name still gets its
        // separator.
        if (it != arrChain.rbegin()) strPath.Str() += '\\';
        AppendEscaped(strPath.Str(), (*it)->NodeName().Str());
    }
    return strPath;
}

}  // namespace kaqvtool
