/*
 * Exposes the node's data list as an attribute list; reading empties the caller's array first, so
 * no earlier entries remain.
 */
#include "KaQVSysData/SysNodes.h"

IMPLEMENT_DYNCREATE_NAMED(CItemAttDesc, "CItemAttDesc", CXMLComposite)

CItemAttDesc::CItemAttDesc() = default;

CString CItemAttDesc::GetClassIndex() { return kClassIndex; }

CObject* CItemAttDesc::CreateNew() const { return CreateObject(); }

void CItemAttDesc::GetAttList(CStringArray& arrAtt)
{
    arrAtt.RemoveAll();
    GetDataList(arrAtt);
}

void CItemAttDesc::SetAttList(const CStringArray& arrAtt) { SetDataList(arrAtt); }
