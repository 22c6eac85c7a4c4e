// One attribute value read and written, and the level records picked, on an
// item whose attribute list holds 200 records.
#include <benchmark/benchmark.h>

#include "KaQVAttData/KaQVAttData.h"
#include "KaQVAttData/model/CAttDataFold.h"
#include "KaQVAttData/model/CAttDataNode.h"

namespace {

constexpr int kRecords = 200;
constexpr const char kItemPath[] = "Folder\\Item";

CString KeyOf(int nRecord)
{
    CString strKey;
    // Every tenth record is a level record.
    strKey.Format(nRecord % 10 == 0 ? "LE_%03d" : "KEY_%03d", nRecord);
    return strKey;
}

// A fresh manager whose tree is Data\Folder\Item, the item with a description
// node holding kRecords records.
void BuildItem()
{
    CAttDataMng::DeleteInst();
    CAttDataMng* pMng = CAttDataMng::instance();
    auto* pData = static_cast<CAttDataNode*>(CAttDataNode::CreateObject());
    pData->SetNodeName("Data");
    pMng->GetBuild()->Add(pData);
    auto* pFold = static_cast<CAttDataFold*>(CAttDataFold::CreateObject());
    pFold->SetNodeName("Folder");
    pData->Add(pFold);
    auto* pItem = new KAQV::CAttDataItem;
    pItem->SetNodeName("Item");
    pFold->Add(pItem);

    CStringArray arrAtt;
    for (int i = 0; i < kRecords; ++i) {
        arrAtt.Add(i % 10 == 0 ? "1" : "0");
        arrAtt.Add("name");
        arrAtt.Add("value");
        arrAtt.Add(KeyOf(i));
    }
    auto* pDesc = new CItemAttDesc;
    pDesc->SetAttList(arrAtt);
    pItem->Add(pDesc);
}

// range(0): the record whose key is asked for (0 first, kRecords - 1 last).
void BM_GetAttVal(benchmark::State& state)
{
    BuildItem();
    const CString strKey = KeyOf(static_cast<int>(state.range(0)));
    CString strVal;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KAQV::CInterItem::GetAttVal(kItemPath, strKey, strVal));
    }
}
BENCHMARK(BM_GetAttVal)->Arg(0)->Arg(kRecords - 1);

void BM_SetAttVal(benchmark::State& state)
{
    BuildItem();
    const CString strKey = KeyOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(KAQV::CInterItem::SetAttVal(kItemPath, strKey, "new value"));
    }
}
BENCHMARK(BM_SetAttVal)->Arg(0)->Arg(kRecords - 1);

void BM_GetObjLevelInfo(benchmark::State& state)
{
    BuildItem();
    CStringArray arrInfo;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KAQV::CInterItem::GetObjLevelInfo(kItemPath, arrInfo));
    }
}
BENCHMARK(BM_GetObjLevelInfo);

}  // namespace

BENCHMARK_MAIN();
