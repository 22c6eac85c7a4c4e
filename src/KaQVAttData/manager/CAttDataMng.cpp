#include "KaQVAttData/manager/CAttDataMng.h"

#include <new>

#include "KaQVAttData/manager/FullPath.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/CAttDataNode.h"
#include "KaQVAttData/model/Texts.h"
#include "platform/FileStatus.h"
#include "platform/MessageBox.h"

CAttDataMng* CAttDataMng::_instObj = nullptr;

CAttDataMng::CAttDataMng() = default;

// The document refers to the root, so it goes first; the root (a member) and
// with it the whole tree go afterwards.
CAttDataMng::~CAttDataMng()
{
    delete m_pTopXML;
    m_pTopXML = nullptr;
}

CAttDataMng* CAttDataMng::instance()
{
    if (_instObj == nullptr) {
        _instObj = new (std::nothrow) CAttDataMng;
    }
    return _instObj;
}

void CAttDataMng::DeleteInst()
{
    if (_instObj == nullptr) return;
    delete _instObj;
    _instObj = nullptr;
}

CTopXML* CAttDataMng::GetTopXML()
{
    // Left null when no memory is obtained, so the next call tries again.
    if (m_pTopXML == nullptr) {
        m_pTopXML = new (std::nothrow) CTopXML(&m_Build);
    }
    return m_pTopXML;
}

CAttDataRoot* CAttDataMng::GetBuild() { return &m_Build; }

bool CAttDataMng::Open(CString strPath)
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return false;
    // The root hands a file's header to the common parameters even when the
    // rest of the file then fails to read. The tree stays the loaded project's,
    // so its header must too, or the next save would write the refused file's
    // header (or empty texts) into that project.
    const ISglComPar header = *ISglComPar::Instance();
    if (pTopXML->InitXMLData(strPath, false)) return true;
    *ISglComPar::Instance() = header;
    return false;
}

namespace {

void ShowSaveFailed(const CString& strPath)
{
    CString strMessage;
    strMessage.Format(KAQV::Texts::kSaveFailedFormat, strPath.GetString());
    AfxMessageBox(strMessage, MB_OK);
}

// A read-only (or hidden, system) flag would make the overwrite fail; the times
// are written back as they were. Nothing is applied when the status cannot be
// read, so a failed query never stamps made-up times on the file.
void ClearFileAttributes(const CString& strPath)
{
    CFileStatus status;
    if (!CFile::GetStatus(strPath, status)) return;
    status.m_attribute = CFile::normal;
    CFile::SetStatus(strPath, status);
}

}  // namespace

bool CAttDataMng::Save()
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return false;
    const CString strFileName = pTopXML->GetFileName();
    if (strFileName.IsEmpty()) return false;
    ClearFileAttributes(strFileName);
    if (pTopXML->SaveXMLData(strFileName)) return true;
    ShowSaveFailed(strFileName);
    return false;
}

bool CAttDataMng::SaveAs(CString strPath)
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return false;
    if (pTopXML->SaveXMLData(strPath)) return true;
    ShowSaveFailed(strPath);
    return false;
}

// Not cached: every call walks the root's children again, the first data node
// in child order winning.
CAttDataNode* CAttDataMng::GetDataNode()
{
    CXMLIterator* pIter = m_Build.CreateIterator();
    if (pIter == nullptr) return nullptr;
    CAttDataNode* pData = nullptr;
    for (pIter->First(); !pIter->IsDone(); pIter->Next()) {
        pData = KindCast<CAttDataNode>(pIter->CurrentItem());
        if (pData != nullptr) break;
    }
    m_Build.DeleteIterator(pIter);
    return pData;
}

namespace {

// The first component item among pParent's direct children whose node name is
// strName byte for byte, or null. Nodes of other classes are passed over even
// when their name matches. The name index answers the first child of that
// name; only when that child is no item are the children walked one by one.
KAQV::CAttDataItem* FindItemChild(CXMLComposite& parent, const CString& strName)
{
    if (KAQV::CAttDataItem* pFirst = KindCast<KAQV::CAttDataItem>(parent.FindChildByName(strName))) {
        return pFirst;
    }
    CXMLIterator* pIter = parent.CreateIterator();
    if (pIter == nullptr) return nullptr;
    KAQV::CAttDataItem* pItem = nullptr;
    for (pIter->First(); !pIter->IsDone(); pIter->Next()) {
        KAQV::CAttDataItem* pCandidate = KindCast<KAQV::CAttDataItem>(pIter->CurrentItem());
        if (pCandidate != nullptr && pCandidate->GetNodeName() == strName) {
            pItem = pCandidate;
            break;
        }
    }
    parent.DeleteIterator(pIter);
    return pItem;
}

}  // namespace

KAQV::CAttDataItem* CAttDataMng::GetDataItem(CString strPath)
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return nullptr;
    CAttDataNode* pData = GetDataNode();
    if (pData == nullptr) return nullptr;
    strPath = KAQV::Paths::MakeFullPath(*pData, strPath);
    // By characters: a 0x5C that ends a double-byte character is no separator.
    const int nSeparator = strPath.ReverseFind('\\');
    if (nSeparator < 0) return nullptr;
    const CString strParentPath = strPath.Left(nSeparator);
    const CString strName = strPath.Mid(nSeparator + 1);
    if (strParentPath.IsEmpty() || strName.IsEmpty()) return nullptr;
    CXMLComposite* pParent = KindCast<CXMLComposite>(pTopXML->GetNodeItem(strParentPath, true));
    if (pParent == nullptr) return nullptr;
    return FindItemChild(*pParent, strName);
}

CXMLBase* CAttDataMng::GetAttItem(CString strPath)
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return nullptr;
    CAttDataNode* pData = GetDataNode();
    if (pData == nullptr) return nullptr;
    return pTopXML->GetNodeItem(KAQV::Paths::MakeFullPath(*pData, strPath), true);
}
