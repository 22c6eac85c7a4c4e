/*
 * Turns command-line paths into nodes of the open tree, classifies those nodes and words the
 * errors when a lookup fails. ToComponentPath makes the GBK path that FindNode resolves, and
 * RequireNode adds the kind check and throws with a text built by MissingPath. Lookups go through
 * the CAttDataMng singleton, so they answer for whatever tree it holds at that moment. KindOf is
 * the one classification that DataNode, RequireNode and ChildNames share.
 */
#include "nodes/Nodes.h"

#include "cli/ToolError.h"
#include "text/Encoding.h"

namespace kaqvtool {
namespace {

bool IsSystemCopy(CXMLBase* pNode)
{
    // A class added here becomes a SystemCopy for KindOf, and so also drops out of the children
    // that ChildNames lists.
    return KindCast<CItemAttDesc>(pNode) != nullptr || KindCast<CItemAttSect>(pNode) != nullptr ||
           KindCast<KAQV::CItemDefDeLib>(pNode) != nullptr;
}

}  // namespace

ENodeKind KindOf(CXMLBase* pNode)
{
    // Items, the root and system copies are settled by class first; ModelKindOf is asked only
    // about what remains, and its Other ends as Unknown.
    if (KindCast<KAQV::CAttDataItem>(pNode) != nullptr) return ENodeKind::Item;
    if (KindCast<CAttDataRoot>(pNode) != nullptr) return ENodeKind::Root;
    if (IsSystemCopy(pNode)) return ENodeKind::SystemCopy;
    switch (KAQV::ModelKindOf(pNode)) {
        case KAQV::EModelKind::DataNode:
            return ENodeKind::Data;
        case KAQV::EModelKind::Folder:
            return ENodeKind::Folder;
        case KAQV::EModelKind::Composite:
            return ENodeKind::Composite;
        case KAQV::EModelKind::Other:
            break;
    }
    return ENodeKind::Unknown;
}

std::string WithArticle(ENodeKind nKind)
{
    std::string strName = KindName(nKind);
    // Of the names KindName gives, "item" and "unknown" start with a vowel. A new kind whose name
    // starts with e or o needs its letter added here.
    bool bVowel = strName[0] == 'a' || strName[0] == 'i' || strName[0] == 'u';
    return (bVowel ? "an " : "a ") + strName;
}

const char* KindName(ENodeKind nKind)
{
    switch (nKind) {
        case ENodeKind::Data:
            return "data node";
        case ENodeKind::Folder:
            return "folder";
        case ENodeKind::Composite:
            return "composite";
        case ENodeKind::Item:
            return "item";
        case ENodeKind::SystemCopy:
            return "system copy";
        case ENodeKind::Root:
            return "root";
        case ENodeKind::Unknown:
            break;
    }
    return "unknown";
}

CString ToComponentPath(const std::string& strUtf8, std::string_view strWhat)
{
    std::vector<std::string> arrNames = SplitShownPath(strUtf8);
    // Separators at either end are dropped.
    size_t nFirst = 0;
    while (nFirst < arrNames.size() && arrNames[nFirst].empty()) ++nFirst;
    // nEnd never passes below nFirst, so a list of only empty names leaves the empty path, which
    // FindNode answers with the data node. Empty names in the middle stay: "", "a", "", "b", ""
    // keeps "a", "", "b".
    size_t nEnd = arrNames.size();
    while (nEnd > nFirst && arrNames[nEnd - 1].empty()) --nEnd;
    std::string strPath;
    for (size_t i = nFirst; i < nEnd; ++i) {
        std::string strName = ToGbk(arrNames[i], strWhat);
        if (strName.find('\\') != std::string::npos) {
            throw CToolError(ExitNoPath, "no component path reaches a name holding \\, as " +
                                             Shorten(ShowText(arrNames[i]), 40) + " in " +
                                             Shorten(ShowText(strUtf8), 80) +
                                             " does (validate lists such names)");
        }
        strPath += (i > nFirst ? "\\" : "") + strName;
    }
    return CString(strPath);
}

CString JoinPath(const CString& strParent, const CString& strName)
{
    return strParent.IsEmpty() ? strName : strParent + '\\' + strName;
}

std::vector<CString> NamesOf(const CString& strPath)
{
    std::vector<CString> arrNames;
    int nAt = 0;
    // Each separator closes one name and the rest is added after the loop, so there is always one
    // name more than separators. An empty path gives one empty name, and a path ending in a
    // separator gives an empty last name.
    while (true) {
        int nSep = strPath.Find('\\', nAt);
        if (nSep < 0) break;
        arrNames.push_back(strPath.Mid(nAt, nSep - nAt));
        nAt = nSep + 1;
    }
    arrNames.push_back(strPath.Mid(nAt));
    return arrNames;
}

CString FolderOf(const CString& strPath)
{
    // For a\b\c this gives a\b, and LastNameOf gives c.
    const int nLast = strPath.ReverseFind('\\');
    return nLast < 0 ? CString() : strPath.Left(nLast);
}

CString LastNameOf(const CString& strPath)
{
    const int nLast = strPath.ReverseFind('\\');
    return nLast < 0 ? strPath : strPath.Mid(nLast + 1);
}

std::string ShowPath(const CString& strPath, bool bCut)
{
    // Tested first because NamesOf would turn the empty path into a single empty name.
    if (strPath.IsEmpty()) return "(data node)";
    std::string strShown;
    for (const CString& strName : NamesOf(strPath))
        strShown += (strShown.empty() ? "" : "\\") + ShowName(strName.View(), true);
    return bCut ? Shorten(strShown, 120) : strShown;
}

namespace {

// Up to this many children are named when a path is missing.
constexpr int kNamedChildren = 8;

std::string ChildNames(CXMLBase* pNode)
{
    std::vector<CXMLBase*> arrChildren;
    for (CXMLBase* pChild : Children(pNode)) {
        if (KindOf(pChild) != ENodeKind::SystemCopy) arrChildren.push_back(pChild);
    }
    if (arrChildren.empty()) return "it holds nothing";
    std::string strNames;
    for (size_t i = 0; i < arrChildren.size() && i < kNamedChildren; ++i) {
        if (i > 0) strNames += ", ";
        strNames += Shorten(ShowName(arrChildren[i]->NodeName().View()), 24);
    }
    // The total counts the children left after system copies were dropped: ten such children show
    // eight names and then "... (10 in all)".
    if (arrChildren.size() > kNamedChildren)
        strNames += ", ... (" + std::to_string(arrChildren.size()) + " in all)";
    return "it holds " + strNames;
}

}  // namespace

std::string MissingPath(const CString& strPath, const std::string& strFile)
{
    std::string strLine = "no node at " + ShowPath(strPath) + " in " + strFile;
    CXMLBase* pNode = DataNode();
    if (pNode == nullptr) return strLine + " (it has no data node)";
    CString strFound;
    int nAt = 0;
    // Descends one name at a time from the data node, with pNode and strFound moving together. For
    // A\B\C where A exists without B, the first round sets strFound to A and the second breaks, so
    // the message names A and lists its children. If the first name already fails, strFound stays
    // empty and ShowPath prints the data node.
    while (nAt <= strPath.GetLength()) {
        int nSep = strPath.Find('\\', nAt);
        int nEnd = nSep < 0 ? strPath.GetLength() : nSep;
        // A node that is no composite cannot be searched, so pChild becomes null and the descent
        // ends there.
        auto* pComposite = KindCast<CXMLComposite>(pNode);
        CXMLBase* pChild =
            pComposite != nullptr ? pComposite->FindChildByName(strPath.Mid(nAt, nEnd - nAt)) : nullptr;
        if (pChild == nullptr) break;
        pNode = pChild;
        strFound = strPath.Left(nEnd);
        if (nSep < 0) break;
        nAt = nSep + 1;
    }
    return strLine + "; the deepest part there is " + ShowPath(strFound) + ", and " + ChildNames(pNode);
}

CXMLBase* DataNode()
{
    for (CXMLBase* pChild : Children(CAttDataMng::instance()->GetBuild())) {
        if (KindOf(pChild) == ENodeKind::Data) return pChild;
    }
    return nullptr;
}

CXMLBase* FindNode(const CString& strPath)
{
    // Component paths start below the data node, so the empty path is answered here and not passed
    // to GetAttItem.
    if (strPath.IsEmpty()) return DataNode();
    return CAttDataMng::instance()->GetAttItem(strPath);
}

CXMLBase* RequireNode(const CString& strPath, ENodeKind nKind, const std::string& strFile)
{
    CXMLBase* pNode = FindNode(strPath);
    if (pNode == nullptr) throw CToolError(ExitNoPath, MissingPath(strPath, strFile));
    // A wrong kind throws the same ExitNoPath as a missing node; only the text tells the two
    // apart.
    ENodeKind nFound = KindOf(pNode);
    if (nFound == nKind) return pNode;
    throw CToolError(ExitNoPath, ShowPath(strPath) + " in " + strFile + " is " + WithArticle(nFound) +
                                     ", not " + WithArticle(nKind));
}

std::vector<CXMLBase*> Children(CXMLBase* pNode)
{
    // The list is a copy of the child pointers taken at the call, so callers can filter or reorder
    // it without changing the tree.
    std::vector<CXMLBase*> arrChildren;
    auto* pComposite = KindCast<CXMLComposite>(pNode);
    if (pComposite == nullptr) return arrChildren;
    arrChildren.reserve(static_cast<size_t>(pComposite->GetChildCount()));
    for (int i = 0; i < pComposite->GetChildCount(); ++i) arrChildren.push_back(pComposite->GetChildAt(i));
    return arrChildren;
}

}  // namespace kaqvtool
