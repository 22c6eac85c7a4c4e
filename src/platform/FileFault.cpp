/*
 * Lets a chosen file operation fail on demand: a setter installs a callback and restarts the
 * count, then Injected numbers each operation from 1 and asks the callback. Without a callback
 * nothing is counted.
 */
#include "platform/FileFault.h"

#include <cerrno>

namespace platform {
namespace {

PFN_FILE_FAULT g_pfnFault = nullptr;
void* g_pFaultContext = nullptr;
int g_nOpCount = 0;
int g_nFailAt = 0;
bool g_bFailForGood = false;

bool FailAtCall(EFileOp, int nCall, void*)
{
    // With g_nFailAt 3, calls 3, 4 and on fail for good, or else call 3 alone.
    return g_bFailForGood ? nCall >= g_nFailAt : nCall == g_nFailAt;
}

}  // namespace

bool detail::Injected(EFileOp eOp)
{
    if (g_pfnFault == nullptr) return false;
    ++g_nOpCount;
    if (!g_pfnFault(eOp, g_nOpCount, g_pFaultContext)) return false;
    errno = EIO;
    return true;
}

void SetFileFaultInjector(PFN_FILE_FAULT pfn, void* pContext)
{
    g_pfnFault = pfn;
    g_pFaultContext = pContext;
    g_nOpCount = 0;
}

void SetFileFaultAt(int nCall, bool bForGood)
{
    g_nFailAt = nCall;
    g_bFailForGood = bForGood;
    SetFileFaultInjector(nCall > 0 ? &FailAtCall : nullptr, nullptr);
}

int GetFileOpCount() { return g_nOpCount; }

}  // namespace platform
