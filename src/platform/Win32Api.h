// The Win32 API for the platform layer's Windows forms (the *Win32.cpp files),
// trimmed of what clashes with our names. Included by nothing else.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace platform::detail {

// Why a Win32 error happened, in words (never empty).
std::string Win32Message(unsigned long nError);

}  // namespace platform::detail
#endif
