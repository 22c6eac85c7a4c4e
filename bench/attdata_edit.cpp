// Adding many component items to one folder: every add asks the folder for a
// unique name and a unique node index, so the cost per add must not grow with
// the number of children already there.
#include <benchmark/benchmark.h>

#include "KaQVAttData/KaQVAttData.h"
#include "KaQVAttData/model/CAttDataFold.h"
#include "KaQVAttData/model/CAttDataNode.h"
#include "KaQVAttData/model/Texts.h"

namespace {

// A fresh manager whose tree is Data\Folder, nothing else.
void BuildEmptyFolder()
{
    CAttDataMng::DeleteInst();
    CAttDataMng* pMng = CAttDataMng::instance();
    auto* pData = static_cast<CAttDataNode*>(CAttDataNode::CreateObject());
    pData->SetNodeName("Data");
    pMng->GetBuild()->Add(pData);
    auto* pFold = static_cast<CAttDataFold*>(CAttDataFold::CreateObject());
    pFold->SetNodeName("Folder");
    pData->Add(pFold);
}

// range(0) items added one after the other with the default base name (the
// numbered form every time) or a name of their own (bOwnName).
void AddItems(benchmark::State& state, bool bOwnName)
{
    const int nItems = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BuildEmptyFolder();
        state.ResumeTiming();
        for (int i = 0; i < nItems; ++i) {
            CString strName;
            if (bOwnName) {
                strName.Format("Item %d", i);
            }
            benchmark::DoNotOptimize(KAQV::CIAttData::AddNewItem("Folder", strName, false));
        }
    }
    state.SetItemsProcessed(state.iterations() * nItems);
    state.SetComplexityN(nItems);
}

void BM_AddNewItem_DefaultName(benchmark::State& state) { AddItems(state, false); }
void BM_AddNewItem_OwnName(benchmark::State& state) { AddItems(state, true); }

BENCHMARK(BM_AddNewItem_DefaultName)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();
BENCHMARK(BM_AddNewItem_OwnName)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

// One more add into a folder that already holds range(0) items.
void BM_AddNewItem_IntoFull(benchmark::State& state)
{
    BuildEmptyFolder();
    for (int i = 0; i < state.range(0); ++i) {
        KAQV::CIAttData::AddNewItem("Folder", "", false);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(KAQV::CIAttData::AddNewItem("Folder", "", false));
    }
}
BENCHMARK(BM_AddNewItem_IntoFull)->RangeMultiplier(10)->Range(1000, 100000);

// The folder's own two answers that every add asks for, on a folder that
// already holds range(0) items named as the default adds name them.
CAttDataFold* FolderWithItems(int nItems)
{
    BuildEmptyFolder();
    for (int i = 0; i < nItems; ++i) {
        KAQV::CIAttData::AddNewItem("Folder", "", false);
    }
    return KindCast<CAttDataFold>(CAttDataMng::instance()->GetAttItem("Folder"));
}

void BM_FolderUniqueName(benchmark::State& state)
{
    CAttDataFold* pFold = FolderWithItems(static_cast<int>(state.range(0)));
    const CString strBase(KAQV::Texts::kNewItemBase);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pFold->GetUniqueName(strBase, false));
    }
}
BENCHMARK(BM_FolderUniqueName)->RangeMultiplier(10)->Range(100, 10000);

void BM_FolderUniqueIndex(benchmark::State& state)
{
    CAttDataFold* pFold = FolderWithItems(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pFold->GetUniqueIndex());
    }
}
BENCHMARK(BM_FolderUniqueIndex)->RangeMultiplier(10)->Range(100, 10000);

}  // namespace

BENCHMARK_MAIN();
