// The data node below the root; every component path starts below it.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/model/NodeClass.h"

class KAQVATTDATA_INTERNAL CAttDataNode : public CXMLComposite {
    KAQV_DECLARE_NODE_CLASS(CAttDataNode)
public:
    CAttDataNode();
    ~CAttDataNode() override;
};
