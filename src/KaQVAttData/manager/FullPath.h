// Component paths to full document paths: the data node's name, "\\", then
// the component path unchanged. Every operation that hands a path to the
// document builds it here.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/hostlibs/HostLibs.h"

class CAttDataNode;

namespace KAQV::Paths {

// The data node's name, the separator, strPath as given (nothing trimmed).
KAQVATTDATA_INTERNAL CString MakeFullPath(const CAttDataNode& data, const CString& strPath);

// Data node, full path, document, lookup with names: the node at component
// path strPath, or null when any step fails.
KAQVATTDATA_INTERNAL CXMLBase* ResolveNode(const CString& strPath);

}  // namespace KAQV::Paths
