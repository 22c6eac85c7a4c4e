#include "KaQVAttData/manager/CAttDataMng.h"

#include <memory>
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

// A document manager's project header, kept while the common parameters hold
// the process-wide document's.
struct CAttDataMng::COwnHeader {
    explicit COwnHeader(const ISglComPar& header) : m_header(header) {}
    ISglComPar m_header;
};

CAttDataMng::CAttDataMng() = default;

// The document refers to the root, so it goes first; the root (a member) and
// with it the whole tree go afterwards.
CAttDataMng::~CAttDataMng()
{
    delete m_pTopXML;
    m_pTopXML = nullptr;
    delete m_pOwnHeader;
    m_pOwnHeader = nullptr;
}

CAttDataMng* CAttDataMng::CreateForDocument()
{
    std::unique_ptr<CAttDataMng> pMng(new (std::nothrow) CAttDataMng);
    if (pMng == nullptr) return nullptr;
    try {
        pMng->m_pOwnHeader = new COwnHeader(*ISglComPar::Instance());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return pMng.release();
}

ISglComPar CAttDataMng::GetHeader() const
{
    return m_pOwnHeader != nullptr ? m_pOwnHeader->m_header : *ISglComPar::Instance();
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
    if (m_pOwnHeader == nullptr) {
        undo.Keep();
        return true;
    }
    // The file's header is this document's; the common parameters get theirs back.
    ISglComPar read = *ISglComPar::Instance();
    m_pOwnHeader->m_header = std::move(read);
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
// read, so a failed query never stamps made-up times on the file. A save that
// then fails puts the flags back (Restore), so the file stays as it was.
class CClearedAttributes {
public:
    explicit CClearedAttributes(const CString& strPath) : m_strPath(strPath)
    {
        if (!CFile::GetStatus(strPath, m_old)) return;
        CFileStatus cleared = m_old;
        cleared.m_attribute = CFile::normal;
        const bool bSet = CFile::SetStatus(strPath, cleared);
        m_bCleared = bSet && m_old.m_attribute != CFile::normal;
    }
    void Restore()
    {
        if (m_bCleared) CFile::SetStatus(m_strPath, m_old);
    }

private:
    CString m_strPath;
    CFileStatus m_old;
    bool m_bCleared = false;
};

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

bool CAttDataMng::SaveTo(const CString& strPath)
{
    if (m_pOwnHeader == nullptr) return SaveWhole(*m_pTopXML, m_Build, strPath);
    // The save writes the common parameters: this document's stand in for the
    // process-wide document's until it ends, however it ends.
    ISglComPar processWide = *ISglComPar::Instance();
    platform::CScopeUndo undo([&processWide] { *ISglComPar::Instance() = std::move(processWide); });
    *ISglComPar::Instance() = m_pOwnHeader->m_header;
    if (!SaveWhole(*m_pTopXML, m_Build, strPath)) return false;
    ISglComPar written = *ISglComPar::Instance();
    m_pOwnHeader->m_header = std::move(written);
    return true;
}

bool CAttDataMng::Save()
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return false;
    const CString strFileName = pTopXML->GetFileName();
    if (strFileName.IsEmpty()) return false;
    CClearedAttributes attributes(strFileName);
    if (SaveTo(strFileName)) return true;
    attributes.Restore();
    ShowSaveFailed(strFileName);
    return false;
}

bool CAttDataMng::SaveAs(CString strPath)
{
    CTopXML* pTopXML = GetTopXML();
    if (pTopXML == nullptr) return false;
    if (SaveTo(strPath)) return true;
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
