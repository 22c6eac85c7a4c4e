// The natural order of node names (numbers inside names compared by value) and
// the sort of sibling names that uses it.
#pragma once

#include <vector>

#include "KaQVAttData/KaQVAttDataExport.h"
#include "platform/CStringArray.h"

namespace KAQV {

// Natural order of pszA against pszB, byte by byte: negative, zero or
// positive. Digit runs compare by value ('a01' equals 'a1'), the separators
// '-' < '.' < '_' sort after every other byte, an ending name before any
// longer one. Null reads as empty.
KAQVATTDATA_INTERNAL int CompareNodeNames(const char* pszA, const char* pszB);

// The positions of arrNames in the order SortNodeNames puts them. Cannot fail.
KAQVATTDATA_INTERNAL std::vector<int> NodeNameOrder(const std::vector<const char*>& arrNames);

// Reorders arrNames by CompareNodeNames, leaving names that compare equal in
// exactly the order that the exchange sort (for each i, for each j > i, swap
// when entry i compares above entry j) leaves them. Cannot fail.
KAQVATTDATA_INTERNAL void SortNodeNames(CStringArray& arrNames);

}  // namespace KAQV
