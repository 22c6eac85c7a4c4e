// Texts in the file: what XML 1.0 and GBK can carry, escaping and decoding.
// Private to Trelis.
#pragma once

#include <string>
#include <string_view>

namespace Trelis {

// True when lead/trail form a GBK character that the system's GBK converter
// knows. False too while that converter cannot be loaded: bNoConverter then
// answers true (and false otherwise).
bool IsGbkPair(unsigned char nLead, unsigned char nTrail, bool& bNoConverter);

// How a text must be written in an attribute value.
enum class ETextForm { Plain, Escaped, Hex };
ETextForm ClassifyText(std::string_view str);

// Appends str with the XML special characters and tab, LF, CR as references.
void AppendEscaped(std::string& strOut, std::string_view str);
// Appends the bytes of str as upper-case hexadecimal digits.
void AppendHex(std::string& strOut, std::string_view str);

// Decodes a raw attribute value as the parser left it (references not yet
// expanded): references become GBK bytes, raw white space becomes blanks, the
// bytes must be GBK. On failure returns false, pErrAt points at the offending
// character and strWhy says what is wrong.
bool DecodeValue(const char* pszRaw, std::string& strOut, const char*& pErrAt, std::string& strWhy);
// Decodes a value written in hexadecimal form; same failure answer.
bool DecodeHex(const char* pszRaw, std::string& strOut, const char*& pErrAt, std::string& strWhy);

}  // namespace Trelis
