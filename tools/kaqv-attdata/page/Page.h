// The self-contained HTML page of view and diff --html: the page's own HTML,
// style and script (built into the tool) around one block of data in JSON.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandArgs.h"

namespace kaqvtool {

// Compact JSON for the page's data block, written through to the output in
// blocks. A "<" never appears as itself (it is written \u003c), so no text can
// end the script element the data sits in.
class CPageJson {
public:
    explicit CPageJson(std::ostream& out) : m_out(out) {}
    ~CPageJson() = default;

    // Punctuation and numbers as they are.
    CPageJson& Raw(std::string_view str)
    {
        m_str.append(str);
        return *this;
    }
    CPageJson& Int(long long n);
    // A JSON string of UTF-8 text.
    CPageJson& String(std::string_view strUtf8);
    // ',' before every member of an array or object but the first.
    CPageJson& Comma(bool& bFirst)
    {
        if (!bFirst) m_str += ',';
        bFirst = false;
        return *this;
    }
    // Hands what is buffered to the output once it is large.
    void Flush(bool bAll = false);

private:
    std::ostream& m_out;
    std::string m_str;
};

enum class EPageKind { View, Diff };

// Where a page goes: standard output for "-o -", else the file -o names.
// Refuses (CToolError(ExitRefused)) an output that is one of arrInputs, the
// files read, however it is named (links included).
class CPageOutput {
public:
    CPageOutput(const CCommandArgs& args, const std::vector<std::string>& arrInputs);
    ~CPageOutput();
    CPageOutput(const CPageOutput&) = delete;
    CPageOutput& operator=(const CPageOutput&) = delete;

    // Writes the page's HTML up to its data block; the data follows on Stream().
    void Begin(EPageKind nKind, const std::string& strTitle);
    std::ostream& Stream() { return *m_pOut; }
    // The rest of the page after the data; throws CToolError(ExitOutput) when a write failed.
    void End();

private:
    std::string m_strPath;  // the file (UTF-8 as typed), empty for standard output
    std::ostream* m_pOut = nullptr;
    struct CFile;
    CFile* m_pFile = nullptr;
};

// Text for HTML character data or an attribute value: & < > " ' escaped.
std::string HtmlText(std::string_view strUtf8);

}  // namespace kaqvtool
