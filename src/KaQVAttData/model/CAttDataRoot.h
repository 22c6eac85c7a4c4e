// Root of the attribute tree; carries the project header.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/model/NodeClass.h"

class KAQVATTDATA_API CAttDataRoot : public CXMLComposite {
    KAQV_DECLARE_NODE_CLASS(CAttDataRoot)
public:
    CAttDataRoot();
    ~CAttDataRoot() override;

    // Copies the project header between the root's attribute texts and the
    // common parameters (after reading, before writing). Returns the base's
    // result.
    bool Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep) override;
};
