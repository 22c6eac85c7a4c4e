#include "Trelis/CTopXML.h"

#include <memory>
#include <string>

#include "Trelis/CTreeReader.h"
#include "Trelis/DocContext.h"
#include "Trelis/NodePath.h"
#include "Trelis/NodeState.h"
#include "Trelis/TrelisIO.h"
#include "platform/AtomicFile.h"
#include "platform/FileBytes.h"
#include "platform/Mbcs.h"

namespace {

// The file, read a window at a time.
class CFileSource final : public trelis_impl::CByteSource {
public:
    explicit CFileSource(platform::CFileReader& rFile) : m_rFile(rFile) {}
    std::size_t Read(char* p, std::size_t nMax) override { return m_rFile.Read(p, nMax); }

private:
    platform::CFileReader& m_rFile;
};

// A deep copy of any node: composites clone themselves, other nodes copy their data.
CXMLBase* CopyOf(CXMLBase* pSource)
{
    if (CXMLComposite* pComposite = dynamic_cast<CXMLComposite*>(pSource)) return pComposite->Clone();
    CObject* pObject = pSource->CreateNew();
    CXMLBase* pCopy = KindCast<CXMLBase>(pObject);
    if (pCopy == nullptr) {
        delete pObject;
        return nullptr;
    }
    pCopy->CopyData(pSource);
    return pCopy;
}

}  // namespace

CTopXML::CTopXML(CXMLComposite* pTop) : m_pTop(pTop) {}

bool CTopXML::IsPathName(const CString& strName) { return !platform::MbEndsInLeadByte(strName.View()); }

CTopXML::~CTopXML() = default;

CString CTopXML::GetFileName() const { return m_strFileName; }

CString CTopXML::GetLastError() const { return m_strLastError; }

bool CTopXML::InitXMLData(const CString& strPath, bool)
{
    CString strFileName = strPath;  // copied first: after the load nothing may fail
    std::string strError;
    if (!Load(strPath.Str(), strError)) {
        m_strLastError = CString(std::move(strError));
        return false;
    }
    m_strFileName = std::move(strFileName);
    m_strLastError.Empty();
    return true;
}

bool CTopXML::Load(const std::string& strPath, std::string& strError)
{
    if (m_pTop == nullptr) return (strError = "the document has no top node"), false;
    if (strPath.empty()) return (strError = "no file name"), false;
    platform::CFileReader file;
    std::string strWhy;
    if (!file.Open(strPath, strWhy)) return (strError = strPath + ": cannot be read: " + strWhy), false;
    CFileSource source(file);
    return trelis_impl::LoadTree(*m_pTop, source, file.Size(), strPath, strError);
}

bool CTopXML::SaveXMLData(const CString& strPath)
{
    CString strFileName = strPath;  // copied first: after the save nothing may fail
    std::string strError;
    if (!Save(strPath.Str(), strError)) {
        m_strLastError = CString(std::move(strError));
        return false;
    }
    m_strFileName = std::move(strFileName);
    m_strLastError.Empty();
    return true;
}

bool CTopXML::Save(const std::string& strPath, std::string& strError)
{
    if (m_pTop == nullptr) return (strError = "the document has no top node"), false;
    if (strPath.empty()) return (strError = "no file name"), false;
    platform::CAtomicFile file;
    if (!file.Open(strPath)) return (strError = strPath + ": " + file.GetError()), false;
    CXMLWriter writer(&file);
    writer.Declaration();
    trelis_impl::CSaveDoc save(writer, m_pTop);
    CDomNode pNode;
    // The top must have written exactly its one, closed element.
    bool bOk = m_pTop->Serialize(pNode, &save, false, true) && writer.OpenNodes() == 0 && writer.NodesBegun() > 0;
    if (!bOk || !writer.Flush()) {
        if (writer.Failed()) strError = strPath + ": " + file.GetError();
        else strError = strPath + ": " + (save.m_strWhy.empty() ? std::string("the top node could not be written") : save.m_strWhy);
        file.Abort();
        return false;
    }
    if (!file.Commit()) return (strError = strPath + ": " + file.GetError()), false;
    return true;
}

CXMLBase* CTopXML::GetNodeItem(const CString& strPath, bool bByName)
{
    if (m_pTop == nullptr) return nullptr;
    CStringArray arrParts;
    arrParts.Data() = trelis::SplitPath(strPath);
    return m_pTop->GetItemsByDir(arrParts, bByName);
}

CString CTopXML::Copy(const CString& strFrom, const CString& strTo, const CString& strName)
{
    CXMLBase* pSource = GetNodeItem(strFrom, true);
    CXMLComposite* pTarget = dynamic_cast<CXMLComposite*>(GetNodeItem(strTo, true));
    if (pSource == nullptr || pTarget == nullptr) return CString();
    CString strUnique = pTarget->GetUniqueName(strName.IsEmpty() ? pSource->GetNodeName() : strName, false);
    if (!IsPathName(strUnique)) return CString();
    std::unique_ptr<CXMLBase> pCopy(CopyOf(pSource));
    if (pCopy == nullptr) return CString();
    pCopy->SetNodeName(strUnique);
    if (pTarget->IsIndexRepeat(pCopy->GetNodeIndex())) pCopy->SetNodeIndex(pTarget->GetUniqueIndex());
    if (!pTarget->Add(pCopy.get())) return CString();
    static_cast<void>(pCopy.release());  // the target owns it now
    return strUnique;
}

bool CTopXML::Delete(const CString& strPath)
{
    CXMLBase* pNode = GetNodeItem(strPath, true);
    if (pNode == nullptr) return false;
    CXMLComposite* pParent = dynamic_cast<CXMLComposite*>(pNode->GetParent());
    return pParent != nullptr && pParent->Remove(pNode, true);
}

bool CTopXML::ReSetName(const CString& strPath, const CString& strName)
{
    CXMLBase* pNode = GetNodeItem(strPath, true);
    if (pNode == nullptr || !IsPathName(strName)) return false;
    pNode->SetNodeName(strName);
    return true;
}
