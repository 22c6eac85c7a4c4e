// Component item: a leaf of the component tree, holding system-node copies.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/model/NodeClass.h"

namespace KAQV {

class KAQVATTDATA_API CAttDataItem : public CXMLComposite {
    KAQV_DECLARE_NODE_CLASS(CAttDataItem)
public:
    CAttDataItem();  // item name "构件"
    ~CAttDataItem() override;
};

}  // namespace KAQV
