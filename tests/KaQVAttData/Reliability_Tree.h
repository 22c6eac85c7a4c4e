// A complete, unambiguous dump of an attribute tree, used to prove that a tree
// stayed exactly as it was or that two trees are equal: every node's class
// index, node name, node index, item name, item value, quota-library codes,
// attribute texts (in order) and data list, and the shape of its children.
// Shared by the reliability tests and the fuzz harness, so it needs no gtest.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KaQVAttData/KaQVAttData.h"
#include "KaQVAttData/model/Texts.h"
#include "Trelis/NodeState.h"
#include "common/TestUtil.h"

namespace reliability {

// The attribute texts of a node in their order. The node classes answer texts
// by name only, so the list is read from the node's storage.
class CAttPeek : public CXMLBase {
public:
    static std::vector<std::pair<CString, CString>> Of(const CXMLBase& node)
    {
        const CExtra* pExtra = node.*(&CAttPeek::m_pExtra);
        return pExtra == nullptr ? std::vector<std::pair<CString, CString>>{}
                                 : Trelis::AttList(pExtra->m_atts);
    }
};

// The seven header texts of the root.
inline bool IsHeaderName(const CString& strName)
{
    static const char* const kNames[] = {KAQV::Texts::kHeaderArea,
                                         KAQV::Texts::kHeaderQDFile,
                                         KAQV::Texts::kHeaderQDCode,
                                         "QdDeMode",
                                         "CreateVer",
                                         "unit",
                                         "elevation"};
    for (const char* pszName : kNames)
        if (strName == pszName) return true;
    return false;
}

inline void Field(std::string& strOut, char cTag, const CString& str)
{
    strOut += cTag;
    strOut += std::to_string(str.GetLength());
    strOut += ':';
    strOut += str.View();
    strOut += ' ';
}

inline void DumpNode(CXMLBase& node, int nDepth, bool bSkipHeader, std::string& strOut)
{
    strOut += std::to_string(nDepth);
    strOut += ' ';
    Field(strOut, 'c', node.GetClassIndex());
    Field(strOut, 'n', node.GetNodeName());
    Field(strOut, 'i', node.GetNodeIndex());
    Field(strOut, 't', node.GetItemName());
    Field(strOut, 'v', node.GetItemVal());
    CString strCode;
    node.GetDefDeLibCode(strCode, true);
    Field(strOut, 'q', strCode);
    node.GetDefDeLibCode(strCode, false);
    Field(strOut, 'd', strCode);
    // A node of the root's class stamps the header on every save, wherever it is.
    const bool bRoot = KindCast<CAttDataRoot>(&node) != nullptr;
    for (const auto& [strName, strText] : CAttPeek::Of(node)) {
        if (bSkipHeader && bRoot && IsHeaderName(strName)) continue;
        Field(strOut, 'a', strName);
        Field(strOut, '=', strText);
    }
    CStringArray arrData;
    node.GetDataList(arrData);
    for (const CString& str : arrData) Field(strOut, 'l', str);
    auto* pComposite = KindCast<CXMLComposite>(&node);
    strOut += "k" + std::to_string(pComposite == nullptr ? -1 : pComposite->GetChildCount());
    strOut += '\n';
}

// Pre-order dump of pTop and everything below it, without recursion (trees
// may be as deep as a file allows). bSkipHeader leaves out the header texts
// of nodes of the root's class, which a save stamps from the common parameters.
inline std::string DumpTree(CXMLBase* pTop, bool bSkipHeader = false)
{
    std::string strOut;
    std::vector<std::pair<CXMLBase*, int>> arrStack{{pTop, 0}};
    while (!arrStack.empty()) {
        auto [pNode, nDepth] = arrStack.back();
        arrStack.pop_back();
        DumpNode(*pNode, nDepth, bSkipHeader, strOut);
        auto* pComposite = KindCast<CXMLComposite>(pNode);
        if (pComposite == nullptr) continue;
        for (int i = pComposite->GetChildCount() - 1; i >= 0; --i)
            arrStack.emplace_back(pComposite->GetChildAt(i), nDepth + 1);
    }
    return strOut;
}

// Where two dumps first differ, with a little of each around it (bytes
// outside printable ASCII escaped), for a failure message.
inline std::string FirstDifference(const std::string& strA, const std::string& strB)
{
    if (strA == strB) return "equal";
    std::size_t n = 0;
    while (n < strA.size() && n < strB.size() && strA[n] == strB[n]) ++n;
    auto excerpt = [n](const std::string& str) {
        const std::size_t nFrom = n > 60 ? n - 60 : 0;
        return kaqvtest::Escaped(std::string_view(str).substr(std::min(nFrom, str.size()), n + 60 - nFrom));
    };
    return "first difference at byte " + std::to_string(n) + ":\n  " + excerpt(strA) + "\n  " + excerpt(strB);
}

// Reads strPath into a tree of its own (not the manager's); false when the
// file does not open.
inline bool OpenSeparately(CAttDataRoot& root, const std::string& strPath)
{
    CTopXML doc(&root);
    return doc.InitXMLData(CString(strPath), false);
}

inline std::string ReadAll(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens strIn through the file facade (into a fresh manager). When it opens
// (bOpened), saves it as strSaved, reads that into a tree of its own and
// saves that as strAgain. Answers what did not hold, or "" when all did: the
// save succeeds and changes nothing but the stamped header texts, the file
// reads back as the tree saved, and the second save writes the same bytes.
inline std::string SaveAndReopen(const std::string& strIn, const std::string& strSaved,
                                 const std::string& strAgain, bool& bOpened)
{
    CAttDataMng::DeleteInst();
    bOpened = KAQV::CIAttDataFile::Open(CString(strIn));
    if (!bOpened) return std::string();
    CAttDataRoot* pRoot = CAttDataMng::instance()->GetBuild();
    const std::string strOpened = DumpTree(pRoot, true);
    if (!KAQV::CIAttDataFile::SaveAs(CString(strSaved))) return "a tree that opened did not save";
    const std::string strSavedTree = DumpTree(pRoot);
    const std::string strAfter = DumpTree(pRoot, true);
    if (strAfter != strOpened) return "the save changed the tree: " + FirstDifference(strOpened, strAfter);

    CAttDataRoot again;
    CTopXML doc(&again);
    if (!doc.InitXMLData(CString(strSaved), false))
        return "the saved file did not open: " + doc.GetLastError().Str();
    const std::string strRead = DumpTree(&again);
    if (strRead != strSavedTree)
        return "the file read back differs: " + FirstDifference(strSavedTree, strRead);
    if (!doc.SaveXMLData(CString(strAgain)))
        return "the tree read back did not save: " + doc.GetLastError().Str();
    if (ReadAll(strAgain) != ReadAll(strSaved)) return "saving the tree read back wrote other bytes";
    return std::string();
}

}  // namespace reliability
