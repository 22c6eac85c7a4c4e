// A hook that hears how far an open or a save has come, for a caller that shows
// progress. Unset, it costs one test of a thread-local pointer per report.
#pragma once

#include "Trelis/TrelisExport.h"

class TRELIS_API CProgress {
public:
    // Called now and then while a file is read (bSave false) or written: nDone
    // of nTotal bytes (nTotal 0 when unknown). It must not throw.
    using Hook = void (*)(void* pContext, bool bSave, unsigned long long nDone, unsigned long long nTotal);

    // Sets the hook of the calling thread; null clears it.
    static void SetHook(Hook pfnHook, void* pContext);
    // Tells the calling thread's hook, if any. Trelis calls it about every few MB.
    static void Report(bool bSave, unsigned long long nDone, unsigned long long nTotal);
};
