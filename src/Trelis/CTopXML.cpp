#include "Trelis/CTopXML.h"

#include <memory>
#include <string>

#include "Trelis/CTreeReader.h"
#include "Trelis/DocContext.h"
#include "Trelis/Failure.h"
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
    std::string ReadError() const override { return m_rFile.Error(); }

private:
    platform::CFileReader& m_rFile;
};

// A deep copy of any node: composites clone themselves, other nodes copy their data.
CXMLBase* CopyOf(CXMLBase* pSource)
{
    if (CXMLComposite* pComposite = KindCast<CXMLComposite>(pSource)) return pComposite->Clone();
    CObject* pObject = pSource->CreateNew();
    CXMLBase* pCopy = KindCast<CXMLBase>(pObject);
    if (pCopy == nullptr) {
        delete pObject;
        return nullptr;
    }
    pCopy->CopyData(pSource);
    return pCopy;
}

// Checks shared by loading and saving.
bool CanUseFile(const CXMLComposite* pTop, const std::string& strPath, std::string& strError)
{
    if (pTop == nullptr) return trelis_impl::FailWith(strError, "the document has no top node");
    if (strPath.empty()) return trelis_impl::FailWith(strError, "no file name");
    return true;
}

// Runs step (a load or a save of strPath) and keeps its outcome: the file
// name after a success, the description after a failure.
template <class Step>
bool RunFileStep(CString& rFileName, CString& rLastError, const CString& strPath, Step step)
{
    CString strFileName = strPath;  // copied first: after the step nothing may fail
    std::string strError;
    if (!step(strPath.Str(), strError)) {
        rLastError = CString(std::move(strError));
        return false;
    }
    rFileName = std::move(strFileName);
    rLastError.Empty();
    return true;
}

// The declaration and the top's one element, written and flushed into file;
// false with what went wrong in strWhy.
bool WriteTree(CXMLComposite& rTop, platform::CAtomicFile& file, std::string& strWhy)
{
    CXMLWriter writer(&file);
    writer.Declaration();
    trelis_impl::CSaveDoc save(writer, &rTop);
    CDomNode pNode;
    // The top must have written exactly its one, closed element.
    bool bOk =
        rTop.Serialize(pNode, &save, false, true) && writer.OpenNodes() == 0 && writer.NodesBegun() > 0;
    if (bOk && writer.Flush()) return true;
    if (writer.Failed())
        strWhy = file.GetError();
    else
        strWhy = save.m_strWhy.empty() ? std::string("the top node could not be written") : save.m_strWhy;
    return false;
}

}  // namespace

CTopXML::CTopXML(CXMLComposite* pTop) : m_pTop(pTop) {}

bool CTopXML::IsPathName(const CString& strName) { return !platform::MbEndsInLeadByte(strName.View()); }

CTopXML::~CTopXML() = default;

CString CTopXML::GetFileName() const { return m_strFileName; }

CString CTopXML::GetLastError() const { return m_strLastError; }

bool CTopXML::InitXMLData(const CString& strPath, bool)
{
    return RunFileStep(
        m_strFileName, m_strLastError, strPath,
        [this](const std::string& strFile, std::string& strError) { return Load(strFile, strError); });
}

bool CTopXML::Load(const std::string& strPath, std::string& strError)
{
    if (!CanUseFile(m_pTop, strPath, strError)) return false;
    platform::CFileReader file;
    std::string strWhy;
    if (!file.Open(strPath, strWhy))
        return trelis_impl::FailWith(strError, trelis_impl::CannotRead(strPath, strWhy));
    CFileSource source(file);
    return trelis_impl::LoadTree(*m_pTop, source, file.Size(), strPath, strError);
}

bool CTopXML::SaveXMLData(const CString& strPath)
{
    return RunFileStep(
        m_strFileName, m_strLastError, strPath,
        [this](const std::string& strFile, std::string& strError) { return Save(strFile, strError); });
}

bool CTopXML::Save(const std::string& strPath, std::string& strError)
{
    if (!CanUseFile(m_pTop, strPath, strError)) return false;
    platform::CAtomicFile file;
    if (!file.Open(strPath)) return trelis_impl::FailWith(strError, strPath + ": " + file.GetError());
    std::string strWhy;
    if (!WriteTree(*m_pTop, file, strWhy)) {
        strError = strPath + ": " + strWhy;
        file.Abort();
        return false;
    }
    if (!file.Commit()) return trelis_impl::FailWith(strError, strPath + ": " + file.GetError());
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
    CXMLComposite* pTarget = KindCast<CXMLComposite>(GetNodeItem(strTo, true));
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
    CXMLComposite* pParent = KindCast<CXMLComposite>(pNode->GetParent());
    return pParent != nullptr && pParent->Remove(pNode, true);
}

bool CTopXML::ReSetName(const CString& strPath, const CString& strName)
{
    CXMLBase* pNode = GetNodeItem(strPath, true);
    if (pNode == nullptr || !IsPathName(strName)) return false;
    pNode->SetNodeName(strName);
    return true;
}
