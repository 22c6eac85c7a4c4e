// Export macro of the KaQVAttData shared library: symbols are hidden unless marked.
#pragma once

#if defined(_WIN32)
#if defined(KAQVATTDATA_BUILDING)
#define KAQVATTDATA_API __declspec(dllexport)
#else
#define KAQVATTDATA_API __declspec(dllimport)
#endif
#else
#define KAQVATTDATA_API __attribute__((visibility("default")))
#endif

// Internal classes and functions are never exported: tests and benchmarks link
// the library's objects into their programs instead.
#define KAQVATTDATA_INTERNAL
