// Export macro of the Trelis shared library: symbols are hidden unless marked.
#pragma once

#if defined(_WIN32)
#if defined(TRELIS_BUILDING)
#define TRELIS_API __declspec(dllexport)
#else
#define TRELIS_API __declspec(dllimport)
#endif
#else
#define TRELIS_API __attribute__((visibility("default")))
#endif
