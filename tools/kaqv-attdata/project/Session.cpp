#include "project/Session.h"

#include <filesystem>
#include <system_error>

#include "KaQVAttData/KaQVAttData.h"
#include "KaQVSysData/SysData.h"
#include "cli/ToolError.h"
#include "platform/MessageBox.h"
#include "project/FileLock.h"
#include "project/Progress.h"
#include "project/ReadableFile.h"
#include "text/Console.h"
#include "text/Encoding.h"

namespace kaqvtool {
namespace {

// Text of the last message box the library showed during a save.
std::string g_strBoxText;

int CaptureMessageBox(const char* pszText, unsigned int)
{
    g_strBoxText = pszText != nullptr ? pszText : "";
    return IDOK;
}

// strWhy without a leading "strPath: ", which the caller's line already names.
std::string WithoutPathPrefix(std::string strWhy, const std::string& strPath)
{
    std::string strPrefix = strPath + ": ";
    if (strWhy.rfind(strPrefix, 0) == 0) strWhy.erase(0, strPrefix.size());
    return strWhy;
}

// A library text naming the file strPath (UTF-8), for the terminal.
std::string Describe(const CString& strText, const std::string& strPath)
{
    return WithoutPathPrefix(ToUtf8Keeping(strText.View(), NativePath(strPath), strPath), strPath);
}

CString DocumentErrorText()
{
    CTopXML* pDoc = CAttDataMng::instance()->GetTopXML();
    return pDoc == nullptr ? CString() : pDoc->GetLastError();
}

std::string DocumentError(const std::string& strPath) { return Describe(DocumentErrorText(), strPath); }

std::string Utf8Of(const std::filesystem::path& path)
{
    std::u8string strUtf8 = path.lexically_normal().u8string();
    return std::string(strUtf8.begin(), strUtf8.end());
}

}  // namespace

std::vector<std::string> SysdataCandidates()
{
    std::filesystem::path exeDir = ExecutableDir();
    if (exeDir.empty()) return {};
    std::vector<std::string> arrPaths = {Utf8Of(exeDir / ".." / "share" / "kaqv-attdata" / "sysdata.xml"),
                                         Utf8Of(exeDir / "sysdata.xml")};
    // The source tree's only for the executable the build left where it built it.
    std::error_code ec;
    if (std::filesystem::equivalent(exeDir, std::filesystem::path(KAQV_TOOL_BUILD_DIR), ec)) {
        arrPaths.push_back(KAQV_TOOL_SOURCE_SYSDATA);
    }
    return arrPaths;
}

std::string DefaultSysdataPath()
{
    for (const std::string& strPath : SysdataCandidates()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::u8path(strPath), ec)) return strPath;
        // A candidate that cannot be looked at (a read error, a link loop, no permission) is not
        // "not there": its load says what is wrong with it.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            return strPath;
    }
    return {};
}

void LoadDefinitions(const CCommandArgs& args)
{
    std::string strPath = args.m_strSysdata.empty() ? DefaultSysdataPath() : args.m_strSysdata;
    if (strPath.empty()) {
        std::string strLooked;
        for (const std::string& str : SysdataCandidates()) strLooked += (strLooked.empty() ? "" : ", ") + str;
        throw CToolError(ExitCannotOpen,
                         "no definitions file found (looked for " + strLooked + "); give --sysdata FILE");
    }
    if (KAQV::CISysdata::LoadDefinitions(CString(NativePath(strPath)))) return;
    std::string strWhy = Describe(KAQV::CISysdata::GetLastError(), strPath);
    throw CToolError(ExitCannotOpen,
                     "cannot read the definitions " + strPath + (strWhy.empty() ? "" : ": " + strWhy));
}

void OpenProject(const CCommandArgs& args)
{
    // "-": standard input, for the reading commands (the changes write a file beside FILE).
    const bool bStdin = args.m_strFile == "-" && !args.m_bInPlace && args.m_strOut.empty();
    // A pipe (<(...)) is read from a copy as standard input is.
    const CReadableFile file(args.m_strFile, bStdin);
    const std::string& strNative = file.Native();
    bool bOpened = KAQV::CIAttDataFile::Open(CString(strNative));
    EndProgress();
    if (bOpened) return;
    std::string strShown = bStdin ? "standard input" : args.m_strFile;
    std::string strWhy = file.IsCopy() ? WithoutPathPrefix(ToUtf8(DocumentErrorText().View()), strNative)
                                       : DocumentError(args.m_strFile);
    // A fault found in the file's text: the file is damaged, and salvage reads what it still holds
    // (a copy is gone by then: nothing to point salvage at).
    const bool bDamaged = !file.IsCopy() && strWhy.find("line ") != std::string::npos &&
                          strWhy.find(", column ") != std::string::npos;
    if (bDamaged)
        strWhy += "; kaqv-attdata salvage " + args.m_strFile + " -o OUT recovers what it still holds";
    throw CToolError(ExitCannotOpen, "cannot open " + strShown + (strWhy.empty() ? "" : ": " + strWhy));
}

void RequireSaveTarget(const CCommandArgs& args)
{
    if (!args.m_strOut.empty() || args.m_bInPlace) return;
    throw CToolError(ExitRefused, args.m_strCommand + " changes " + args.m_strFile +
                                      ": give -o OUT to save a copy or --in-place to change it; "
                                      "nothing was written");
}

void LockForEditing(const CCommandArgs& args, const std::string& strFile)
{
    LockForEdit(NativePath(strFile), CLockOptions{strFile, args.m_dWaitSeconds, args.m_bNoLock});
}

void LockSaveTarget(const CCommandArgs& args)
{
    // A project is saved into a file only. A pipe as FILE is read through a copy: an edit in place
    // would go into the copy and be lost.
    const std::string& strTarget = args.m_bInPlace ? args.m_strFile : args.m_strOut;
    if (IsStreamFile(strTarget))
        throw CToolError(ExitRefused, strTarget +
                                          " is no regular file (a pipe?): a project cannot be saved into it" +
                                          (args.m_bInPlace ? "; give -o OUT" : "") + ". Nothing was written");
    LockForEditing(args, strTarget);
}

bool NamesSameFile(const std::string& strA, const std::string& strB)
{
    if (strA.empty() || strB.empty()) return false;
#if defined(_WIN32)
    auto Path = [](const std::string& str) { return std::filesystem::u8path(str); };
#else
    auto Path = [](const std::string& str) { return std::filesystem::path(NativePath(str)); };
#endif
    std::error_code ec;
    return std::filesystem::equivalent(Path(strA), Path(strB), ec) && !ec;
}

std::string SaveProject(const CCommandArgs& args)
{
    g_strBoxText.clear();
    PFN_MESSAGEBOX_HANDLER pfnOld = SetMessageBoxHandler(&CaptureMessageBox);
    bool bSaved = args.m_bInPlace ? KAQV::CIAttDataFile::Save()
                                  : KAQV::CIAttDataFile::SaveAs(CString(NativePath(args.m_strOut)));
    SetMessageBoxHandler(pfnOld);
    EndProgress();
    std::string strTarget = args.m_bInPlace ? args.m_strFile : args.m_strOut;
    if (bSaved) return strTarget;
    std::string strLine = g_strBoxText.empty()
                              ? "cannot save " + strTarget
                              : ToUtf8Keeping(g_strBoxText, NativePath(strTarget), strTarget);
    std::string strWhy = DocumentError(strTarget);
    throw CToolError(ExitCannotSave, strLine + (strWhy.empty() ? "" : " (" + strWhy + ")"));
}

}  // namespace kaqvtool
