// The system nodes that hang below a component item: attribute description,
// section information and default quota library. Their content lives in the
// node's own state, so it survives a save and an open.
#pragma once

#include "KaQVSysData/KaQVSysDataExport.h"
#include "Trelis/CXMLComposite.h"
#include "platform/CStringArray.h"

// Section record of a construction component. Fields are ours; texts are GBK.
struct SectInfoStruct {
    CString m_strShape;      // section shape name, e.g. rectangle, circle, T, L
    double m_dWidth = 0;     // b, mm
    double m_dHeight = 0;    // h, mm
    double m_dThick1 = 0;    // first plate thickness (web / wall), mm
    double m_dThick2 = 0;    // second plate thickness (flange), mm
    CString m_strMaterial;   // material / grade text
    friend bool operator==(const SectInfoStruct&, const SectInfoStruct&) = default;
};

class KAQVSYSDATA_API CItemAttDesc : public CXMLComposite {
    DECLARE_DYNCREATE(CItemAttDesc)
public:
    CItemAttDesc();
    CString GetClassIndex() override;
    CObject* CreateNew() const override;
    // Empties arrAtt, then fills it with the attribute list (records of four).
    void GetAttList(CStringArray& arrAtt);
    // Stores a copy of arrAtt as the attribute list.
    void SetAttList(const CStringArray& arrAtt);
};

class KAQVSYSDATA_API CItemAttSect : public CXMLComposite {
    DECLARE_DYNCREATE(CItemAttSect)
public:
    CItemAttSect();
    CString GetClassIndex() override;
    CObject* CreateNew() const override;
    // Fills sectInfo from the node (a default record when nothing was set).
    void GetSectInfo(SectInfoStruct& sectInfo);
    void SetSectInfo(const SectInfoStruct& sectInfo);
};

namespace KAQV {
class KAQVSYSDATA_API CItemDefDeLib : public CXMLComposite {
    DECLARE_DYNCREATE(CItemDefDeLib)
public:
    CItemDefDeLib();
    CString GetClassIndex() override;
    CObject* CreateNew() const override;
    // The default quota-library code of the bill (bQD) or quota variant.
    CString GetDeLibCode(bool bQD);
    void SetDeLibCode(const CString& strCode, bool bQD);
};
}  // namespace KAQV
