/*
 * Reads one project file into a root and a document that the object owns, so a second tree can be
 * walked apart from the manager's. The constructor either completes the read or throws, so
 * DataNode is only ever called on a tree that was read.
 */
#include "project/SideTree.h"

#include "cli/ToolError.h"
#include "nodes/Nodes.h"
#include "project/Progress.h"
#include "project/ReadableFile.h"
#include "text/Console.h"
#include "text/Encoding.h"

namespace kaqvtool {

CSideTree::CSideTree(const std::string& strFile)
    : m_pRoot(std::make_unique<CAttDataRoot>()), m_pDoc(std::make_unique<CTopXML>(m_pRoot.get()))
{
    const CReadableFile file(strFile, false);
    const std::string& strNative = file.Native();
    bool bRead = m_pDoc->InitXMLData(CString(strNative), false);
    EndProgress();
    if (bRead) return;
    std::string strWhy = ToUtf8Keeping(m_pDoc->GetLastError().View(), strNative, strFile);
    // The thrown line names strFile itself, so a leading "strFile: " is cut; the 2 covers the
    // colon and the space.
    if (strWhy.rfind(strFile + ": ", 0) == 0) strWhy.erase(0, strFile.size() + 2);
    throw CToolError(ExitCannotOpen, "cannot open " + strFile + (strWhy.empty() ? "" : ": " + strWhy));
}

// The document refers to the root, so it goes first.
CSideTree::~CSideTree() { m_pDoc.reset(); }

CXMLBase* CSideTree::DataNode() const
{
    for (CXMLBase* pChild : Children(m_pRoot.get())) {
        if (KindOf(pChild) == ENodeKind::Data) return pChild;
    }
    return nullptr;
}

}  // namespace kaqvtool
