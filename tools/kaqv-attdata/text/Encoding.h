// The terminal speaks UTF-8, the library GBK: every text crosses here.
#pragma once

#include <string>
#include <string_view>

namespace kaqvtool {

// GBK bytes of UTF-8 text. Throws CToolError(ExitEncoding) naming strWhat
// and the character when the text is not UTF-8 or a character has no GBK form.
std::string ToGbk(std::string_view strUtf8, std::string_view strWhat);

// Whether every byte is below 0x80 (the same text in GBK and in UTF-8).
bool IsAscii(std::string_view str);

// UTF-8 of GBK text; a byte that does not convert becomes U+FFFD.
std::string ToUtf8(std::string_view strGbk);

// As ToUtf8, but every occurrence of strRaw (a file path inside a library
// message, in the system's own form) becomes strShown (its UTF-8 form).
std::string ToUtf8Keeping(std::string_view strGbk, std::string_view strRaw, std::string_view strShown);

// strUtf8 safe for a terminal: control bytes (C0, DEL, C1) become \xHH, so
// that no name can move the cursor, clear the screen or set a title.
std::string ShowText(std::string_view strUtf8);

// A GBK node name for the terminal: ShowText of its UTF-8, "" for the empty
// name; bInPath also writes a "\\" inside the name as \x5c, so that it cannot
// be read as a separator of the path it is shown in.
std::string ShowName(std::string_view strGbk, bool bInPath = false);

// strUtf8 cut to at most nColumns terminal columns, "…" marking the cut; for
// names and values echoed in error lines.
std::string Shorten(std::string_view strUtf8, int nColumns = 80);

// Columns the UTF-8 text takes at a terminal (CJK characters take two).
int DisplayWidth(std::string_view strUtf8);

}  // namespace kaqvtool
