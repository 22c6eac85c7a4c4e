#include "KaQVAttData/facade/CIAttDataFile.h"

#include "KaQVAttData/manager/CAttDataMng.h"

// The facade adds nothing to the manager: no check, no message of its own. It
// only remembers what its last call met, so that GetLastError can say why.
namespace KAQV {

namespace {

enum class EFailure { None, NoManager, NoFileName, Document };

// What the last Open, Save or SaveAs met; the document keeps the text itself,
// so that remembering a failure allocates nothing.
EFailure& LastFailure()
{
    static EFailure s_failure = EFailure::None;
    return s_failure;
}

bool Remember(bool bDone, EFailure failure)
{
    LastFailure() = bDone ? EFailure::None : failure;
    return bDone;
}

}  // namespace

bool CIAttDataFile::Open(CString strPath)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    if (pMng == nullptr) return Remember(false, EFailure::NoManager);
    return Remember(pMng->Open(strPath), EFailure::Document);
}

bool CIAttDataFile::Save()
{
    CAttDataMng* pMng = CAttDataMng::instance();
    if (pMng == nullptr) return Remember(false, EFailure::NoManager);
    // The manager refuses a save without a file name before the document sees it.
    CTopXML* pTopXML = pMng->GetTopXML();
    const EFailure failure =
        pTopXML != nullptr && pTopXML->GetFileName().IsEmpty() ? EFailure::NoFileName : EFailure::Document;
    return Remember(pMng->Save(), failure);
}

bool CIAttDataFile::SaveAs(CString strPath)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    if (pMng == nullptr) return Remember(false, EFailure::NoManager);
    return Remember(pMng->SaveAs(strPath), EFailure::Document);
}

CString CIAttDataFile::GetLastError()
{
    switch (LastFailure()) {
        case EFailure::None:
            return CString();
        case EFailure::NoManager:
            return CString("no memory for the manager");
        case EFailure::NoFileName:
            return CString("no file name: the project was neither opened from a file nor saved as one");
        case EFailure::Document:
            break;
    }
    CAttDataMng* pMng = CAttDataMng::instance();
    CTopXML* pTopXML = pMng == nullptr ? nullptr : pMng->GetTopXML();
    if (pTopXML == nullptr) return CString("no memory for the document");
    return pTopXML->GetLastError();
}

// The facade has no data to copy.
CIAttDataFile& CIAttDataFile::operator=(const CIAttDataFile&) { return *this; }

}  // namespace KAQV
