// The module's view of a project's tree, asked of the nodes themselves
// through the library's node-keyed answers (KAQV::SubNodesOf and the rest):
// kinds, the order listings show, and what a folder or an item holds, with
// the fall-backs the facades apply.
#pragma once

#include <string>
#include <vector>

#include "KaQVAttData/KaQVAttData.h"

namespace kqpy {

enum class EKind { Data, Folder, Composite, Item, SystemCopy, Root, Unknown };

EKind KindOf(CXMLBase* pNode);

// The data node of a manager's tree (first child of the root of its kind), or null.
CXMLBase* DataNodeOf(CAttDataMng& mng);

// Children of pNode as listings show them: system copies left out, and in
// natural name order where an item is among them (stable otherwise).
std::vector<CXMLBase*> ShownChildren(CXMLBase* pNode);

// Calls visit(node, kind, path) for pStart (at strPath) and every node below
// it in listing order; visit answers whether to go below the node.
template <class Visit>
void Walk(CXMLBase* pStart, const CString& strPath, Visit visit)
{
    struct CLevel {
        std::vector<CXMLBase*> m_arrChildren;
        size_t m_nNext = 0;
        size_t m_nPathLength = 0;
        bool m_bJoin = true;  // a separator before a child's name: not below the data node
    };
    CString strWhere = strPath;
    if (!visit(pStart, KindOf(pStart), strWhere)) return;
    std::vector<CLevel> arrStack;
    arrStack.push_back({ShownChildren(pStart), 0, strWhere.Str().size(), !strWhere.IsEmpty()});
    while (!arrStack.empty()) {
        CLevel& level = arrStack.back();
        if (level.m_nNext == level.m_arrChildren.size()) {
            arrStack.pop_back();
            continue;
        }
        CXMLBase* pNode = level.m_arrChildren[level.m_nNext++];
        std::string& str = strWhere.Str();
        str.resize(level.m_nPathLength);
        if (level.m_bJoin) str += '\\';
        str += pNode->NodeName().Str();
        if (visit(pNode, KindOf(pNode), strWhere))
            arrStack.push_back({ShownChildren(pNode), 0, str.size(), true});
    }
}

struct CFolderFacts {
    int m_nColor = 0;  // detail and main colour as the facades answer them
    int m_nMainColor = 0;
    CString m_strQd;  // quota-library codes
    CString m_strDe;
};
CFolderFacts ReadFolder(CXMLBase* pFolder, const CString& strPath);

// The item's attribute list (records of four: flag, name, value, key); false
// when it has no attribute description.
bool ReadAttList(CXMLBase* pItem, CStringArray& arrAtt);
// The item's section record; false when it has no section node.
bool ReadSection(CXMLBase* pItem, SectInfoStruct& sect);
// A section number as the tool writes it ("%g").
std::string FormatNumber(double d);
// Whether the record at nAt (a multiple of four) is a level record: flag "1"
// and a key holding "LE_".
bool IsLevelRecord(const CStringArray& arrAtt, int nAt);

// Index paths of items: the items of one folder come one after another, so
// the folder's index path is looked up once for them.
class CIndexPaths {
public:
    // Empty when the item is no folder's or has no node index.
    CString Of(CXMLBase* pItem, const CString& strItemPath);

private:
    bool m_bKnown = false;
    CString m_strFolder;
    CString m_strFolderIndex;
};

// The part of strPath before its last separator (by characters: a 0x5C that
// ends a GBK pair is none), empty for a top-level name.
CString ParentOf(const CString& strPath);
// The last name of strPath.
CString NameOf(const CString& strPath);

}  // namespace kqpy
