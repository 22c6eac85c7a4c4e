// Generic composite of the component tree; base of folders.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/model/NodeClass.h"

class KAQVATTDATA_INTERNAL CMyComposite : public CXMLComposite {
    KAQV_DECLARE_NODE_CLASS(CMyComposite)
public:
    CMyComposite();
    ~CMyComposite() override;

    // Appends the component path of every item below this folder, depth first,
    // each under strFolderPath.
    void CollectItemPaths(CString strFolderPath, CStringArray& arrItems);
};
