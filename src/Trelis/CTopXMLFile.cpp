// The document's file: an open reads it through the file reader, a save
// writes it through the file writer into a temporary file that replaces it.
#include "Trelis/CTopXML.h"

#include <string>

#include "Trelis/CTreeReader.h"
#include "Trelis/CTreeWriter.h"
#include "Trelis/Failure.h"
#include "platform/AtomicFile.h"
#include "platform/FileBytes.h"

namespace {

// The file, read a window at a time.
class CFileSource final : public Trelis::CByteSource {
public:
    explicit CFileSource(platform::CFileReader& rFile) : m_rFile(rFile) {}
    std::size_t Read(char* p, std::size_t nMax) override { return m_rFile.Read(p, nMax); }
    std::string ReadError() const override { return m_rFile.Error(); }

private:
    platform::CFileReader& m_rFile;
};

// The temporary file of a save, written in the writer's chunks.
class CFileSink final : public Trelis::CByteSink {
public:
    explicit CFileSink(platform::CAtomicFile& rFile) : m_rFile(rFile) {}
    bool Write(const char* p, std::size_t nBytes) override { return m_rFile.Write(p, nBytes); }

private:
    platform::CAtomicFile& m_rFile;
};

// Checks shared by loading and saving.
bool CanUseFile(const CXMLComposite* pTop, const std::string& strPath, std::string& strError)
{
    if (pTop == nullptr) return Trelis::FailWith(strError, "the document has no top node");
    if (strPath.empty()) return Trelis::FailWith(strError, "no file name");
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

}  // namespace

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
    if (!file.Open(strPath, strWhy)) return Trelis::FailWith(strError, Trelis::CannotRead(strPath, strWhy));
    CFileSource source(file);
    return Trelis::LoadTree(*m_pTop, source, file.Size(), strPath, strError);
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
    if (!file.Open(strPath)) return Trelis::FailWith(strError, strPath + ": " + file.GetError());
    CFileSink sink(file);
    std::string strWhy;
    if (!Trelis::SaveTree(*m_pTop, sink, strWhy)) {
        strError = strPath + ": " + (strWhy.empty() ? file.GetError() : strWhy);
        file.Abort();
        return false;
    }
    if (!file.Commit()) return Trelis::FailWith(strError, strPath + ": " + file.GetError());
    return true;
}
