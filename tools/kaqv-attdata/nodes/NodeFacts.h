// What a folder or an item holds as the tool shows it, asked of the library
// by the node itself (not through a path, which some names cannot form).
#pragma once

#include <string>

#include "KaQVAttData/KaQVAttData.h"
#include "nodes/Nodes.h"

namespace kaqvtool {

struct CFolderFacts {
    int m_nColor = 0;  // detail and main colour as the facades answer them
    int m_nMainColor = 0;
    CString m_strQd;  // quota-library codes, GBK
    CString m_strDe;
};

// The folder pFolder at component path strPath (the definitions' defaults are
// looked up there).
CFolderFacts ReadFolder(CXMLBase* pFolder, const CString& strPath);

// The first child of pNode of class T, or null.
template <class T>
T* FirstChildOf(CXMLBase* pNode)
{
    for (CXMLBase* pChild : Children(pNode)) {
        if (T* pFound = KindCast<T>(pChild)) return pFound;
    }
    return nullptr;
}

// A section field number as the tool writes it ("%g").
std::string FormatNumber(double d);
// The section record as six texts: shape, width, height, thick1, thick2, material.
CStringArray SectionTexts(const SectInfoStruct& sect);
// The item's index path (the library's rule), from its component path; empty when it has none.
CString IndexPathOf(CXMLBase* pItem, const CString& strItemPath);

// The same for many items: the items of one folder come one after another,
// so the folder's index path is looked up once for them.
class CIndexPaths {
public:
    CString Of(CXMLBase* pItem, const CString& strItemPath);

private:
    bool m_bKnown = false;
    CString m_strFolder;
    CString m_strFolderIndex;
};

}  // namespace kaqvtool
