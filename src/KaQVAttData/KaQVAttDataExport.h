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
