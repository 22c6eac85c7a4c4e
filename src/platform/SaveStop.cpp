#include "platform/SaveStop.h"

#include "platform/SaveCount.h"

#include <atomic>

namespace platform {
namespace {

// Read in signal handlers: these must not take a lock.
static_assert(ATOMIC_BOOL_LOCK_FREE == 2 && ATOMIC_INT_LOCK_FREE == 2, "lock-free atomics are needed");
std::atomic<bool> g_bStopped{false};
std::atomic<int> g_nUnderWay{0};

}  // namespace

void StopSaves() noexcept { g_bStopped.store(true); }

bool SavesStopped() noexcept { return g_bStopped.load(); }

int SavesUnderWay() noexcept { return g_nUnderWay.load(); }

namespace detail {
void SaveBegins() noexcept { g_nUnderWay.fetch_add(1); }
void SaveEnds() noexcept { g_nUnderWay.fetch_sub(1); }
}  // namespace detail

}  // namespace platform
