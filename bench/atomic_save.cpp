// The cost of a save beside many other files: 20 saves of a small file in an
// empty folder and in a folder holding 100,000 other files. A save finds the
// leftovers of killed saves by their names, so both should take the same time
// (the counter ratio of the crowded case is its time over the empty one's).
//
//   save20/empty           20 saves of a 4 KB file, alone in its folder
//   save20/beside_100000   the same beside 100,000 other files
//
// Environment: KAQV_BENCH_OUT (where the two folders are made, default
// /dev/shm, so that the flushes to disk do not hide the folder's part).
#include "platform/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kSaves = 20;
constexpr int kOthers = 100000;

std::string g_strBase;
double g_fEmptySeconds = 0;

std::string EnvOr(const char* pszName, const std::string& strDefault)
{
    const char* psz = std::getenv(pszName);
    return psz != nullptr && *psz != '\0' ? std::string(psz) : strDefault;
}

// A folder holding nOthers empty files besides the target, made once.
std::string Folder(const char* pszName, int nOthers)
{
    const std::filesystem::path folder = std::filesystem::path(g_strBase) / pszName;
    if (std::filesystem::exists(folder / "done")) return folder.string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < nOthers; ++i) {
        if (std::FILE* pFile = std::fopen((folder / ("other-" + std::to_string(i) + ".xml")).c_str(), "w"))
            std::fclose(pFile);
    }
    if (std::FILE* pFile = std::fopen((folder / "done").c_str(), "w")) std::fclose(pFile);
    return folder.string();
}

bool Save(const std::string& strTarget, const std::string& strBytes)
{
    platform::CAtomicFile file;
    return file.Open(strTarget) && file.Write(strBytes.data(), strBytes.size()) && file.Commit();
}

void RunSaves(benchmark::State& state, const std::string& strFolder, bool bEmpty)
{
    const std::string strTarget = strFolder + "/project.xml";
    const std::string strBytes(4096, 'x');
    double fSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSaves; ++i) {
            if (!Save(strTarget, strBytes)) {
                state.SkipWithError("a save failed");
                return;
            }
        }
        fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double fPerRound = fSeconds / static_cast<double>(state.iterations());
    if (bEmpty) g_fEmptySeconds = fPerRound;
    if (!bEmpty && g_fEmptySeconds > 0) state.counters["ratio"] = fPerRound / g_fEmptySeconds;
}

void BM_Save20Empty(benchmark::State& state) { RunSaves(state, Folder("empty", 0), true); }
void BM_Save20Crowded(benchmark::State& state) { RunSaves(state, Folder("crowded", kOthers), false); }

BENCHMARK(BM_Save20Empty)->Name("save20/empty")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save20Crowded)->Name("save20/beside_100000")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    g_strBase = EnvOr("KAQV_BENCH_OUT", "/dev/shm") + "/kaqv-bench-atomic-save";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_strBase);
    return 0;
}
