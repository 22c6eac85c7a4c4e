// The one rule of GBK (code page 936) bytes every reader of this system's
// text shares: a byte 0x81..0xFE starts a two-byte character. Inline and
// C++14-clean, for it is included by the installed CString.h.
#pragma once

namespace platform {

constexpr unsigned char kGbkLeadFirst = 0x81;
constexpr unsigned char kGbkLeadLast = 0xFE;

// True when b starts a two-byte GBK character.
constexpr bool IsGbkLeadByte(unsigned char b) noexcept { return b >= kGbkLeadFirst && b <= kGbkLeadLast; }
// True when b may follow a lead byte: 0x40..0xFE but 0x7F.
constexpr bool IsGbkTrailByte(unsigned char b) noexcept { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace platform
