/*
 * Starts the tool in a child process and collects its exit status and output. Most entry points
 * fill a CRunSetting and hand it to RunToFiles, which forks, redirects the child's streams to
 * files, applies limits and signal actions, and lets ExecTool set the environment and replace the
 * process. The parent waits first and reads the files afterwards, so a full pipe cannot block the
 * two. A terminal run instead reads its pseudo-terminal while the child is running. Setup failures
 * in the child show up as exit status 125, 126 or 127.
 */
#include "ToolRun.h"

// The Windows form of running the tool is in ToolRunWin32.cpp.
#if !defined(_WIN32)
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "common/TestUtil.h"

namespace kaqvtest {
#if !defined(_WIN32)
namespace {

// Called in the forked child, so the environment changes do not reach the test process. It does
// not return: either the tool takes over or the child exits.
[[noreturn]] void ExecTool(const std::vector<std::string>& arrArgs, const CEnvChanges& arrEnv,
                           const char* pszExe = KAQV_TOOL_PATH)
{
    unsetenv("NO_COLOR");
    for (const std::string& strChange : arrEnv) {
        // The first equals sign splits the change, so a value may contain more of them: A=b=c sets
        // A to b=c.
        size_t nEq = strChange.find('=');
        if (nEq == std::string::npos) {
            unsetenv(strChange.c_str());
        } else {
            setenv(strChange.substr(0, nEq).c_str(), strChange.substr(nEq + 1).c_str(), 1);
        }
    }
    // The pointers borrow from arrArgs, which lives until execv replaces the process; execv needs
    // the null pointer at the end.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(pszExe));
    for (const std::string& str : arrArgs) argv.push_back(const_cast<char*>(str.c_str()));
    argv.push_back(nullptr);
    execv(pszExe, argv.data());
    // Reached when execv failed. _exit skips the exit handlers and the unflushed stdio buffers the
    // child inherited from the test.
    _exit(127);
}

// Folds both ways of ending into one number: exit status 4 gives 4, death by SIGKILL (9) gives 128
// + 9 = 137.
int WaitFor(pid_t pid)
{
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) < 0) throw std::runtime_error("waitpid failed");
    if (WIFEXITED(nStatus)) return WEXITSTATUS(nStatus);
    return 128 + (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
}

// Lowers the soft limit in the child; 0 leaves it alone. The value is held to the hard limit,
// because setrlimit refuses a soft limit above it.
void Limit(int nResource, size_t nBytes)
{
    rlimit limit{};
    if (nBytes == 0 || getrlimit(nResource, &limit) != 0) return;
    limit.rlim_cur = std::min(static_cast<rlim_t>(nBytes), limit.rlim_max);
    if (setrlimit(nResource, &limit) != 0) _exit(125);
}

// How a child runs besides its arguments; 0 and empty keep what the test has.
struct CRunSetting {
    CEnvChanges m_arrEnv;
    size_t m_nStackBytes = 0;
    size_t m_nMemoryBytes = 0;
    std::string m_strStdout;  // instead of the captured file
    std::string m_strStdin;
    std::string m_strExe;  // another copy of the tool
    size_t m_nFileBytes = kOutputLimit;
    bool m_bNoProcesses = false;
    bool m_bSetSignals = false;  // SIGINT, SIGTERM and SIGHUP as m_nIgnored says
    int m_nIgnored = 0;
};

// Whatever the test itself inherited (a script's background job ignores SIGINT).
void SetSignals(int nIgnored)
{
    // Ignored and default actions both survive exec, so the tool starts with what is set here.
    // With nIgnored 0 no signal matches and all three get the default.
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(nSignal, nSignal == nIgnored ? SIG_IGN : SIG_DFL);
}

// No process beyond the child itself; root ignores the limit, "nobody" does not.
void ForbidProcesses()
{
    // The group goes first: once the user is no longer root, changing the group would be refused.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    rlimit limit{0, 0};
    if (setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(125);
}

CToolRun RunToFiles(const std::vector<std::string>& arrArgs, const CRunSetting& setting)
{
    CTempDir dir;
    std::string strOut = setting.m_strStdout.empty() ? dir.File("stdout") : setting.m_strStdout;
    std::string strErr = dir.File("stderr");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int fdOut = open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int fdErr = open(strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fdOut < 0 || fdErr < 0) _exit(126);
        dup2(fdOut, STDOUT_FILENO);
        dup2(fdErr, STDERR_FILENO);
        if (!setting.m_strStdin.empty()) {
            int fdIn = open(setting.m_strStdin.c_str(), O_RDONLY);
            if (fdIn < 0) _exit(126);
            dup2(fdIn, STDIN_FILENO);
        }
        Limit(RLIMIT_STACK, setting.m_nStackBytes);
        Limit(RLIMIT_AS, setting.m_nMemoryBytes);
        Limit(RLIMIT_FSIZE, setting.m_nFileBytes);
        // Must follow the opening of the files above, which the child may no longer be able to
        // open after giving up root.
        if (setting.m_bNoProcesses) ForbidProcesses();
        if (setting.m_bSetSignals) SetSignals(setting.m_nIgnored);
        ExecTool(arrArgs, setting.m_arrEnv,
                 setting.m_strExe.empty() ? KAQV_TOOL_PATH : setting.m_strExe.c_str());
    }
    CToolRun run;
    run.m_nExit = WaitFor(pid);
    // Output sent to a path of the caller's choice is not read back, as it may be a device such as
    // /dev/full; m_strOut then stays empty.
    run.m_strOut = setting.m_strStdout.empty() ? ReadFile(strOut) : std::string();
    run.m_strErr = ReadFile(strErr);
    return run;
}

}  // namespace

CToolRun RunTool(const std::vector<std::string>& arrArgs, const CEnvChanges& arrEnv)
{
    CRunSetting setting;
    setting.m_arrEnv = arrEnv;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolWithStack(const std::vector<std::string>& arrArgs, size_t nStackBytes)
{
    CRunSetting setting;
    setting.m_nStackBytes = nStackBytes;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolWithOutput(const std::vector<std::string>& arrArgs, const std::string& strStdout)
{
    CRunSetting setting;
    setting.m_strStdout = strStdout;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolWithMemory(const std::vector<std::string>& arrArgs, size_t nBytes)
{
    CRunSetting setting;
    setting.m_nMemoryBytes = nBytes;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolAt(const std::string& strExe, const std::vector<std::string>& arrArgs)
{
    CRunSetting setting;
    setting.m_strExe = strExe;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolWithInput(const std::vector<std::string>& arrArgs, const std::string& strStdin)
{
    CRunSetting setting;
    setting.m_strStdin = strStdin;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolWithFileSizeLimit(const std::vector<std::string>& arrArgs, size_t nBytes)
{
    CRunSetting setting;
    setting.m_nFileBytes = nBytes;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolWithSignals(const std::vector<std::string>& arrArgs, const CEnvChanges& arrEnv, int nIgnored,
                            const std::string& strStdin)
{
    CRunSetting setting;
    setting.m_arrEnv = arrEnv;
    setting.m_strStdin = strStdin;
    setting.m_bSetSignals = true;
    setting.m_nIgnored = nIgnored;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolWithoutProcesses(const std::vector<std::string>& arrArgs)
{
    CRunSetting setting;
    setting.m_bNoProcesses = true;
    return RunToFiles(arrArgs, setting);
}

CToolRun RunToolOnTerminal(const std::vector<std::string>& arrArgs, const CEnvChanges& arrEnv)
{
    int fdMaster = -1;
    pid_t pid = forkpty(&fdMaster, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        Limit(RLIMIT_FSIZE, kOutputLimit);
        ExecTool(arrArgs, arrEnv);
    }
    CToolRun run;
    char buf[4096];
    while (true) {
        ssize_t n = read(fdMaster, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the child has closed the terminal
        run.m_strOut.append(buf, static_cast<size_t>(n));
        // The file size limit does not count what goes to a terminal, so the cap is enforced here,
        // and the killed child yields 137.
        if (run.m_strOut.size() > kOutputLimit) {
            kill(pid, SIGKILL);
            break;
        }
    }
    // Closed before the wait, so that a child still writing gets an error or a hangup instead of
    // blocking on a terminal nobody reads.
    close(fdMaster);
    run.m_nExit = WaitFor(pid);
    return run;
}

#endif  // !_WIN32

std::string ExampleProject() { return SourcePath("examples/project.xml"); }
std::string ExampleSysdata() { return SourcePath("examples/sysdata.xml"); }

}  // namespace kaqvtest
