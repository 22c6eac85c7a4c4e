// Display colours and quota-library codes of folders. Only folders carry them;
// any other node, or none, is a failure that asks no system default.
#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/facade/NodeFacts.h"
#include "KaQVAttData/hostlibs/HostLibs.h"
#include "KaQVAttData/manager/FullPath.h"
#include "KaQVAttData/model/CAttDataFold.h"

namespace KAQV {

namespace {

// The folder at component path strPath, or null.
CAttDataFold* FindFold(const CString& strPath) { return KindCast<CAttDataFold>(Paths::ResolveNode(strPath)); }

// Runs work on the folder at strPath; false, with nothing written, when there is none.
template <class Work>
bool WriteFold(const CString& strPath, Work work)
{
    CAttDataFold* pFold = FindFold(strPath);
    if (pFold == nullptr) {
        return false;
    }
    work(*pFold);
    return true;
}

}  // namespace

int CIAttData::GetDetailColorIndex(CString strPath)
{
    return DetailColorOf(Paths::ResolveNode(strPath), strPath);
}

bool CIAttData::SetDetailColorIndex(CString strPath, int nColor)
{
    return WriteFold(strPath, [nColor](CAttDataFold& fold) { fold.SetColorIndex(nColor); });
}

int CIAttData::GetDetailColorIndex_Main(CString strPath)
{
    return MainColorOf(Paths::ResolveNode(strPath), strPath);
}

bool CIAttData::SetDetailColorIndex_Main(CString strPath, int nColor)
{
    return WriteFold(strPath, [nColor](CAttDataFold& fold) { fold.SetMainColorIndex(nColor); });
}

CString CIAttData::GetDeLibCode(const CString& strPath, bool bQD)
{
    return DeLibCodeOf(Paths::ResolveNode(strPath), bQD);
}

bool CIAttData::SetDeLibCode(const CString& strPath, const CString& strCode, bool bQD)
{
    return WriteFold(strPath, [&](CAttDataFold& fold) {
        if (bQD) {
            fold.SetDeLibCode_QD(strCode);
        } else {
            fold.SetDeLibCode_DE(strCode);
        }
    });
}

}  // namespace KAQV
