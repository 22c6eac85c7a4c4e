// The terminal speaks UTF-8, the library GBK: every text crosses here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Whether str is UTF-8 in its shortest form, without surrogates.
bool IsUtf8(std::string_view str);

// strUtf8 safe for a terminal: control bytes (C0, DEL, C1) and bytes that are
// not UTF-8 become \xHH, so that no name can move the cursor, clear the
// screen or set a title, and nothing shows as garbage.
std::string ShowText(std::string_view strUtf8);

// A GBK node name for the terminal: ShowText of its UTF-8, "" for the empty
// name. bInPath: for a component path, where "\xHH" stands for a byte and any
// other "\" separates names: a "\" or "/" inside the name is written \x5c or
// \x2f, and an "x" beginning it before two hex digits \x78, so that no two
// paths are shown alike and SplitShownPath reads every one back.
std::string ShowName(std::string_view strGbk, bool bInPath = false);

// The names of a component path as typed or as shown (UTF-8): "\" and "/"
// separate them, "\xHH" is the byte HH inside a name.
std::vector<std::string> SplitShownPath(std::string_view strTyped);

// strUtf8 cut to at most nColumns terminal columns, "…" marking the cut; for
// names and values echoed in error lines.
std::string Shorten(std::string_view strUtf8, int nColumns = 80);

// Columns the UTF-8 text takes at a terminal (CJK characters take two).
int DisplayWidth(std::string_view strUtf8);

}  // namespace kaqvtool
