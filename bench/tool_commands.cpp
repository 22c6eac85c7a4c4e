// The command-line tool on the generated projects, each run a whole process as
// a user starts it: validate (one open and one walk, the measure the others are
// held against), find, export, diff and view (the page) on the largest project, and a batch of
// 1,000 edits (one open, one save) on the 50 MB one.
//
//   KAQV_BENCH_DATA   folder of project-<MB>MB.xml (bench/data; bench/run makes them)
//   KAQV_BENCH_TOOL   the kaqv-attdata to run (default: the one this build made)
//   KAQV_BENCH_OUT    folder for saved files (/dev/shm by default)
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Env(const char* pszName, const std::string& strDefault)
{
    const char* psz = std::getenv(pszName);
    return psz != nullptr && *psz != '\0' ? psz : strDefault;
}

std::string ToolPath() { return Env("KAQV_BENCH_TOOL", KAQV_TOOL_PATH); }
std::string DataFile(int nMB)
{
    return Env("KAQV_BENCH_DATA", std::string(KAQV_SOURCE_DIR) + "/bench/data") + "/project-" +
           std::to_string(nMB) + "MB.xml";
}
std::string OutFolder() { return Env("KAQV_BENCH_OUT", "/dev/shm"); }

bool Exists(const std::string& strPath) { return access(strPath.c_str(), R_OK) == 0; }

// Runs the tool with arrArgs, standard output to strOut; answers its exit status.
int RunTool(const std::vector<std::string>& arrArgs, const std::string& strOut = "/dev/null")
{
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int fd = open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) _exit(126);
        dup2(fd, STDOUT_FILENO);
        std::string strTool = ToolPath();
        std::vector<char*> argv = {strTool.data()};
        for (const std::string& str : arrArgs) argv.push_back(const_cast<char*>(str.c_str()));
        argv.push_back(nullptr);
        execv(strTool.c_str(), argv.data());
        _exit(127);
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128;
}

void RunCommand(benchmark::State& state, std::vector<std::string> arrArgs, int nMB, int nExpectedExit)
{
    std::string strFile = DataFile(nMB);
    for (std::string& str : arrArgs) {
        if (str == "@") str = strFile;
    }
    for (auto _ : state) {
        int nExit = RunTool(arrArgs);
        if (nExit != nExpectedExit) {
            state.SkipWithError(("the tool exited " + std::to_string(nExit)).c_str());
            return;
        }
    }
    state.counters["MB"] = nMB;
}

// 1,000 edits on items and folders of the file: every fifth adds an item, every
// fifth colours a folder, the rest set a level value.
std::string MakeScript(const std::string& strFile)
{
    std::string strItems = OutFolder() + "/kaqv-bench-items.txt";
    if (RunTool({"items", strFile}, strItems) != 0) return {};
    std::ifstream in(strItems);
    std::vector<std::string> arrItems;
    for (std::string strLine; std::getline(in, strLine);) arrItems.push_back(strLine);
    std::remove(strItems.c_str());
    if (arrItems.empty()) return {};
    std::ostringstream script;
    for (int i = 0; i < 1000; ++i) {
        const std::string& strItem = arrItems[(static_cast<size_t>(i) * 7919) % arrItems.size()];
        std::string strFolder = strItem.substr(0, strItem.rfind('\\'));
        switch (i % 5) {
            case 0:
                script << "add \"" << strFolder << "\" B" << i << '\n';
                break;
            case 1:
                script << "color \"" << strFolder << "\" " << (i % 255) + 1 << '\n';
                break;
            default:
                script << "set \"" << strItem << "\" LE_TOP " << i << ".000\n";
        }
    }
    std::string strScript = OutFolder() + "/kaqv-bench-script.txt";
    std::ofstream(strScript) << script.str();
    return strScript;
}

void BM_Batch(benchmark::State& state, int nMB)
{
    std::string strFile = DataFile(nMB);
    std::string strScript = MakeScript(strFile);
    if (strScript.empty()) {
        state.SkipWithError("cannot list the items");
        return;
    }
    std::string strOut = OutFolder() + "/kaqv-bench-batch.xml";
    for (auto _ : state) {
        int nExit = RunTool({"batch", strFile, strScript, "-o", strOut});
        if (nExit != 0) {
            state.SkipWithError(("batch exited " + std::to_string(nExit)).c_str());
            break;
        }
    }
    state.counters["edits"] = 1000;
    std::remove(strOut.c_str());
    std::remove(strScript.c_str());
}

void Register(const char* pszName, std::vector<std::string> arrArgs, int nMB, int nExit)
{
    benchmark::RegisterBenchmark(
        (std::string("Tool/") + pszName + "/" + std::to_string(nMB) + "MB").c_str(),
        [arrArgs, nMB, nExit](benchmark::State& state) { RunCommand(state, arrArgs, nMB, nExit); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!Exists(ToolPath())) {
        std::fprintf(stderr, "bench_tool_commands: no tool at %s (set KAQV_BENCH_TOOL)\n",
                     ToolPath().c_str());
        return 2;
    }
    for (int nMB : {50, 200}) {
        if (!Exists(DataFile(nMB))) continue;
        Register("validate", {"validate", "@"}, nMB, 0);
        Register("find", {"find", "@", "--attr", "LE_TOP>100"}, nMB, 0);
        Register("export", {"export", "@"}, nMB, 0);
        Register("diff", {"diff", "@", "@"}, nMB, 0);
        Register("view", {"view", "@", "-o", OutFolder() + "/kaqv-bench-page.html"}, nMB, 0);
    }
    if (Exists(DataFile(50))) {
        benchmark::RegisterBenchmark("Tool/batch1000/50MB",
                                     [](benchmark::State& state) { BM_Batch(state, 50); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
