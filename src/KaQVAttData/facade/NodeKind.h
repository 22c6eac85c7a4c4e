// The kind of a node of the attribute tree whose class is this library's own
// and not exported: callers holding nodes (the tool) tell folders, the data
// node and plain composites apart with it. Items and the root are exported
// classes, which KindCast tests directly.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/hostlibs/HostLibs.h"

namespace KAQV {

enum class EModelKind {
    Other,      // null, or a node of none of the kinds below
    DataNode,   // the data node below the root
    Folder,     // a folder of components
    Composite,  // a plain composite of the component tree (not a folder)
};

// The kind of pNode; EModelKind::Other for null and for any other node.
KAQVATTDATA_API EModelKind ModelKindOf(const CXMLBase* pNode);

}  // namespace KAQV
