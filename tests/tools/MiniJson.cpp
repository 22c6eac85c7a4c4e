/*
 * Turns JSON text into a tree of CJson values and looks members up in it. ParseJson runs a
 * recursive descent parser: Value picks a reader by the next character, and Array and Object call
 * Value again for their contents. All readers share one position in the text, which each leaves
 * just behind what it consumed. Malformed text that is noticed ends in an exception with the
 * offset, so no partial tree is returned.
 */
#include "MiniJson.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace kaqvtest {
namespace {

// Holds a reference to the text, which must outlive the parser; ParseJson uses it within a single
// expression.
class CParser {
public:
    explicit CParser(const std::string& strText) : m_str(strText) {}

    // One value must fill the text: after "1 2" the position stands at the 2, which is refused.
    CJson Document()
    {
        CJson value = Value();
        SkipSpace();
        if (m_nAt != m_str.size()) Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const char* pszWhat) const
    {
        throw std::runtime_error(std::string("JSON: ") + pszWhat + " at offset " + std::to_string(m_nAt));
    }

    void SkipSpace()
    {
        while (m_nAt < m_str.size() &&
               (m_str[m_nAt] == ' ' || m_str[m_nAt] == '\n' || m_str[m_nAt] == '\r' || m_str[m_nAt] == '\t'))
            ++m_nAt;
    }

    // Skips white space first and takes ch if it comes next. On false the white space is still
    // consumed, but nothing else.
    bool Eat(char ch)
    {
        SkipSpace();
        if (m_nAt < m_str.size() && m_str[m_nAt] == ch) {
            ++m_nAt;
            return true;
        }
        return false;
    }

    void Expect(char ch)
    {
        if (!Eat(ch)) Fail("unexpected character");
    }

    bool Word(const char* pszWord)
    {
        std::string strWord(pszWord);
        if (m_str.compare(m_nAt, strWord.size(), strWord) != 0) return false;
        m_nAt += strWord.size();
        return true;
    }

    CJson Value()
    {
        SkipSpace();
        if (m_nAt >= m_str.size()) Fail("missing value");
        CJson value;
        char ch = m_str[m_nAt];
        if (ch == '{') return Object();
        if (ch == '[') return Array();
        if (ch == '"') {
            value.m_nType = CJson::EType::String;
            value.m_str = String();
        } else if (Word("true")) {
            value.m_nType = CJson::EType::Bool;
            value.m_b = true;
        } else if (Word("false")) {
            value.m_nType = CJson::EType::Bool;
        } else if (Word("null")) {
            value.m_nType = CJson::EType::Null;
        } else {
            // Whatever matched nothing above is tried as a number, so stray characters end in "not
            // a value".
            value.m_nType = CJson::EType::Number;
            value.m_d = Number();
        }
        return value;
    }

    double Number()
    {
        const char* pBegin = m_str.c_str() + m_nAt;
        char* pEnd = nullptr;
        double d = std::strtod(pBegin, &pEnd);
        // strtod leaves pEnd at the start when it could convert nothing.
        if (pEnd == pBegin) Fail("not a value");
        m_nAt += static_cast<size_t>(pEnd - pBegin);
        return d;
    }

    // Writes one code point as 1 to 4 bytes. U+4E2D takes the three-byte branch: 0xE0 | 4, 0x80 |
    // 0x38 and 0x80 | 0x2D give E4 B8 AD.
    void AppendUtf8(unsigned long nCode, std::string& strOut)
    {
        if (nCode < 0x80) {
            strOut += static_cast<char>(nCode);
        } else if (nCode < 0x800) {
            strOut += static_cast<char>(0xC0 | (nCode >> 6));
            strOut += static_cast<char>(0x80 | (nCode & 0x3F));
        } else if (nCode < 0x10000) {
            strOut += static_cast<char>(0xE0 | (nCode >> 12));
            strOut += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
            strOut += static_cast<char>(0x80 | (nCode & 0x3F));
        } else {
            strOut += static_cast<char>(0xF0 | (nCode >> 18));
            strOut += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
            strOut += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
            strOut += static_cast<char>(0x80 | (nCode & 0x3F));
        }
    }

    unsigned long Hex4()
    {
        if (m_nAt + 4 > m_str.size()) Fail("short \\u escape");
        unsigned long n = std::strtoul(m_str.substr(m_nAt, 4).c_str(), nullptr, 16);
        m_nAt += 4;
        return n;
    }

    std::string String()
    {
        Expect('"');
        std::string strOut;
        while (true) {
            if (m_nAt >= m_str.size()) Fail("unterminated string");
            char ch = m_str[m_nAt++];
            if (ch == '"') return strOut;
            // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
            // be negative and pass for control characters.
            if (static_cast<unsigned char>(ch) < 0x20) Fail("control character in string");
            if (ch != '\\') {
                strOut += ch;
                continue;
            }
            if (m_nAt >= m_str.size()) Fail("unterminated escape");
            char esc = m_str[m_nAt++];
            switch (esc) {
                case '"':
                case '\\':
                case '/':
                    strOut += esc;
                    break;
                case 'n':
                    strOut += '\n';
                    break;
                case 'r':
                    strOut += '\r';
                    break;
                case 't':
                    strOut += '\t';
                    break;
                case 'b':
                    strOut += '\b';
                    break;
                case 'f':
                    strOut += '\f';
                    break;
                case 'u': {
                    unsigned long nCode = Hex4();
                    if (nCode >= 0xD800 && nCode < 0xDC00 && Word("\\u")) {
                        // Joins a surrogate pair into one code point. For D83D DE00: 0x3D << 10 is
                        // 0xF400, plus 0x200 is 0xF600, plus 0x10000 is 0x1F600.
                        nCode = 0x10000 + ((nCode - 0xD800) << 10) + (Hex4() - 0xDC00);
                    }
                    AppendUtf8(nCode, strOut);
                    break;
                }
                default:
                    Fail("bad escape");
            }
        }
    }

    CJson Array()
    {
        Expect('[');
        CJson value;
        value.m_nType = CJson::EType::Array;
        // The empty array needs its own exit, because the loop below demands a value at once. For
        // the same reason a comma before the closing bracket is refused.
        if (Eat(']')) return value;
        do {
            value.m_arr.push_back(Value());
        } while (Eat(','));
        Expect(']');
        return value;
    }

    CJson Object()
    {
        Expect('{');
        CJson value;
        value.m_nType = CJson::EType::Object;
        if (Eat('}')) return value;
        do {
            SkipSpace();
            std::string strKey = String();
            Expect(':');
            CJson member = Value();
            // Keys and values are parallel lists: the same index must belong to the same member,
            // as the lookup by key relies on it. A repeated key is kept twice, and the lookup
            // finds the first.
            value.m_keys.push_back(strKey);
            value.m_values.push_back(std::move(member));
        } while (Eat(','));
        Expect('}');
        return value;
    }

    const std::string& m_str;
    size_t m_nAt = 0;
};

}  // namespace

bool CJson::Has(const std::string& strKey) const
{
    return std::find(m_keys.begin(), m_keys.end(), strKey) != m_keys.end();
}

// Throws for an unknown key instead of adding it; call Has first where a member is optional.
const CJson& CJson::operator[](const std::string& strKey) const
{
    auto it = std::find(m_keys.begin(), m_keys.end(), strKey);
    if (it != m_keys.end()) return m_values[static_cast<size_t>(it - m_keys.begin())];
    throw std::out_of_range("no JSON member " + strKey);
}

// The parser fills m_arr for arrays alone, so an index into any other kind of value it made throws
// too.
const CJson& CJson::operator[](size_t nIndex) const
{
    if (nIndex >= m_arr.size()) throw std::out_of_range("JSON index " + std::to_string(nIndex));
    return m_arr[nIndex];
}

CJson ParseJson(const std::string& strText) { return CParser(strText).Document(); }

}  // namespace kaqvtest
