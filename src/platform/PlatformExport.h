// Export macro of the KaQVPlatform shared library: symbols are hidden unless marked.
#pragma once

#if defined(_WIN32)
#if defined(KAQVPLATFORM_BUILDING)
#define KAQVPLATFORM_API __declspec(dllexport)
#else
#define KAQVPLATFORM_API __declspec(dllimport)
#endif
#else
#define KAQVPLATFORM_API __attribute__((visibility("default")))
#endif
