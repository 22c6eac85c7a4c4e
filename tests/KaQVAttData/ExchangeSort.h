// The exchange sort of sibling names, step for step: the reference that the
// library's sort must match, ties included.
#pragma once

#include <utility>

#include "KaQVAttData/facade/NodeNameOrder.h"

namespace attdatatest {

inline void ExchangeSortNodeNames(CStringArray& arrNames)
{
    const int nSize = arrNames.GetSize();
    for (int i = 0; i < nSize; ++i) {
        for (int j = i + 1; j < nSize; ++j) {
            if (KAQV::CompareNodeNames(arrNames[i], arrNames[j]) > 0) std::swap(arrNames[i], arrNames[j]);
        }
    }
}

}  // namespace attdatatest
