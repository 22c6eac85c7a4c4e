// Trelis open and save against pugixml, in one run, on a project-shaped file
// of about 50 MB (folders, 20,000 items with 40-record attribute lists, GBK names).
//
//   load/trelis   CTopXML::InitXMLData into a plain top node
//   load/pugixml  load_file with default flags + a walk touching every name and attribute
//   save/trelis   CTopXML::SaveXMLData of the loaded tree
//   save/pugixml  save_file of the loaded document (default flags, tab indentation)
//
// Peak memory of one load is measured in a fresh process of this program
// (--trelis-peak IMPL FILE, the resident peak less that of an idle run) and
// given as the counter peak_MB of the load benchmarks.
//
// Environment: KAQV_BENCH_DATA (folder of the generated file, default /tmp),
// KAQV_BENCH_OUT (folder for saved files, default /dev/shm so that a save
// measures the writing rather than the disk).
#include "common/ProjectGen.h"

#include "Trelis/CTopXML.h"
#include "Trelis/CXMLComposite.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A top of the root's class index that adds nothing, so that only Trelis is measured.
class CBenchRoot : public CXMLComposite {
public:
    CString GetClassIndex() override { return "QV_3_0"; }
    CObject* CreateNew() const override { return new CBenchRoot; }
};

std::string g_strFile;
std::string g_strOutDir;

std::string EnvOr(const char* pszName, const std::string& strDefault)
{
    const char* psz = std::getenv(pszName);
    return psz != nullptr && *psz != '\0' ? std::string(psz) : strDefault;
}

std::size_t WalkPugi(const pugi::xml_node& top)
{
    std::size_t nSum = 0;
    pugi::xml_node node = top.first_child();
    while (node) {
        nSum += std::strlen(node.name()) + std::strlen(node.value());
        for (pugi::xml_attribute att = node.first_attribute(); att; att = att.next_attribute())
            nSum += std::strlen(att.name()) + std::strlen(att.value());
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != top && !node.next_sibling()) node = node.parent();
        if (!node || node == top) break;
        node = node.next_sibling();
    }
    return nSum;
}

bool LoadTrelis(CBenchRoot& root)
{
    CTopXML doc(&root);
    return doc.InitXMLData(g_strFile.c_str(), false);
}

bool LoadPugi(pugi::xml_document& doc, std::size_t& nSum)
{
    if (!doc.load_file(g_strFile.c_str())) return false;
    nSum = WalkPugi(doc);
    return true;
}

// Resident peak (KB) of a fresh process of this program doing one load of strImpl.
long PeakOf(const std::string& strImpl)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        execl("/proc/self/exe", "bench_trelis_io", "--trelis-peak", strImpl.c_str(), g_strFile.c_str(),
              nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[64] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return n > 0 && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? std::atol(buf) : -1;
}

double PeakMegabytes(const std::string& strImpl)
{
    static const long s_nIdle = PeakOf("none");
    long nPeak = PeakOf(strImpl);
    return nPeak < 0 ? -1.0 : static_cast<double>(nPeak - s_nIdle) / 1024.0;
}

// The high-water mark of this process's memory (KB). Not ru_maxrss: that one
// keeps the parent's peak across fork and exec.
long HighWaterKb()
{
    std::FILE* pFile = std::fopen("/proc/self/status", "r");
    if (pFile == nullptr) return -1;
    char szLine[256];
    long nKb = -1;
    while (std::fgets(szLine, sizeof szLine, pFile) != nullptr)
        if (std::strncmp(szLine, "VmHWM:", 6) == 0) nKb = std::atol(szLine + 6);
    std::fclose(pFile);
    return nKb;
}

// The child side of PeakOf.
int RunPeakChild(const char* pszImpl, const char* pszFile)
{
    g_strFile = pszFile;
    bool bOk = true;
    if (std::strcmp(pszImpl, "trelis") == 0) {
        CBenchRoot root;
        bOk = LoadTrelis(root);
    } else if (std::strcmp(pszImpl, "pugixml") == 0) {
        pugi::xml_document doc;
        std::size_t nSum = 0;
        bOk = LoadPugi(doc, nSum);
    }
    std::printf("%ld\n", HighWaterKb());
    return bOk ? 0 : 1;
}

void SetBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(g_strFile)));
}

void LoadTrelisBench(benchmark::State& state)
{
    for (auto _ : state) {
        auto pRoot = std::make_unique<CBenchRoot>();
        if (!LoadTrelis(*pRoot)) state.SkipWithError("InitXMLData failed");
        benchmark::DoNotOptimize(pRoot->GetChildCount());
        state.PauseTiming();  // the tree's destruction is not part of the load
        pRoot.reset();
        state.ResumeTiming();
    }
    SetBytes(state);
    state.counters["peak_MB"] = PeakMegabytes("trelis");
}

void LoadPugiBench(benchmark::State& state)
{
    for (auto _ : state) {
        auto pDoc = std::make_unique<pugi::xml_document>();
        std::size_t nSum = 0;
        if (!LoadPugi(*pDoc, nSum)) state.SkipWithError("load_file failed");
        benchmark::DoNotOptimize(nSum);
        state.PauseTiming();
        pDoc.reset();
        state.ResumeTiming();
    }
    SetBytes(state);
    state.counters["peak_MB"] = PeakMegabytes("pugixml");
}

void SaveTrelisBench(benchmark::State& state)
{
    CBenchRoot root;
    if (!LoadTrelis(root)) {
        state.SkipWithError("InitXMLData failed");
        return;
    }
    CTopXML doc(&root);
    std::string strOut = g_strOutDir + "/trelis-bench-save.xml";
    for (auto _ : state)
        if (!doc.SaveXMLData(strOut.c_str())) state.SkipWithError("SaveXMLData failed");
    SetBytes(state);
    std::filesystem::remove(strOut);
}

void SavePugiBench(benchmark::State& state)
{
    pugi::xml_document doc;
    std::size_t nSum = 0;
    if (!LoadPugi(doc, nSum)) {
        state.SkipWithError("load_file failed");
        return;
    }
    std::string strOut = g_strOutDir + "/pugixml-bench-save.xml";
    for (auto _ : state)
        if (!doc.save_file(strOut.c_str())) state.SkipWithError("save_file failed");
    SetBytes(state);
    std::filesystem::remove(strOut);
}

bool PrepareFile()
{
    std::string strDir = EnvOr("KAQV_BENCH_DATA", "/tmp");
    g_strFile = strDir + "/trelis-bench-50MB.xml";
    g_strOutDir = EnvOr("KAQV_BENCH_OUT", std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : strDir);
    kaqvbench::CProjectShape shape = kaqvbench::ShapeForMegabytes(50);
    if (std::filesystem::exists(g_strFile) &&
        std::filesystem::file_size(g_strFile) == kaqvbench::DescribeProject(shape).m_nBytes)
        return true;
    return kaqvbench::WriteProject(g_strFile, shape);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--trelis-peak") == 0) return RunPeakChild(argv[2], argv[3]);
    if (!PrepareFile()) {
        std::fprintf(stderr, "cannot write the benchmark file %s\n", g_strFile.c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("load/trelis", LoadTrelisBench)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("load/pugixml", LoadPugiBench)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("save/trelis", SaveTrelisBench)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("save/pugixml", SavePugiBench)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
