// A small JSON writer for --json: objects and arrays, two-space indents.
// Strings must be UTF-8; they are escaped, nothing else is checked.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

namespace kaqvtool {

class CJsonWriter {
public:
    explicit CJsonWriter(std::ostream& out) : m_out(out) {}
    // Ends the last line once the top value is complete.
    ~CJsonWriter();

    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();
    // The member name of the next value inside an object.
    CJsonWriter& Key(std::string_view strKey);

    CJsonWriter& String(std::string_view str);
    CJsonWriter& Int(long long n);
    CJsonWriter& Number(double d);
    CJsonWriter& Bool(bool b);
    CJsonWriter& Null();

    // JSON string literal of str, quotes included.
    static std::string Quote(std::string_view str);

private:
    void BeforeValue();
    CJsonWriter& Close(char ch);
    void NewLine();

    std::ostream& m_out;
    std::vector<bool> m_arrHasMembers;  // one per open object or array
    bool m_bAfterKey = false;
    bool m_bWroteTop = false;
};

}  // namespace kaqvtool
