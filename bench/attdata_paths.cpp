// Path resolution and tree queries on large folders: listing a folder's
// children in natural order (beside the literal exchange sort whose order it
// keeps), finding an item among many siblings, listing every item of a
// large project, and the short tree paths of a deep chain of folders.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../tests/KaQVAttData/ExchangeSort.h"
#include "KaQVAttData/KaQVAttData.h"
#include "KaQVAttData/facade/NodeNameOrder.h"
#include "KaQVAttData/model/CAttDataFold.h"
#include "KaQVAttData/model/CAttDataNode.h"

namespace {

// 框架柱 (GBK), the prefix of generated component names.
const std::string kPrefix = "\xBF\xF2\xBC\xDC\xD6\xF9-";

// nCount names in random order: all distinct, or with bTies about twenty
// names to each value, spelt with different leading zeros ('KZ-7', 'KZ-007').
std::vector<std::string> MakeNames(int nCount, bool bTies)
{
    std::mt19937 rng(42);
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const int nValue = bTies ? i / 20 : i;
        names.push_back(kPrefix + std::string(bTies ? rng() % 4 : 0, '0') + std::to_string(nValue));
    }
    std::shuffle(names.begin(), names.end(), rng);
    return names;
}

// A fresh manager whose tree is Data\strFolder; answers the folder.
CAttDataFold* BuildFolder(const std::string& strFolder)
{
    CAttDataMng::DeleteInst();
    CAttDataMng* pMng = CAttDataMng::instance();
    auto* pData = new CAttDataNode;
    pData->SetNodeName("Data");
    pMng->GetBuild()->Add(pData);
    auto* pFolder = new CAttDataFold;
    pFolder->SetNodeName(CString(strFolder));
    pData->Add(pFolder);
    return pFolder;
}

void AddItems(CAttDataFold& folder, const std::vector<std::string>& names)
{
    for (const std::string& strName : names) {
        auto* pItem = new KAQV::CAttDataItem;
        pItem->SetNodeName(CString(strName));
        folder.Add(pItem);
    }
}

void SubNodeNames(benchmark::State& state, bool bTies)
{
    AddItems(*BuildFolder("F"), MakeNames(static_cast<int>(state.range(0)), bTies));
    CStringArray arrNames;
    for (auto _ : state) {
        KAQV::CIAttData::GetSubNodeNames("F", arrNames);
        benchmark::DoNotOptimize(arrNames.GetSize());
    }
    state.SetComplexityN(state.range(0));
}

void BM_GetSubNodeNames_Distinct(benchmark::State& state) { SubNodeNames(state, false); }
void BM_GetSubNodeNames_Ties(benchmark::State& state) { SubNodeNames(state, true); }
BENCHMARK(BM_GetSubNodeNames_Distinct)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetSubNodeNames_Ties)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The exchange sort alone, on the same names, for comparison.
void ExchangeSort(benchmark::State& state, bool bTies)
{
    CStringArray arrIn;
    for (const std::string& strName : MakeNames(static_cast<int>(state.range(0)), bTies)) {
        arrIn.Add(CString(strName));
    }
    for (auto _ : state) {
        CStringArray arr;
        arr.Copy(arrIn);
        attdatatest::ExchangeSortNodeNames(arr);
        benchmark::DoNotOptimize(arr.GetSize());
    }
}

void BM_LiteralExchangeSort_Distinct(benchmark::State& state) { ExchangeSort(state, false); }
void BM_LiteralExchangeSort_Ties(benchmark::State& state) { ExchangeSort(state, true); }
BENCHMARK(BM_LiteralExchangeSort_Distinct)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiteralExchangeSort_Ties)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// GetDataItem of random items in one folder of range(0) items; with a folder
// of the same name in front of every tenth item (the slow way round).
void DataItem(benchmark::State& state, bool bShadowed)
{
    const int nCount = static_cast<int>(state.range(0));
    CAttDataFold* pFolder = BuildFolder("F");
    std::vector<std::string> names = MakeNames(nCount, false);
    for (size_t i = 0; i < names.size(); ++i) {
        if (bShadowed && i % 10 == 0) {
            auto* pShadow = new CAttDataFold;
            pShadow->SetNodeName(CString(names[i]));
            pFolder->Add(pShadow);
        }
        auto* pItem = new KAQV::CAttDataItem;
        pItem->SetNodeName(CString(names[i]));
        pFolder->Add(pItem);
    }
    std::vector<CString> paths;
    std::mt19937 rng(7);
    for (int i = 0; i < 1024; ++i) paths.emplace_back("F\\" + names[rng() % names.size()]);
    size_t nNext = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CAttDataMng::instance()->GetDataItem(paths[nNext++ % paths.size()]));
    }
}

void BM_GetDataItem(benchmark::State& state) { DataItem(state, false); }
void BM_GetDataItem_BehindFolders(benchmark::State& state) { DataItem(state, true); }
BENCHMARK(BM_GetDataItem)->Arg(1000)->Arg(100000);
BENCHMARK(BM_GetDataItem_BehindFolders)->Arg(1000)->Arg(100000);

// GetAllItem over a project of range(0) items: 10 x 10 folders below one top
// folder, each item with three system copies below it (never visited).
void BM_GetAllItem(benchmark::State& state)
{
    const int nItems = static_cast<int>(state.range(0));
    CAttDataFold* pTop = BuildFolder("All");
    int nMade = 0;
    for (int a = 0; a < 10; ++a) {
        auto* pOuter = new CAttDataFold;
        pOuter->SetNodeName(CString("Group " + std::to_string(a)));
        pTop->Add(pOuter);
        for (int b = 0; b < 10; ++b) {
            auto* pInner = new CAttDataFold;
            pInner->SetNodeName(CString(kPrefix + std::to_string(b)));
            pOuter->Add(pInner);
            for (int i = 0; i < nItems / 100; ++i, ++nMade) {
                auto* pItem = new KAQV::CAttDataItem;
                pItem->SetNodeName(CString("KZ-" + std::to_string(i)));
                pInner->Add(pItem);
                for (int c = 0; c < 3; ++c) {
                    auto* pCopy = new CItemAttDesc;
                    pCopy->SetNodeName(CString("copy" + std::to_string(c)));
                    pItem->Add(pCopy);
                }
            }
        }
    }
    CStringArray arrItems;
    for (auto _ : state) {
        KAQV::CIAttData::GetAllItem("All", arrItems);
        benchmark::DoNotOptimize(arrItems.GetSize());
    }
    state.counters["items"] = static_cast<double>(nMade);
}
BENCHMARK(BM_GetAllItem)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// GetComTreePaths below the top of a chain of range(0) folders, each the
// only child of the one above: the work per folder should not grow with the
// depth (counter ns_per_folder).
void BM_GetComTreePaths_Deep(benchmark::State& state)
{
    const int nDepth = static_cast<int>(state.range(0));
    CXMLComposite* pParent = BuildFolder("F");
    // A root without a name would make every entry the whole path.
    CAttDataMng::instance()->GetBuild()->SetNodeName("R");
    for (int i = 0; i < nDepth; ++i) {
        auto* pFolder = new CAttDataFold;
        pFolder->SetNodeName(CString(kPrefix + std::to_string(i)));
        pParent->Add(pFolder);
        pParent = pFolder;
    }
    CStringArray arrPaths;
    for (auto _ : state) {
        KAQV::CIAttData::GetComTreePaths(arrPaths, "F");
        benchmark::DoNotOptimize(arrPaths.GetSize());
    }
    if (arrPaths.GetSize() != nDepth || arrPaths[nDepth - 1].GetLength() > 40) {
        state.SkipWithError("not one short entry per folder");
    }
    state.counters["ns_per_folder"] =
        benchmark::Counter(static_cast<double>(nDepth) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(nDepth);
}
BENCHMARK(BM_GetComTreePaths_Deep)
    ->RangeMultiplier(2)
    ->Range(625, 5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
