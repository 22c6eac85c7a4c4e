// Export macro of the KaQVSysData shared library: symbols are hidden unless marked.
#pragma once

#if defined(_WIN32)
#if defined(KAQVSYSDATA_BUILDING)
#define KAQVSYSDATA_API __declspec(dllexport)
#else
#define KAQVSYSDATA_API __declspec(dllimport)
#endif
#else
#define KAQVSYSDATA_API __attribute__((visibility("default")))
#endif
