#include "project/Session.h"

#include <filesystem>
#include <system_error>

#include "KaQVAttData/KaQVAttData.h"
#include "KaQVSysData/SysData.h"
#include "cli/ToolError.h"
#include "platform/MessageBox.h"
#include "project/Progress.h"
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

std::string DocumentError(const std::string& strPath)
{
    CTopXML* pDoc = CAttDataMng::instance()->GetTopXML();
    return pDoc == nullptr ? std::string() : Describe(pDoc->GetLastError(), strPath);
}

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
    std::error_code ec;
    for (const std::string& strPath : SysdataCandidates()) {
        if (std::filesystem::is_regular_file(std::filesystem::u8path(strPath), ec)) return strPath;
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
    bool bOpened = KAQV::CIAttDataFile::Open(CString(NativePath(args.m_strFile)));
    EndProgress();
    if (bOpened) return;
    std::string strWhy = DocumentError(args.m_strFile);
    // A fault found in the file's text: the file is damaged, and salvage reads what it still holds.
    const bool bDamaged =
        strWhy.find("line ") != std::string::npos && strWhy.find(", column ") != std::string::npos;
    if (bDamaged)
        strWhy += "; kaqv-attdata salvage " + args.m_strFile + " -o OUT recovers what it still holds";
    throw CToolError(ExitCannotOpen, "cannot open " + args.m_strFile + (strWhy.empty() ? "" : ": " + strWhy));
}

void RequireSaveTarget(const CCommandArgs& args)
{
    if (!args.m_strOut.empty() || args.m_bInPlace) return;
    throw CToolError(ExitRefused, args.m_strCommand + " changes " + args.m_strFile +
                                      ": give -o OUT to save a copy or --in-place to change it; "
                                      "nothing was written");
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
