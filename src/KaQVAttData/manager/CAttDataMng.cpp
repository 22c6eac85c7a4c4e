#include "KaQVAttData/manager/CAttDataMng.h"

#include <new>
#include <utility>

#include "KaQVAttData/manager/FullPath.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/CAttDataNode.h"
#include "KaQVAttData/model/Texts.h"
#include "platform/FileStatus.h"
#include "platform/MessageBox.h"
#include "platform/ScopeUndo.h"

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
    // header (or empty texts) into that project; also when no memory is left.
    ISglComPar header = *ISglComPar::Instance();
    platform::CScopeUndo undo([&header] { *ISglComPar::Instance() = std::move(header); });
    if (!pTopXML->InitXMLData(strPath, false)) return false;
    undo.Keep();
    return true;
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

// The document's save of strPath. The header step changes the root's own
// texts and the version in the common parameters; when the save does not
// complete (a failure or no memory) both are put back as they were.
bool SaveWhole(CTopXML& doc, CAttDataRoot& root, const CString& strPath)
{
    ISglComPar header = *ISglComPar::Instance();
    CAttDataRoot kept;
    kept.CopyData(&root);
    platform::CScopeUndo undo([&] {
        root.SwapData(kept);
        *ISglComPar::Instance() = std::move(header);
    });
    if (!doc.SaveXMLData(strPath)) return false;
    undo.Keep();
    return true;
}

}  // namespace

bool CAttDataMng::Save()
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return false;
    const CString strFileName = pTopXML->GetFileName();
    if (strFileName.IsEmpty()) return false;
    ClearFileAttributes(strFileName);
    if (SaveWhole(*pTopXML, m_Build, strFileName)) return true;
    ShowSaveFailed(strFileName);
    return false;
}

bool CAttDataMng::SaveAs(CString strPath)
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return false;
    if (SaveWhole(*pTopXML, m_Build, strPath)) return true;
    ShowSaveFailed(strPath);
    return false;
}

// Not cached: every call walks the root's children again, the first data node
// in child order winning.
CAttDataNode* CAttDataMng::GetDataNode()
{
    for (int i = 0; i < m_Build.GetChildCount(); ++i) {
        if (CAttDataNode* pData = KindCast<CAttDataNode>(m_Build.GetChildAt(i))) return pData;
    }
    return nullptr;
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
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        KAQV::CAttDataItem* pCandidate = KindCast<KAQV::CAttDataItem>(parent.GetChildAt(i));
        if (pCandidate != nullptr && pCandidate->NodeName() == strName) return pCandidate;
    }
    return nullptr;
}

}  // namespace

KAQV::CAttDataItem* CAttDataMng::GetDataItem(CString strPath)
{
    KAQV::Paths::CResolver resolver;
    if (!resolver.Open(this)) return nullptr;
    // By characters: a 0x5C that ends a double-byte character is no separator.
    CString strParentPath;
    CString strName;
    if (!Trelis::SplitLast(resolver.FullPath(strPath), strParentPath, strName)) return nullptr;
    if (strParentPath.IsEmpty() || strName.IsEmpty()) return nullptr;
    CXMLComposite* pParent = KindCast<CXMLComposite>(resolver.FindFull(strParentPath));
    if (pParent == nullptr) return nullptr;
    return FindItemChild(*pParent, strName);
}

CXMLBase* CAttDataMng::GetAttItem(CString strPath)
{
    KAQV::Paths::CResolver resolver;
    return resolver.Open(this) ? resolver.Find(strPath) : nullptr;
}
