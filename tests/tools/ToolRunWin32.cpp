// Windows form of running the tool: CreateProcessW with standard output and
// error in files, the arguments (UTF-8) widened and quoted as the C run time
// splits them again. There is no pseudo-terminal to run it on.
#if defined(_WIN32)
#include "ToolRun.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

#include "common/TestUtil.h"

namespace kaqvtest {
namespace {

// The first call only measures and the second converts. The length is passed explicitly, so no
// terminating null is counted in nChars.
std::wstring Widen(const std::string& strUtf8)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (strUtf8.empty()) return {};
    int nChars =
        ::MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), static_cast<int>(strUtf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(nChars), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), static_cast<int>(strUtf8.size()), wide.data(), nChars);
    return wide;
}

// One argument as CommandLineToArgvW and the C run time read it back.
std::wstring Quoted(const std::wstring& arg)
{
    // Without a quote or white space, backslashes are read back literally and the argument can go
    // as it is. An empty argument must still become "" or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    // Length of the run of backslashes not yet written; how many to write depends on the character
    // after the run. Two backslashes before a quote become five and then the quote, while two
    // before a letter stay two.
    size_t nBackslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++nBackslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == L'"' ? nBackslashes * 2 + 1 : nBackslashes, L'\\');
        nBackslashes = 0;
        out += c;
    }
    out.append(nBackslashes * 2, L'\\');
    return out + L"\"";
}

// The TRUE in the security attributes makes the handle inheritable; without it the child could not
// use the handle as its standard output or error.
HANDLE OpenForChild(const std::string& strPath)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE h = ::CreateFileA(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + strPath);
    return h;
}

// Sets the environment changes in this process for the child to inherit, and
// puts the old values back afterwards.
class CEnvironment {
public:
    explicit CEnvironment(const CEnvChanges& arrEnv)
    {
        // Goes through Change like the other entries, so the old value is recorded and comes back
        // too.
        Change(L"NO_COLOR", nullptr);
        for (const std::string& strChange : arrEnv) {
            size_t nEq = strChange.find('=');
            std::wstring name = Widen(strChange.substr(0, nEq));
            std::wstring value = nEq == std::string::npos ? std::wstring() : Widen(strChange.substr(nEq + 1));
            Change(name, nEq == std::string::npos ? nullptr : value.c_str());
        }
    }
    ~CEnvironment()
    {
        // Newest first, because a name can be recorded twice. With NO_COLOR=1 in arrEnv, the
        // second record holds the state after the removal, and the first, put back last, holds the
        // original.
        for (auto it = m_arrOld.rbegin(); it != m_arrOld.rend(); ++it)
            ::SetEnvironmentVariableW(it->first.c_str(),
                                      it->second.bSet ? it->second.value.c_str() : nullptr);
    }
    // A copy would put the old values back a second time from its own destructor.
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

private:
    struct COld {
        bool bSet;
        std::wstring value;
    };
    // Records the old value before setting the new one; a null pszValue removes the variable. The
    // buffer has room for the longest value Windows allows, 32767 characters and the null.
    void Change(const std::wstring& name, const wchar_t* pszValue)
    {
        wchar_t buf[32768];
        DWORD n = ::GetEnvironmentVariableW(name.c_str(), buf, sizeof buf / sizeof buf[0]);
        m_arrOld.push_back({name, COld{n > 0, n > 0 ? std::wstring(buf, n) : std::wstring()}});
        ::SetEnvironmentVariableW(name.c_str(), pszValue);
    }
    std::vector<std::pair<std::wstring, COld>> m_arrOld;
};

}  // namespace

CToolRun RunTool(const std::vector<std::string>& arrArgs, const CEnvChanges& arrEnv)
{
    CTempDir dir;
    std::string strOut = dir.File("stdout");
    std::string strErr = dir.File("stderr");
    // CreateProcessW gets no separate application name, so it takes the executable from the first
    // word here; quoting keeps a path with spaces in one piece.
    std::wstring commandLine = Quoted(Widen(KAQV_TOOL_PATH));
    for (const std::string& strArg : arrArgs) commandLine += L" " + Quoted(Widen(strArg));

    CToolRun run;
    {
        // The changes apply to the whole test process, so this block bounds them: they are undone
        // when it ends, also when a throw leaves it.
        CEnvironment environment(arrEnv);
        HANDLE hOut = OpenForChild(strOut);
        HANDLE hErr = OpenForChild(strErr);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = hOut;
        si.hStdError = hErr;
        PROCESS_INFORMATION pi{};
        // CreateProcessW may write into the command line, hence the mutable data(). The TRUE lets
        // the child inherit the two file handles. The parent's own handles are closed before the
        // result is looked at, so a failed start does not leave them open.
        BOOL bStarted = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                         nullptr, &si, &pi);
        ::CloseHandle(hOut);
        ::CloseHandle(hErr);
        if (!bStarted) throw std::runtime_error("cannot start " + std::string(KAQV_TOOL_PATH));
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD nExit = 0;
        ::GetExitCodeProcess(pi.hProcess, &nExit);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        // A child ended by an unhandled exception has the exception code as its status, which
        // turns negative here.
        run.m_nExit = static_cast<int>(nExit);
    }
    run.m_strOut = ReadFile(strOut);
    run.m_strErr = ReadFile(strErr);
    return run;
}

CToolRun RunToolWithStack(const std::vector<std::string>& arrArgs, size_t) { return RunTool(arrArgs); }
// The tests that need these are POSIX only.
CToolRun RunToolWithOutput(const std::vector<std::string>& arrArgs, const std::string&)
{
    return RunTool(arrArgs);
}
CToolRun RunToolWithMemory(const std::vector<std::string>& arrArgs, size_t) { return RunTool(arrArgs); }
CToolRun RunToolWithInput(const std::vector<std::string>& arrArgs, const std::string&)
{
    return RunTool(arrArgs);
}
CToolRun RunToolAt(const std::string&, const std::vector<std::string>& arrArgs) { return RunTool(arrArgs); }

// Throws instead of falling back to RunTool, whose output goes to files and not to a terminal.
CToolRun RunToolOnTerminal(const std::vector<std::string>&, const CEnvChanges&)
{
    throw std::runtime_error("no pseudo-terminal on Windows: the test should have been skipped");
}

}  // namespace kaqvtest
#endif  // _WIN32
