// Folder paths of the definitions: the node paths of the tree layer
// (Trelis/NodePath.h), whose segments must be usable names.
#pragma once

#include "Trelis/NodePath.h"
#include "platform/CString.h"

namespace KAQV::SysPath {

// True for a usable segment: not empty and without a separator.
bool IsSegment(const CString& strText);

}  // namespace KAQV::SysPath
