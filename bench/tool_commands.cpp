// The command-line tool on the generated projects, each run a whole process as
// a user starts it: validate (one open and one walk, the measure the others are
// held against), find, export, diff and view (the page) on the largest project, salvage of it cut
// short, a batch of
// 1,000 edits (one open, one save) on the 50 MB one, a three-way merge of two
// edited copies and an import of a whole export.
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

// salvage of the file cut short at 99 % (a copy that stopped near its end),
// the measure held against validate of the whole file.
void BM_SalvageTruncated(benchmark::State& state, int nMB)
{
    const std::string strCut = OutFolder() + "/kaqv-bench-truncated.xml";
    const std::string strOut = OutFolder() + "/kaqv-bench-salvaged.xml";
    {
        std::ifstream in(DataFile(nMB), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string strWhole = bytes.str();
        std::ofstream(strCut, std::ios::binary) << strWhole.substr(0, strWhole.size() / 100 * 99);
    }
    for (auto _ : state) {
        int nExit = RunTool({"salvage", strCut, "-o", strOut});
        if (nExit != 1) {
            state.SkipWithError(("salvage exited " + std::to_string(nExit)).c_str());
            break;
        }
    }
    state.counters["MB"] = nMB;
    for (const std::string& str : {strCut, strOut}) std::remove(str.c_str());
}

// 1,000 edits on items and folders of the file: every fifth adds an item, every
// fifth colours a folder, the rest set a level value.
std::string MakeScript(const std::string& strFile, int nVariant = 0)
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
        // A second variant edits other items (and adds other names).
        const std::string& strItem =
            arrItems[(static_cast<size_t>(i) * 7919 + static_cast<size_t>(nVariant) * 104729) %
                     arrItems.size()];
        std::string strFolder = strItem.substr(0, strItem.rfind('\\'));
        switch (i % 5) {
            case 0:
                script << "add \"" << strFolder << "\" " << (nVariant == 0 ? "B" : "C") << i << '\n';
                break;
            case 1:
                script << "color \"" << strFolder << "\" " << (i % 255) + 1 << '\n';
                break;
            default:
                script << "set \"" << strItem << "\" LE_TOP " << i << ".000\n";
        }
    }
    std::string strScript = OutFolder() + "/kaqv-bench-script" + std::to_string(nVariant) + ".txt";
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

// Two copies of the project, each with 1,000 edits of its own (MakeScript's,
// the second on other items), merged against the project; the result goes to
// KAQV_BENCH_OUT, the copies stay as they are.
void BM_Merge(benchmark::State& state, int nMB)
{
    std::string strBase = DataFile(nMB);
    std::string strOurs = OutFolder() + "/kaqv-bench-ours.xml";
    std::string strTheirs = OutFolder() + "/kaqv-bench-theirs.xml";
    std::string strScript = MakeScript(strBase, 0);
    std::string strScript2 = MakeScript(strBase, 1);
    if (strScript.empty() || strScript2.empty() ||
        RunTool({"batch", strBase, strScript, "-o", strOurs}) != 0 ||
        RunTool({"batch", strBase, strScript2, "-o", strTheirs}) != 0) {
        state.SkipWithError("cannot make the edited copies");
        return;
    }
    std::string strOut = OutFolder() + "/kaqv-bench-merged.xml";
    for (auto _ : state) {
        // 1: merged with conflicts (both sides may colour one folder).
        int nExit = RunTool({"merge", strOurs, strBase, strTheirs, "-o", strOut});
        if (nExit != 0 && nExit != 1) {
            state.SkipWithError(("merge exited " + std::to_string(nExit)).c_str());
            break;
        }
    }
    state.counters["MB"] = nMB;
    for (const std::string& str : {strOurs, strTheirs, strOut, strScript, strScript2})
        std::remove(str.c_str());
}

// import of a whole export of the project: unchanged (nothing to save), and
// with 1,000 values edited (one save, to KAQV_BENCH_OUT).
void BM_Import(benchmark::State& state, int nMB, bool bEdited)
{
    std::string strFile = DataFile(nMB);
    std::string strTable = OutFolder() + "/kaqv-bench-export.csv";
    if (RunTool({"export", strFile}, strTable) != 0) {
        state.SkipWithError("cannot export");
        return;
    }
    std::string strCopy = OutFolder() + "/kaqv-bench-import.xml";
    std::vector<std::string> arrArgs = {"import", strFile, strTable, "-o",
                                        OutFolder() + "/kaqv-bench-imported.xml"};
    if (bEdited) {
        // Every 200th row gets a new THICK-like value in its first attribute cell.
        std::ifstream in(strTable, std::ios::binary);
        std::ostringstream edited;
        std::string strLine;
        for (int nRow = 0; std::getline(in, strLine); ++nRow) {
            size_t nCell = 0;
            for (int i = 0; i < 3 && nCell != std::string::npos; ++i) nCell = strLine.find(',', nCell + 1);
            if (nRow > 0 && nRow % 200 == 0 && nCell != std::string::npos && strLine[nCell + 1] != '"') {
                size_t nEnd = strLine.find(',', nCell + 1);
                if (nEnd != nCell + 1) strLine.replace(nCell + 1, nEnd - nCell - 1, std::to_string(nRow));
            }
            edited << strLine << '\n';
        }
        std::ofstream(strTable, std::ios::binary) << edited.str();
    } else {
        // Unchanged: --in-place on a copy, which it then does not rewrite.
        std::ifstream in(strFile, std::ios::binary);
        std::ofstream(strCopy, std::ios::binary) << in.rdbuf();
        arrArgs = {"import", strCopy, strTable, "--in-place"};
    }
    for (auto _ : state) {
        int nExit = RunTool(arrArgs);
        if (nExit != 0) {
            state.SkipWithError(("import exited " + std::to_string(nExit)).c_str());
            break;
        }
    }
    state.counters["MB"] = nMB;
    for (const std::string& str : {strTable, strCopy, OutFolder() + "/kaqv-bench-imported.xml"})
        std::remove(str.c_str());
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
        benchmark::RegisterBenchmark(("Tool/salvageTruncated/" + std::to_string(nMB) + "MB").c_str(),
                                     [nMB](benchmark::State& state) { BM_SalvageTruncated(state, nMB); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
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
    if (Exists(DataFile(200))) {
        auto Once = [](benchmark::internal::Benchmark* pBench) {
            pBench->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true)
                ->UseRealTime();
        };
        Once(benchmark::RegisterBenchmark("Tool/merge/200MB",
                                          [](benchmark::State& state) { BM_Merge(state, 200); }));
        Once(benchmark::RegisterBenchmark("Tool/import-unchanged/200MB",
                                          [](benchmark::State& state) { BM_Import(state, 200, false); }));
        Once(benchmark::RegisterBenchmark("Tool/import-edited/200MB",
                                          [](benchmark::State& state) { BM_Import(state, 200, true); }));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
