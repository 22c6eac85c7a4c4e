// A project file read into a tree of its own, beside the one the manager
// holds: the common ancestor and the other side of a merge.
#pragma once

#include <memory>
#include <string>

#include "KaQVAttData/KaQVAttData.h"

namespace kaqvtool {

class CSideTree {
public:
    // Reads strFile (UTF-8 as typed); throws CToolError(ExitCannotOpen) naming
    // the file and what is wrong with it. Reading sets the common parameters
    // to the file's header, as every open does.
    explicit CSideTree(const std::string& strFile);
    ~CSideTree();
    CSideTree(const CSideTree&) = delete;
    CSideTree& operator=(const CSideTree&) = delete;

    // The data node (the first child of the root of that kind), or null.
    CXMLBase* DataNode() const;

private:
    std::unique_ptr<CAttDataRoot> m_pRoot;
    std::unique_ptr<CTopXML> m_pDoc;
};

}  // namespace kaqvtool
