// The component tree below one node, read through the facades and drawn with
// box-drawing characters or written as JSON while it is walked.
#pragma once

#include <ostream>
#include <string>

#include "Nodes.h"

namespace kaqvtool {

// What the tree shows of one node.
struct CTreeEntry {
    std::string m_strName;  // UTF-8 node name
    CString m_strPath;      // component path (GBK)
    ENodeKind m_nKind = ENodeKind::Unknown;
    std::string m_strClass;  // class index, shown for unknown nodes
    int m_nColor = 0;        // folders: detail and main colour as the facade answers them
    int m_nMainColor = 0;
    std::string m_strQd;  // folders: quota-library codes
    std::string m_strDe;
    int m_nAttributes = -1;     // items: attribute records; -1 when there is no list
    bool m_bDuplicate = false;  // a sibling of the same name comes first
};

// Draws pNode at strPath and everything below it, system copies left out;
// bColour adds colour swatches.
void DrawTree(CXMLBase* pNode, const CString& strPath, bool bColour, std::ostream& out);
// The same tree as JSON, each node's children nested in it.
void WriteTreeJson(CXMLBase* pNode, const CString& strPath, std::ostream& out);

}  // namespace kaqvtool
