// The bytes of heap in use by live allocations (Linux: glibc's count, or
// AddressSanitizer's when it is built in).
#pragma once

#if !defined(_WIN32)
#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KAQV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAQV_TEST_ASAN 1
#endif
#endif
#ifdef KAQV_TEST_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kaqvtest {

inline long HeapInUse()
{
#ifdef KAQV_TEST_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

}  // namespace kaqvtest
#endif  // !_WIN32
