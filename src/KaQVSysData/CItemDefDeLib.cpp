/*
 * Keeps two library codes as attribute texts of one node, with bQD choosing between them. The Def
 * variants forward to the plain ones, so both pairs of methods read and write the same attributes.
 */
#include "KaQVSysData/SysNodes.h"

namespace KAQV {

IMPLEMENT_DYNCREATE_NAMED(CItemDefDeLib, "CItemDefDeLib", CXMLComposite)

CItemDefDeLib::CItemDefDeLib() = default;

CString CItemDefDeLib::GetClassIndex() { return kClassIndex; }

CObject* CItemDefDeLib::CreateNew() const { return CreateObject(); }

CString CItemDefDeLib::GetDeLibCode(bool bQD)
{
    CString strCode;
    GetAttText(bQD ? kAttCodeQD : kAttCodeDE, strCode);
    return strCode;
}

void CItemDefDeLib::SetDeLibCode(const CString& strCode, bool bQD)
{
    SetAttText(bQD ? kAttCodeQD : kAttCodeDE, strCode);
}

void CItemDefDeLib::GetDefDeLibCode(CString& strCode, bool bQD) { strCode = GetDeLibCode(bQD); }

void CItemDefDeLib::SetDefDeLibCode(const CString& strCode, bool bQD) { SetDeLibCode(strCode, bQD); }

}  // namespace KAQV
