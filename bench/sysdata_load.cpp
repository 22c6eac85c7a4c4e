// Loading system definitions whose top holds range(0) sibling folders, beside
// a plain open of the same file, so that the cost per folder of the
// definitions (which check every new folder's name and index against its
// siblings) can be read against the cost per node of reading the file:
//
//   LoadDefinitions/N   CISysdata::LoadDefinitions of the file
//   OpenSameFile/N      CTopXML::InitXMLData of the same file into a plain top
//
// The ratio counter of LoadDefinitions is its time over that of OpenSameFile
// at the same N (measured once before the runs); it stays flat when the load
// grows linearly with the number of folders.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "KaQVSysData/SysData.h"
#include "Trelis/CTopXML.h"
#include "Trelis/CXMLComposite.h"

namespace {

// 构件 (GBK), the prefix of the folder names; 錦 ends in the separator's byte.
const std::string kPrefix = "\xB9\xB9\xBC\xFE";
const std::string kJin = "\xE5\x5C";

// A definitions file of nCount folders below the top, each with a default
// name and colour; written once per size into the temporary folder.
std::string DefinitionsFile(int nCount)
{
    static std::map<int, std::string> s_files;
    auto it = s_files.find(nCount);
    if (it != s_files.end()) return it->second;
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string strPath = (dir / ("kaqv_bench_sysdef_" + std::to_string(nCount) + ".xml")).string();
    std::string strXml =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" name=\"top\">\n"
        "  <att name=\"SysDefFormat\" value=\"1\"/>\n";
    for (int i = 0; i < nCount; ++i) {
        const std::string strName = kPrefix + (i % 2 == 0 ? kJin : std::string()) + std::to_string(i);
        strXml += "  <node name=\"" + strName + "\" index=\"" + std::to_string(i + 1) +
                  "\">\n"
                  "    <att name=\"DefName\" value=\"D" +
                  std::to_string(i) +
                  "\"/>\n"
                  "    <att name=\"DefColor\" value=\"" +
                  std::to_string(i % 50 + 1) +
                  "\"/>\n"
                  "  </node>\n";
    }
    strXml += "</node>\n";
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr) return std::string();
    std::fwrite(strXml.data(), 1, strXml.size(), pFile);
    std::fclose(pFile);
    return s_files[nCount] = strPath;
}

bool OpenPlain(const std::string& strPath)
{
    std::unique_ptr<CObject> pObject(CXMLComposite::CreateObject());
    CXMLComposite* pTop = KindCast<CXMLComposite>(pObject.get());
    if (pTop == nullptr) return false;
    CTopXML doc(pTop);
    return doc.InitXMLData(strPath.c_str(), false);
}

// Seconds of the fastest of a few plain opens.
double OpenSeconds(const std::string& strPath)
{
    double dBest = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!OpenPlain(strPath)) return 0;
        dBest =
            std::min(dBest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return dBest;
}

// Both benchmarks over the same sibling counts, so that their ratio is per count.
void SiblingCounts(benchmark::internal::Benchmark* pBench)
{
    for (int nSiblings : {1000, 4000, 16000, 64000}) pBench->Arg(nSiblings);
    pBench->Unit(benchmark::kMillisecond)->Complexity();
}

void BM_LoadDefinitions(benchmark::State& state)
{
    const std::string strPath = DefinitionsFile(static_cast<int>(state.range(0)));
    const double dOpen = OpenSeconds(strPath);
    if (strPath.empty() || dOpen <= 0) {
        state.SkipWithError("the definitions file could not be written or opened");
        return;
    }
    double dTotal = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!KAQV::CISysdata::LoadDefinitions(CString(strPath))) {
            state.SkipWithError("LoadDefinitions failed");
            return;
        }
        dTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    KAQV::CISysdata::ClearDefinitions();
    state.counters["ratio"] = dTotal / static_cast<double>(state.iterations()) / dOpen;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadDefinitions)->Apply(SiblingCounts);

void BM_OpenSameFile(benchmark::State& state)
{
    const std::string strPath = DefinitionsFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!OpenPlain(strPath)) {
            state.SkipWithError("open failed");
            return;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenSameFile)->Apply(SiblingCounts);

}  // namespace

BENCHMARK_MAIN();
