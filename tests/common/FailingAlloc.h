// A failing allocator for the out-of-memory tests and the fuzzers: a
// replacement of the global operator new and delete, linked only into the
// programs that ask for it (never into a shipped library). Once armed, the
// Nth allocation of this thread fails: std::bad_alloc, or null from the
// nothrow forms, as a real lack of memory would.
#pragma once

namespace kaqvtest {

class CFailingAlloc {
public:
    // Whether a replacement in the program reaches the libraries' allocations.
    // On Windows each DLL keeps the allocator it was linked with, so it does not.
    static bool ReachesLibraries();
    // Makes the nCall-th allocation from now on fail (1 = the next); with
    // bForGood it and every later one. Restarts the counts.
    static void FailAt(long nCall, bool bForGood = false);
    // No allocation fails any more; the counts stay readable.
    static void Disarm();
    // Allocations asked for, and failures injected, since the last FailAt.
    static long Calls();
    static long Failures();
    // While paused no allocation of this thread counts or fails (a test's own
    // work between the calls it sweeps); pauses nest.
    static void Pause();
    static void Resume();
    // Blocks allocated through operator new and not yet freed, on any thread.
    static long LiveBlocks();
};

// Arms the allocator for a scope and disarms it on leaving, an exception included.
class CFailingScope {
public:
    explicit CFailingScope(long nCall, bool bForGood = false) { CFailingAlloc::FailAt(nCall, bForGood); }
    ~CFailingScope() { CFailingAlloc::Disarm(); }
    CFailingScope(const CFailingScope&) = delete;
    CFailingScope& operator=(const CFailingScope&) = delete;
};

// Pauses the allocator for a scope.
class CPausedScope {
public:
    CPausedScope() { CFailingAlloc::Pause(); }
    ~CPausedScope() { CFailingAlloc::Resume(); }
    CPausedScope(const CPausedScope&) = delete;
    CPausedScope& operator=(const CPausedScope&) = delete;
};

}  // namespace kaqvtest
