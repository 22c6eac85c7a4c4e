// The copies of the definitions' system nodes that an item carries (private).
#pragma once

#include "KaQVAttData/hostlibs/HostLibs.h"

namespace KAQV {

class CAttDataItem;

// Attaches a copy of a system node (which stays the definitions') to the item.
// False when there is a template but no copy could be made (no memory).
bool AttachSystemCopy(CAttDataItem& item, CXMLBase* pSysNode);

}  // namespace KAQV
