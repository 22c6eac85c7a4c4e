// C run-time style helpers for GBK text and decimal parsing.
#pragma once

#include <string_view>

#include "platform/PlatformExport.h"

namespace platform {

// Decimal parsing by the rules of atoi/atol: leading white space, optional
// sign, digits up to the first other character; no digits reads 0.
KAQVPLATFORM_API long ParseLong(std::string_view text);
// Decimal number with optional fraction by the rules of atof (no exponent
// needed by callers, but accepted); no number reads 0.
KAQVPLATFORM_API double ParseDouble(std::string_view text);

// Byte position of the first character ch at or after nStart, multibyte-aware; -1 if none.
KAQVPLATFORM_API int MbFind(std::string_view text, char ch, int nStart = 0);
// Byte position of the last character ch, multibyte-aware; -1 if none.
KAQVPLATFORM_API int MbReverseFind(std::string_view text, char ch);
// Byte position where sub starts at a character boundary at or after nStart; -1 if none.
KAQVPLATFORM_API int MbFindSub(std::string_view text, std::string_view sub, int nStart = 0);

}  // namespace platform
