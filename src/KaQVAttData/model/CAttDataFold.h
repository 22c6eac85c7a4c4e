// Folder of components: carries colour indexes and quota-library codes.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/model/CMyComposite.h"

class KAQVATTDATA_INTERNAL CAttDataFold : public CMyComposite {
    KAQV_DECLARE_NODE_CLASS(CAttDataFold)
public:
    CAttDataFold();
    ~CAttDataFold() override;

    // The accessors report nothing: an absent attribute reads 0 / "".
    int GetColorIndex();
    void SetColorIndex(int nColor);
    int GetMainColorIndex();
    void SetMainColorIndex(int nColor);
    CString GetDeLibCode_QD();
    void SetDeLibCode_QD(const CString& strCode);
    CString GetDeLibCode_DE();
    void SetDeLibCode_DE(const CString& strCode);
};
