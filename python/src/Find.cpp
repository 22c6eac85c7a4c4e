// find: the items that pass every test given, the tests of the command-line
// tool's find: a glob on the name, and attribute tests KEY, KEY=VALUE, KEY<N,
// KEY>N, KEY<=N, KEY>=N and KEY~REGEX (RE2 syntax, searched in the value:
// a pattern meets file content, so the engine must run in linear time).
#include <re2/re2.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "Project.h"
#include "Text.h"

namespace kqpy {
namespace {

// m_nOp decides which operand field counts: m_strValue for Equal, m_dNumber for the four
// comparisons, m_pRegex for Match, none for Has. Passes dereferences m_pRegex for Match without a
// check, so the parser must set the two together.
struct CAttrTest {
    enum class EOp { Has, Equal, Less, Greater, LessEqual, GreaterEqual, Match };
    CString m_strKey;
    EOp m_nOp = EOp::Has;
    CString m_strValue;  // for Equal
    double m_dNumber = 0;
    // RE2 objects cannot be copied, and tests are held by value in a vector; sharing the compiled
    // pattern lets a test be copied.
    std::shared_ptr<RE2> m_pRegex;  // on the value's UTF-8
};

// The number a whole text reads as (white space after it allowed), or nothing.
std::optional<double> ReadNumber(const std::string& strText)
{
    const char* psz = strText.c_str();
    char* pEnd = nullptr;
    // strtod skips leading white space and also takes exponents, "inf" and "nan". "12.5 " gives
    // 12.5; "12mm" stops at the m and, like an empty text, gives nothing.
    double d = std::strtod(psz, &pEnd);
    if (pEnd == psz) return std::nullopt;
    while (*pEnd == ' ' || *pEnd == '\t') ++pEnd;
    if (*pEnd != '\0') return std::nullopt;
    return d;
}

CAttrTest ParseAttrTest(py::handle typed)
{
    if (!PyUnicode_Check(typed.ptr())) throw py::type_error("an attribute test must be str");
    const std::string strTyped = py::cast<std::string>(typed);
    const std::string strShown = py::cast<std::string>(py::repr(typed));
    CAttrTest test;
    // The first operator character ends the key, so later ones belong to the operand: "KEY=a<b"
    // tests KEY for the value "a<b". Without any, substr takes the whole text and the test is Has.
    size_t nOp = strTyped.find_first_of("=<>~");
    py::str key(strTyped.substr(0, nOp));
    if (strTyped.substr(0, nOp).empty()) {
        throw py::value_error("the test " + strShown +
                              " names no key (KEY, KEY=VALUE, KEY<N, KEY>N, KEY<=N, KEY>=N or KEY~REGEX)");
    }
    test.m_strKey = ToGbk(key, "attribute key");
    if (nOp == std::string::npos) return test;
    char chOp = strTyped[nOp];
    // Only < and > may be followed by =. For "WIDTH<=300", nOp is 5, bOrEqual is true and the
    // operand starts at 7: "300".
    bool bOrEqual = (chOp == '<' || chOp == '>') && nOp + 1 < strTyped.size() && strTyped[nOp + 1] == '=';
    std::string strOperand = strTyped.substr(nOp + (bOrEqual ? 2 : 1));
    if (chOp == '=') {
        test.m_nOp = CAttrTest::EOp::Equal;
        test.m_strValue = ToGbk(py::str(strOperand), "attribute value");
        return test;
    }
    if (chOp == '~') {
        test.m_nOp = CAttrTest::EOp::Match;
        RE2::Options options;
        options.set_log_errors(false);
        // The pattern is compiled once here and reused for each item. RE2 throws nothing for a bad
        // pattern, so ok() must be asked before the test is used.
        test.m_pRegex = std::make_shared<RE2>(strOperand, options);
        if (!test.m_pRegex->ok())
            throw py::value_error("the test " + strShown + ": not a regular expression (" +
                                  test.m_pRegex->error() + ")");
        return test;
    }
    std::optional<double> number = ReadNumber(strOperand);
    if (!number) throw py::value_error("the test " + strShown + ": \"" + strOperand + "\" is not a number");
    test.m_dNumber = *number;
    test.m_nOp = chOp == '<' ? (bOrEqual ? CAttrTest::EOp::LessEqual : CAttrTest::EOp::Less)
                             : (bOrEqual ? CAttrTest::EOp::GreaterEqual : CAttrTest::EOp::Greater);
    return test;
}

// None gives an empty list, which lets every item through. A str is one test and is handled before
// the sequence check; one bad element raises and no list is returned.
std::vector<CAttrTest> ParseAttrTests(py::handle attr)
{
    std::vector<CAttrTest> arrTests;
    if (attr.is_none()) return arrTests;
    if (PyUnicode_Check(attr.ptr())) {
        arrTests.push_back(ParseAttrTest(attr));
        return arrTests;
    }
    if (!py::isinstance<py::list>(attr) && !py::isinstance<py::tuple>(attr))
        throw py::type_error("attr must be a str or a list of str");
    for (py::handle test : attr) arrTests.push_back(ParseAttrTest(test));
    return arrTests;
}

// The value of the first record keyed strKey, or null.
const CString* ValueOf(const CStringArray& arrAtt, const CString& strKey)
{
    // Records lie flat, four strings each, with the value at offset 2 and the key at 3; i + 3
    // keeps an incomplete last record from being read.
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        if (arrAtt[i + 3] == strKey) return &arrAtt[i + 2];
    }
    return nullptr;
}

bool Passes(const CAttrTest& test, const CStringArray& arrAtt)
{
    // A missing key fails whatever the operation, so "KEY=" passes on an empty value but not on an
    // absent one.
    const CString* pValue = ValueOf(arrAtt, test.m_strKey);
    if (pValue == nullptr) return false;
    using EOp = CAttrTest::EOp;
    switch (test.m_nOp) {
        case EOp::Has:
            return true;
        case EOp::Equal:
            return *pValue == test.m_strValue;
        case EOp::Match:
            return RE2::PartialMatch(ToUtf8(pValue->View()), *test.m_pRegex);
        default:
            break;
    }
    // Only comparisons get here. A value that is not wholly a number, such as "300mm", fails all
    // four, so an item can fail both KEY<5 and KEY>=5.
    std::optional<double> number = ReadNumber(pValue->Str());
    if (!number) return false;
    switch (test.m_nOp) {
        case EOp::Less:
            return *number < test.m_dNumber;
        case EOp::Greater:
            return *number > test.m_dNumber;
        case EOp::LessEqual:
            return *number <= test.m_dNumber;
        default:
            return *number >= test.m_dNumber;
    }
}

// Whether the set at pattern[nAt] ('[') holds c; nAt moves past it. A "["
// without its "]" is the character itself (bIsSet false).
bool InSet(const std::u32string& pattern, size_t& nAt, char32_t c, bool& bIsSet)
{
    size_t n = nAt + 1;
    bool bNegate = n < pattern.size() && (pattern[n] == '!' || pattern[n] == '^');
    if (bNegate) ++n;
    bool bFound = false;
    // A ] in first place is a member, not the end: "[]a]" holds ] and a.
    const size_t nFirst = n;
    for (; n < pattern.size() && (pattern[n] != ']' || n == nFirst); ++n) {
        char32_t lo = pattern[n];
        char32_t hi = lo;
        if (n + 2 < pattern.size() && pattern[n + 1] == '-' && pattern[n + 2] != ']') {
            hi = pattern[n + 2];
            n += 2;
        }
        bFound = bFound || (c >= lo && c <= hi);
    }
    bIsSet = n < pattern.size();
    if (!bIsSet) return c == '[';
    nAt = n + 1;
    return bFound != bNegate;
}

// "*" any run, "?" one character, "[...]" a set ("!" or "^" negates, "a-z" a range).
bool GlobMatch(const std::u32string& p, const std::u32string& t)
{
    // i walks the pattern and j the text. On a mismatch only the last star is tried again with one
    // more character: "*ab" on "aab" takes a, fails at the second a, restarts with nStarText 1 and
    // then matches. Earlier stars need no retry, as the last one can take up whatever they would
    // have.
    size_t i = 0;
    size_t j = 0;
    bool bStar = false;
    size_t nStar = 0;
    size_t nStarText = 0;
    while (j < t.size()) {
        if (i < p.size() && p[i] == '*') {
            bStar = true;
            nStar = ++i;
            nStarText = j;
            continue;
        }
        if (i < p.size()) {
            size_t nNext = i + 1;
            bool bMatch = p[i] == '?' || p[i] == t[j];
            if (p[i] == '[') {
                bool bIsSet = false;
                size_t nAt = i;
                bMatch = InSet(p, nAt, t[j], bIsSet);
                if (bIsSet) nNext = nAt;
            }
            if (bMatch) {
                i = nNext;
                ++j;
                continue;
            }
        }
        if (!bStar) return false;
        i = nStar;
        j = ++nStarText;
    }
    while (i < p.size() && p[i] == '*') ++i;
    return i == p.size();
}

std::u32string CodePoints(py::handle str)
{
    std::u32string s;
    const Py_ssize_t n = PyUnicode_GetLength(str.ptr());
    s.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) s.push_back(static_cast<char32_t>(PyUnicode_ReadChar(str.ptr(), i)));
    return s;
}

}  // namespace

py::list CProject::FindItems(py::object name, py::object attr, py::object folder)
{
    std::optional<std::u32string> glob;
    if (!name.is_none()) {
        if (!PyUnicode_Check(name.ptr())) throw py::type_error("name must be a str (a glob)");
        glob = CodePoints(name);
    }
    // Name and attr are checked before the lock is taken, so a bad glob or test raises without
    // waiting for the library.
    std::vector<CAttrTest> arrTests = ParseAttrTests(attr);
    CLibraryLock lock;
    CString strStart;
    CXMLBase* pStart = StartNode(std::move(folder), strStart);
    py::list list;
    auto self = shared_from_this();
    CStringArray arrAtt;
    Walk(pStart, strStart, [&](CXMLBase* pNode, EKind nKind, const CString& strPath) {
        // A rejected node still returns true, so items below it are tested too; the start node
        // itself is not a result.
        if (nKind != EKind::Item || pNode == pStart) return true;
        if (glob && !GlobMatch(*glob, CodePoints(ToStr(pNode->NodeName())))) return true;
        if (!arrTests.empty()) {
            arrAtt.RemoveAll();
            if (!ReadAttList(pNode, arrAtt)) return true;
            for (const CAttrTest& test : arrTests) {
                if (!Passes(test, arrAtt)) return true;
            }
        }
        list.append(py::cast(CItem(self, pNode, strPath, nKind)));
        return true;
    });
    return list;
}

}  // namespace kqpy
