// C run-time style helpers for GBK text and decimal parsing.
#pragma once

#include <string_view>
#include <vector>

#include "platform/GbkByte.h"
#include "platform/PlatformExport.h"

namespace platform {

// Decimal parsing by the rules of atol: leading white space, optional sign,
// digits up to the first other character; no digits reads 0; saturates at the
// ends of the long range.
KAQVPLATFORM_API long ParseLong(std::string_view text);
// The same by the rules of atoi, saturating at the ends of the int range.
KAQVPLATFORM_API int ParseInt(std::string_view text);
// Decimal number by the rules of atof for decimal text: white space, sign,
// digits with an optional point and exponent; no number reads 0. Hexadecimal,
// infinity and NaN forms read 0; a value beyond the double range reads as the
// largest double. Independent of the locale.
KAQVPLATFORM_API double ParseDouble(std::string_view text);

// Byte position of the first character ch at or after nStart, multibyte-aware; -1 if none.
KAQVPLATFORM_API int MbFind(std::string_view text, char ch, int nStart = 0);
// Byte position of the last character ch, multibyte-aware; -1 if none.
KAQVPLATFORM_API int MbReverseFind(std::string_view text, char ch);
// The parts of text between the characters ch, in one pass (multibyte-aware);
// empty parts are kept, so n separators give n + 1 parts.
KAQVPLATFORM_API std::vector<std::string_view> MbSplit(std::string_view text, char ch);
// True when the last character of text is a lead byte without its trail byte:
// followed by a separator it would read as one character with it.
KAQVPLATFORM_API bool MbEndsInLeadByte(std::string_view text);
// Byte position where sub starts at a character boundary at or after nStart; -1 if none.
KAQVPLATFORM_API int MbFindSub(std::string_view text, std::string_view sub, int nStart = 0);

}  // namespace platform
