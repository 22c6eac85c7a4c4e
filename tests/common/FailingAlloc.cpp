/*
 * Replaces the program's global operator new and delete with forms that can fail on demand and
 * that count the blocks in use. Each new goes through Allocate, which first asks ShouldFail; each
 * delete goes through Free. FailAt, Disarm, Pause and Resume only set the thread's own state that
 * ShouldFail reads, while the count of live blocks is shared by all threads.
 */
#include "common/FailingAlloc.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Per thread, so that helper threads (a fuzzer's watchdog) never see a failure.
thread_local long t_nFailAt = 0;  // 0: disarmed
thread_local bool t_bForGood = false;
thread_local long t_nCalls = 0;
thread_local long t_nFailures = 0;
thread_local int t_nPaused = 0;
// Atomic because a block may be freed on another thread than the one that allocated it. Relaxed
// order is enough, as no other data depends on the count.
std::atomic<long> g_nLive{0};

// Counts as well as decides, so it must run exactly once per allocation. After FailAt(2) the first
// call passes, the second fails and the third passes again; with bForGood the third fails too.
// Calls made while disarmed or paused do not move the count.
bool ShouldFail()
{
    if (t_nFailAt <= 0 || t_nPaused > 0) return false;
    ++t_nCalls;
    const bool bFail = t_bForGood ? t_nCalls >= t_nFailAt : t_nCalls == t_nFailAt;
    if (bFail) ++t_nFailures;
    return bFail;
}

// An nAlign of 0 comes from the plain forms and leads to malloc.
void* Allocate(std::size_t nSize, std::size_t nAlign, bool bThrow)
{
    if (ShouldFail()) {
        if (bThrow) throw std::bad_alloc();
        return nullptr;
    }
    // malloc(0) may return null, which would look like a lack of memory; operator new must give a
    // real pointer even for size 0.
    if (nSize == 0) nSize = 1;
    void* p = nullptr;
    if (nAlign <= alignof(std::max_align_t)) {
        p = std::malloc(nSize);
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment: 40 bytes at 32 become
        // (40 + 31) / 32 * 32 = 64.
        nSize = (nSize + nAlign - 1) / nAlign * nAlign;
        p = std::aligned_alloc(nAlign, nSize);
    }
    if (p == nullptr) {
        if (bThrow) throw std::bad_alloc();
        return nullptr;
    }
    // Counted only once the block exists, so a failed allocation leaves LiveBlocks unchanged.
    g_nLive.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void Free(void* p) noexcept
{
    // Deleting null is legal and must not lower the count.
    if (p == nullptr) return;
    g_nLive.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

namespace kaqvtest {

bool CFailingAlloc::ReachesLibraries()
{
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
}

// The pause depth is left alone: arming inside a pause takes effect after the last Resume. An
// nCall of 0 arms nothing.
void CFailingAlloc::FailAt(long nCall, bool bForGood)
{
    t_nCalls = 0;
    t_nFailures = 0;
    t_bForGood = bForGood;
    t_nFailAt = nCall;
}

void CFailingAlloc::Disarm() { t_nFailAt = 0; }

void CFailingAlloc::Pause() { ++t_nPaused; }

void CFailingAlloc::Resume() { --t_nPaused; }

long CFailingAlloc::Calls() { return t_nCalls; }

long CFailingAlloc::Failures() { return t_nFailures; }

long CFailingAlloc::LiveBlocks() { return g_nLive.load(std::memory_order_relaxed); }

}  // namespace kaqvtest

// The replacements. Every form goes through Allocate and Free, so that the
// program's whole heap is one and blocks can pass between the forms' users.
void* operator new(std::size_t n) { return Allocate(n, 0, true); }
void* operator new[](std::size_t n) { return Allocate(n, 0, true); }
// The nothrow forms must pass false: an exception leaving a noexcept function ends the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0, false); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0, false); }
void* operator new(std::size_t n, std::align_val_t a)
{
    return Allocate(n, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return Allocate(n, static_cast<std::size_t>(a), true);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(n, static_cast<std::size_t>(a), false);
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
