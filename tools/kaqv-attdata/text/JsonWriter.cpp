/*
 * Writes JSON straight to the stream as the calls come, keeping only one flag per open object or
 * array. Every value and key goes through BeforeValue, which decides whether a comma and a new
 * line are due; Key then marks the next value as belonging on the same line. The caller must pair
 * each Begin with its End and put a Key before each value in an object, as nothing here checks it.
 */
#include "text/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace kaqvtool {
namespace {

constexpr size_t kMaxIndentLevels = 32;
constexpr char kIndent[2 * kMaxIndentLevels + 1] =
    "                                                                ";

}  // namespace

CJsonWriter::~CJsonWriter()
{
    if (m_bWroteTop) m_out << '\n';
}

std::string CJsonWriter::Quote(std::string_view str)
{
    std::string strOut = "\"";
    for (char ch : str) {
        auto b = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                strOut += "\\\"";
                break;
            case '\\':
                strOut += "\\\\";
                break;
            case '\n':
                strOut += "\\n";
                break;
            case '\r':
                strOut += "\\r";
                break;
            case '\t':
                strOut += "\\t";
                break;
            case '\b':
                strOut += "\\b";
                break;
            case '\f':
                strOut += "\\f";
                break;
            default:
                // Tested on the unsigned byte: where char is signed, UTF-8 bytes from 0x80 up are
                // negative and would pass for control characters.
                if (b < 0x20 || b == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", b);
                    strOut += buf;
                } else {
                    strOut += ch;
                }
        }
    }
    return strOut + "\"";
}

void CJsonWriter::NewLine()
{
    // Indents stop at a fixed depth, so that a deep tree's JSON stays linear in its size.
    m_out << '\n' << std::string_view(kIndent, 2 * std::min(m_arrHasMembers.size(), kMaxIndentLevels));
}

void CJsonWriter::BeforeValue()
{
    m_bWroteTop = true;
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (m_arrHasMembers.empty()) return;
    // The flag of the innermost container: false before its first member, which therefore gets a
    // new line but no comma.
    if (m_arrHasMembers.back()) m_out << ',';
    m_arrHasMembers.back() = true;
    NewLine();
}

CJsonWriter& CJsonWriter::Key(std::string_view strKey)
{
    BeforeValue();
    m_out << Quote(strKey) << ": ";
    m_bAfterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::BeginObject()
{
    BeforeValue();
    m_out << '{';
    m_arrHasMembers.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray()
{
    BeforeValue();
    m_out << '[';
    m_arrHasMembers.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::Close(char ch)
{
    bool bHadMembers = !m_arrHasMembers.empty() && m_arrHasMembers.back();
    // Popped before the new line, so that the bracket stands at the outer indent. An empty
    // container closes on the same line, as {} or [].
    if (!m_arrHasMembers.empty()) m_arrHasMembers.pop_back();
    if (bHadMembers) NewLine();
    m_out << ch;
    return *this;
}

CJsonWriter& CJsonWriter::EndObject() { return Close('}'); }
CJsonWriter& CJsonWriter::EndArray() { return Close(']'); }

CJsonWriter& CJsonWriter::String(std::string_view str)
{
    BeforeValue();
    m_out << Quote(str);
    return *this;
}

CJsonWriter& CJsonWriter::Int(long long n)
{
    BeforeValue();
    m_out << n;
    return *this;
}

CJsonWriter& CJsonWriter::Number(double d)
{
    // JSON has no NaN or infinity. Null calls BeforeValue itself, so it must not have run here
    // already.
    if (!std::isfinite(d)) return Null();
    BeforeValue();
    char buf[32];
    // Gives the shortest digits that read back as the same double, such as 0.1, whatever the
    // locale.
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    m_out << std::string_view(buf, static_cast<size_t>(res.ptr - buf));
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool b)
{
    BeforeValue();
    m_out << (b ? "true" : "false");
    return *this;
}

CJsonWriter& CJsonWriter::Null()
{
    BeforeValue();
    m_out << "null";
    return *this;
}

}  // namespace kaqvtool
