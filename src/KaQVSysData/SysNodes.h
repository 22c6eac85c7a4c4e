// The system nodes that hang below a component item: attribute description,
// section information and default quota library. Their content lives in the
// node's own state, so it survives a save and an open.
#pragma once

#include "KaQVSysData/KaQVSysDataExport.h"
#include "Trelis/CXMLComposite.h"
#include "platform/CStringArray.h"

// Section record of a construction component. Fields are ours; texts are GBK.
struct SectInfoStruct {
    CString m_strShape;     // section shape name, e.g. rectangle, circle, T, L
    double m_dWidth = 0;    // b, mm
    double m_dHeight = 0;   // h, mm
    double m_dThick1 = 0;   // first plate thickness (web / wall), mm
    double m_dThick2 = 0;   // second plate thickness (flange), mm
    CString m_strMaterial;  // material / grade text
#if __cplusplus >= 202002L
    friend bool operator==(const SectInfoStruct&, const SectInfoStruct&) = default;
#else
    // A host built before C++20: the same field-by-field comparison.
    friend bool operator==(const SectInfoStruct& a, const SectInfoStruct& b)
    {
        return a.m_strShape == b.m_strShape && a.m_dWidth == b.m_dWidth && a.m_dHeight == b.m_dHeight &&
               a.m_dThick1 == b.m_dThick1 && a.m_dThick2 == b.m_dThick2 && a.m_strMaterial == b.m_strMaterial;
    }
    friend bool operator!=(const SectInfoStruct& a, const SectInfoStruct& b) { return !(a == b); }
#endif
};

// Attribute description: the attribute list is the node's data list.
class KAQVSYSDATA_API CItemAttDesc : public CXMLComposite {
    DECLARE_DYNCREATE(CItemAttDesc)
public:
    static constexpr const char* kClassIndex = "QV_9_1";
    CItemAttDesc();
    // kClassIndex; CreateNew: a new, empty node of this class, or null.
    CString GetClassIndex() override;
    CObject* CreateNew() const override;
    // Empties arrAtt, then fills it with the attribute list (records of four:
    // flag, display name, value, key); empty when none was set.
    void GetAttList(CStringArray& arrAtt);
    // Stores a copy of arrAtt as the attribute list, as given; cannot fail.
    void SetAttList(const CStringArray& arrAtt);
};

// Section information: the record's fields are attribute texts (the names
// below; numbers in the shortest text that reads back to the same double).
class KAQVSYSDATA_API CItemAttSect : public CXMLComposite {
    DECLARE_DYNCREATE(CItemAttSect)
public:
    static constexpr const char* kClassIndex = "QV_9_2";
    static constexpr const char* kAttShape = "Shape";
    static constexpr const char* kAttWidth = "Width";
    static constexpr const char* kAttHeight = "Height";
    static constexpr const char* kAttThick1 = "Thick1";
    static constexpr const char* kAttThick2 = "Thick2";
    static constexpr const char* kAttMaterial = "Material";
    CItemAttSect();
    // kClassIndex; CreateNew: a new, empty node of this class, or null.
    CString GetClassIndex() override;
    CObject* CreateNew() const override;
    // Fills sectInfo from the node; a field never set (or a number that does
    // not read) comes back empty / 0.
    void GetSectInfo(SectInfoStruct& sectInfo);
    // Writes all six fields; cannot fail.
    void SetSectInfo(const SectInfoStruct& sectInfo);

private:
    // The attribute text, empty when there is none.
    CString ReadText(const char* pszName);
};

namespace KAQV {
// Default quota library: the two codes are the attribute texts
// "DeLibCode_QD" (bill variant) and "DeLibCode_DE" (quota variant).
class KAQVSYSDATA_API CItemDefDeLib : public CXMLComposite {
    DECLARE_DYNCREATE(CItemDefDeLib)
public:
    static constexpr const char* kClassIndex = "QV_9_3";
    static constexpr const char* kAttCodeQD = "DeLibCode_QD";
    static constexpr const char* kAttCodeDE = "DeLibCode_DE";
    CItemDefDeLib();
    // kClassIndex; CreateNew: a new, empty node of this class, or null.
    CString GetClassIndex() override;
    CObject* CreateNew() const override;
    // The default quota-library code of the bill (bQD) or quota variant;
    // empty when none was set.
    CString GetDeLibCode(bool bQD);
    // Stores strCode (also when empty); cannot fail.
    void SetDeLibCode(const CString& strCode, bool bQD);
    // The same two texts through the node base's interface.
    void GetDefDeLibCode(CString& strCode, bool bQD) override;
    void SetDefDeLibCode(const CString& strCode, bool bQD) override;
};
}  // namespace KAQV
