/*
 * Holds one progress hook and its context per thread, so a report reaches only the hook set on the
 * thread that makes it.
 */
#include "Trelis/CProgress.h"

namespace {
thread_local CProgress::Hook t_pfnHook = nullptr;
thread_local void* t_pContext = nullptr;
}  // namespace

void CProgress::SetHook(Hook pfnHook, void* pContext)
{
    t_pfnHook = pfnHook;
    t_pContext = pfnHook != nullptr ? pContext : nullptr;
}

void CProgress::Report(bool bSave, unsigned long long nDone, unsigned long long nTotal)
{
    if (t_pfnHook != nullptr) t_pfnHook(t_pContext, bSave, nDone, nTotal);
}
