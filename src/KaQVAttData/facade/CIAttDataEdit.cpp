// Creating, naming, copying, renaming and deleting nodes of the component tree:
// the process-wide manager's operations.
#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/manager/CAttDataMng.h"

namespace KAQV {

CString CIAttData::AddNewItem(CString strParentPath, CString strName, bool bNameFlag)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr ? pMng->AddNewItem(strParentPath, strName, bNameFlag) : CString();
}

CString CIAttData::GetUniqueName(CString strParentPath, CString strName)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr ? pMng->GetUniqueName(strParentPath, strName) : CString();
}

CString CIAttData::Copy(CString strPath1, CString strPath2, CString strThird)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr ? pMng->Copy(strPath1, strPath2, strThird) : CString();
}

CString CIAttData::ReSetName(CString strPath, CString strNewName)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr ? pMng->ReSetName(strPath, strNewName) : CString();
}

bool CIAttData::Delete(CString strPath)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr && pMng->Delete(strPath);
}

}  // namespace KAQV
