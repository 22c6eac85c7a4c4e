#include "KaQVAttData/facade/CIAttDataFile.h"

#include "KaQVAttData/manager/CAttDataMng.h"

// The facade adds nothing to the manager: no check, no message of its own.
namespace KAQV {

bool CIAttDataFile::Open(CString strPath)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr && pMng->Open(strPath);
}

bool CIAttDataFile::Save()
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr && pMng->Save();
}

bool CIAttDataFile::SaveAs(CString strPath)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr && pMng->SaveAs(strPath);
}

// The facade has no data to copy.
CIAttDataFile& CIAttDataFile::operator=(const CIAttDataFile&) { return *this; }

}  // namespace KAQV
