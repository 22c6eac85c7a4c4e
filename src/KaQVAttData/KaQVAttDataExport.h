// Export macro of the KaQVAttData shared library: symbols are hidden unless marked.
#pragma once

#if defined(_WIN32)
#  if defined(KAQVATTDATA_BUILDING)
#    define KAQVATTDATA_API __declspec(dllexport)
#  else
#    define KAQVATTDATA_API __declspec(dllimport)
#  endif
#else
#  define KAQVATTDATA_API __attribute__((visibility("default")))
#endif

// Internal classes and functions are exported only from a build of the tests
// or benchmarks (which reach them directly); a shipped library hides them.
#if defined(KAQVATTDATA_EXPORT_INTERNALS)
#  define KAQVATTDATA_INTERNAL KAQVATTDATA_API
#else
#  define KAQVATTDATA_INTERNAL
#endif
