// Memory of the nodes a file is read into (private to Trelis).
//
// Reading a file makes a great many small blocks (nodes and their lists of
// texts) that mostly live and die together. While a CScope is open on a
// thread, the nodes and lists made there take their memory from one arena of
// large blocks: making one is a pointer bump, faulting in pages in order, and
// once the last of them is freed the arena hands back a few large blocks.
// Outside a scope they come from the heap. Each allocation carries a word in
// front saying where it came from, so both kinds are freed the same way, in
// any order, from any thread.
//
// What a tree frees before the arena goes (a node deleted by an edit) is not
// reused: the arena lives until its last allocation is freed, so it holds at
// most what the one file made.
#pragma once

#include <cstddef>

namespace Trelis {

class CNodeArena;

// Opens an arena for this thread's node allocations until the scope ends.
// Scopes nest: the inner one's allocations go to an arena of their own.
class CNodeArenaScope {
public:
    CNodeArenaScope() noexcept;
    ~CNodeArenaScope();
    CNodeArenaScope(const CNodeArenaScope&) = delete;
    CNodeArenaScope& operator=(const CNodeArenaScope&) = delete;

private:
    CNodeArena* m_pOuter;
    bool m_bOuterOpen;
};

// nSize bytes aligned to nAlign (a power of two, at most that of
// std::max_align_t): from the open arena, else from the heap. Throws
// std::bad_alloc; the second form answers null instead.
void* AllocateNodeMemory(std::size_t nSize, std::size_t nAlign);
void* AllocateNodeMemoryNoThrow(std::size_t nSize, std::size_t nAlign) noexcept;
// Frees what either of them gave; null does nothing.
void FreeNodeMemory(void* p) noexcept;
// Asks for the memory that FreeNodeMemory(p) will read, ahead of it.
inline void PrefetchFree(const void* p) noexcept
{
#if defined(__GNUC__)
    if (p != nullptr) __builtin_prefetch(static_cast<const char*>(p) - sizeof(void*));
#else
    (void)p;
#endif
}

// The live large blocks of every arena of the process (for tests).
std::size_t NodeArenaBlocks() noexcept;

}  // namespace Trelis
