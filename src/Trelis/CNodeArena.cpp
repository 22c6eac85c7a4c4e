#include "Trelis/CNodeArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KAQV_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define KAQV_ARENA_ASAN 1
#endif
#endif

namespace Trelis {

namespace {

// The word in front of each allocation: the owning arena, or for a heap
// allocation 1 + 2 * (bytes from the heap block's start).
using Tag = std::uintptr_t;
constexpr std::size_t kTag = sizeof(Tag);
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 2 * 1024 * 1024;
// The heap gives a large block a region of address space of its own, its
// header in front and the whole rounded up to the granule (64 KB on Windows):
// blocks of a power of two would each waste most of a granule, 3 % of a 32-bit
// process's address space. Blocks a page short of one leave the header room.
constexpr std::size_t kHeapHeaderRoom = 4096;
// Larger allocations go to the heap: a large list freed by an edit is given back.
constexpr std::size_t kLargestInArena = 16 * 1024;

std::atomic<std::size_t> g_nBlocks{0};

#if defined(KAQV_ARENA_ASAN)
// Under the address sanitizer an arena's unused and freed memory is poisoned,
// so that a node used after its delete is caught as on the heap; the size of
// each allocation is kept in a word before its tag for that.
constexpr std::size_t kFront = 2 * kTag;
void Poison(void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Unpoison(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
std::size_t& SizeOf(void* p) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(p) - kFront); }
#else
constexpr std::size_t kFront = kTag;
#endif

std::size_t AlignUp(std::size_t n, std::size_t nAlign) { return (n + nAlign - 1) & ~(nAlign - 1); }

// A block is filled from its start to its end: its whole pages are faulted in
// by one call instead of one fault each (a fault costs most in a virtual
// machine). Where the system cannot, the pages come as they are touched.
void Populate(void* p, std::size_t nSize)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    static const std::uintptr_t nPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t nFrom = (reinterpret_cast<std::uintptr_t>(p) + nPage - 1) & ~(nPage - 1);
    const std::uintptr_t nTo = (reinterpret_cast<std::uintptr_t>(p) + nSize) & ~(nPage - 1);
    if (nTo > nFrom) madvise(reinterpret_cast<void*>(nFrom), nTo - nFrom, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)nSize;
#endif
}

Tag& TagOf(void* p) { return *reinterpret_cast<Tag*>(static_cast<char*>(p) - kTag); }

void* FromHeap(std::size_t nSize, std::size_t nAlign, bool bThrow)
{
    const std::size_t nFront = AlignUp(kTag, nAlign);
    if (nSize > std::numeric_limits<std::size_t>::max() - nFront) {
        if (bThrow) throw std::bad_alloc();
        return nullptr;
    }
    char* pBase = static_cast<char*>(bThrow ? ::operator new(nSize + nFront)
                                            : ::operator new(nSize + nFront, std::nothrow));
    if (pBase == nullptr) return nullptr;
    void* p = pBase + nFront;
    TagOf(p) = 1 + 2 * static_cast<Tag>(nFront);
    return p;
}

}  // namespace

class CNodeArena {
public:
    CNodeArena() = default;
    CNodeArena(const CNodeArena&) = delete;
    CNodeArena& operator=(const CNodeArena&) = delete;

    // Null when no block can be had (the caller falls back or fails).
    void* Allocate(std::size_t nSize, std::size_t nAlign) noexcept
    {
        std::size_t nAt = AlignUp(m_nUsed + kFront, nAlign);
        if (m_pBlock == nullptr || nAt + nSize > m_nBlock) {
            if (!NewBlock()) return nullptr;
            nAt = AlignUp(m_nUsed + kFront, nAlign);
        }
        void* p = m_pBlock + nAt;
        m_nUsed = nAt + nSize;
#if defined(KAQV_ARENA_ASAN)
        Unpoison(static_cast<char*>(p) - kFront, kFront + nSize);
        SizeOf(p) = nSize;
#endif
        TagOf(p) = reinterpret_cast<Tag>(this);
        ++m_nMade;
        return p;
    }

    // p freed; the last one frees the arena once it is closed.
    void Release(void* p) noexcept
    {
#if defined(KAQV_ARENA_ASAN)
        Poison(static_cast<char*>(p) - kFront, kFront + SizeOf(p));
#else
        (void)p;
#endif
        if (m_nLive.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // No more allocations: from now on the count of live ones is exact.
    void Close() noexcept
    {
        const std::intptr_t nDelta = m_nMade - kOpen;
        if (m_nLive.fetch_add(nDelta, std::memory_order_acq_rel) + nDelta == 0) delete this;
    }

private:
    // While open, the count starts this high, so that frees before the close
    // never bring it to zero.
    static constexpr std::intptr_t kOpen = std::numeric_limits<std::intptr_t>::max() / 4;

    struct CBlockHead {
        CBlockHead* m_pNext;
        std::size_t m_nSize;
    };

    ~CNodeArena()
    {
        while (m_pHead != nullptr) {
            CBlockHead* pNext = m_pHead->m_pNext;
#if defined(KAQV_ARENA_ASAN)
            Unpoison(m_pHead, m_pHead->m_nSize);
#endif
            ::operator delete(m_pHead);
            m_pHead = pNext;
            g_nBlocks.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    bool NewBlock() noexcept
    {
        const std::size_t nSpan =
            m_pHead == nullptr ? kFirstBlock : std::min(2 * (m_nBlock + kHeapHeaderRoom), kLargestBlock);
        const std::size_t nBlock = nSpan - kHeapHeaderRoom;
        void* pMemory = ::operator new(nBlock, std::nothrow);
        if (pMemory == nullptr) return false;
        Populate(pMemory, nBlock);
        CBlockHead* pHead = static_cast<CBlockHead*>(pMemory);
        pHead->m_pNext = m_pHead;
        pHead->m_nSize = nBlock;
        m_pHead = pHead;
#if defined(KAQV_ARENA_ASAN)
        Poison(pHead + 1, nBlock - sizeof(CBlockHead));
#endif
        m_pBlock = static_cast<char*>(pMemory);
        m_nBlock = nBlock;
        m_nUsed = sizeof(CBlockHead);
        g_nBlocks.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    std::atomic<std::intptr_t> m_nLive{kOpen};
    std::intptr_t m_nMade = 0;  // counted by the thread that has it open
    CBlockHead* m_pHead = nullptr;
    char* m_pBlock = nullptr;
    std::size_t m_nBlock = 0;
    std::size_t m_nUsed = 0;
};

namespace {

// This thread's open scope and its arena, made on its first allocation; one
// thread-local object, so that an allocation looks it up once.
struct CThreadArena {
    CNodeArena* m_pArena = nullptr;
    bool m_bOpen = false;
};
thread_local CThreadArena t_arena;

CNodeArena* OpenArena() noexcept
{
    CThreadArena& rThread = t_arena;
    if (!rThread.m_bOpen) return nullptr;
    if (rThread.m_pArena == nullptr) rThread.m_pArena = new (std::nothrow) CNodeArena;
    return rThread.m_pArena;
}

void* Allocate(std::size_t nSize, std::size_t nAlign, bool bThrow)
{
    nAlign = std::max(nAlign, alignof(Tag));  // the word in front is read as one
    if (nSize <= kLargestInArena) {
        if (CNodeArena* pArena = OpenArena()) {
            if (void* p = pArena->Allocate(nSize, nAlign)) return p;
        }
    }
    return FromHeap(nSize, nAlign, bThrow);
}

}  // namespace

CNodeArenaScope::CNodeArenaScope() noexcept : m_pOuter(t_arena.m_pArena), m_bOuterOpen(t_arena.m_bOpen)
{
    t_arena.m_pArena = nullptr;
    t_arena.m_bOpen = true;
}

CNodeArenaScope::~CNodeArenaScope()
{
    if (t_arena.m_pArena != nullptr) t_arena.m_pArena->Close();
    t_arena.m_pArena = m_pOuter;
    t_arena.m_bOpen = m_bOuterOpen;
}

void* AllocateNodeMemory(std::size_t nSize, std::size_t nAlign) { return Allocate(nSize, nAlign, true); }

void* AllocateNodeMemoryNoThrow(std::size_t nSize, std::size_t nAlign) noexcept
{
    try {
        return Allocate(nSize, nAlign, false);
    } catch (...) {
        return nullptr;
    }
}

void FreeNodeMemory(void* p) noexcept
{
    if (p == nullptr) return;
    const Tag tag = TagOf(p);
    if ((tag & 1) != 0) {
        ::operator delete(static_cast<char*>(p) - (tag >> 1));
        return;
    }
    reinterpret_cast<CNodeArena*>(tag)->Release(p);
}

std::size_t NodeArenaBlocks() noexcept { return g_nBlocks.load(std::memory_order_relaxed); }

}  // namespace Trelis
