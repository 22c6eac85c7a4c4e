// find: the items (and with --folders the folders) that pass every test given.
#include <cstdlib>
#include <optional>
#include <regex>

#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "text/Encoding.h"
#include "text/Glob.h"
#include "text/JsonWriter.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

// One --attr test: KEY, KEY=VALUE, KEY<N, KEY>N, KEY<=N, KEY>=N or KEY~REGEX.
struct CAttrTest {
    enum class EOp { Has, Equal, Less, Greater, LessEqual, GreaterEqual, Match };
    CString m_strKey;  // GBK
    EOp m_nOp = EOp::Has;
    CString m_strValue;  // GBK, for Equal
    double m_dNumber = 0;
    std::optional<std::regex> m_regex;  // on the value's UTF-8
};

// The number a whole text reads as (white space around allowed), or nothing.
std::optional<double> ReadNumber(const std::string& strText)
{
    const char* psz = strText.c_str();
    char* pEnd = nullptr;
    double d = std::strtod(psz, &pEnd);
    if (pEnd == psz) return std::nullopt;
    while (*pEnd == ' ' || *pEnd == '\t') ++pEnd;
    if (*pEnd != '\0') return std::nullopt;
    return d;
}

CAttrTest ParseAttrTest(const std::string& strTyped)
{
    CAttrTest test;
    size_t nOp = strTyped.find_first_of("=<>~");
    std::string strKey = strTyped.substr(0, nOp);
    if (strKey.empty()) {
        throw CToolError(ExitUsage, "--attr \"" + Shorten(ShowText(strTyped)) +
                                        "\" names no key (KEY, KEY=VALUE, "
                                        "KEY<N, KEY>N, KEY<=N, KEY>=N or KEY~REGEX)");
    }
    test.m_strKey = CString(ToGbk(strKey, "attribute key"));
    if (nOp == std::string::npos) return test;
    char chOp = strTyped[nOp];
    bool bOrEqual = (chOp == '<' || chOp == '>') && nOp + 1 < strTyped.size() && strTyped[nOp + 1] == '=';
    std::string strOperand = strTyped.substr(nOp + (bOrEqual ? 2 : 1));
    if (chOp == '=') {
        test.m_nOp = CAttrTest::EOp::Equal;
        test.m_strValue = CString(ToGbk(strOperand, "attribute value"));
        return test;
    }
    if (chOp == '~') {
        test.m_nOp = CAttrTest::EOp::Match;
        try {
            test.m_regex.emplace(strOperand, std::regex::ECMAScript);
        } catch (const std::regex_error& e) {
            throw CToolError(ExitUsage, "--attr " + Shorten(ShowText(strTyped)) +
                                            ": not a regular expression (" + e.what() + ")");
        }
        return test;
    }
    std::optional<double> number = ReadNumber(strOperand);
    if (!number) {
        throw CToolError(ExitUsage, "--attr " + Shorten(ShowText(strTyped)) + ": \"" +
                                        Shorten(ShowText(strOperand), 24) + "\" is not a number");
    }
    test.m_dNumber = *number;
    test.m_nOp = chOp == '<' ? (bOrEqual ? CAttrTest::EOp::LessEqual : CAttrTest::EOp::Less)
                             : (bOrEqual ? CAttrTest::EOp::GreaterEqual : CAttrTest::EOp::Greater);
    return test;
}

// The value of the first record keyed strKey, or null.
const CString* ValueOf(const CStringArray& arrAtt, const CString& strKey)
{
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        if (arrAtt[i + 3] == strKey) return &arrAtt[i + 2];
    }
    return nullptr;
}

bool Passes(const CAttrTest& test, const CStringArray& arrAtt)
{
    const CString* pValue = ValueOf(arrAtt, test.m_strKey);
    if (pValue == nullptr) return false;
    using EOp = CAttrTest::EOp;
    switch (test.m_nOp) {
        case EOp::Has:
            return true;
        case EOp::Equal:
            return *pValue == test.m_strValue;
        case EOp::Match:
            return std::regex_search(ToUtf8(pValue->View()), *test.m_regex);
        default:
            break;
    }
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

struct CFindTests {
    std::string m_strGlob;
    bool m_bGlob = false;
    std::vector<CAttrTest> m_arrAttr;
    std::optional<int> m_color;
    std::optional<CString> m_code;
    bool m_bFolders = false;
    bool FolderFacts() const { return m_color || m_code; }
};

CFindTests ParseTests(const CCommandArgs& args)
{
    CFindTests tests;
    tests.m_bGlob = !args.m_strGlob.empty();
    tests.m_strGlob = args.m_strGlob;
    for (const std::string& str : args.m_arrAttr) tests.m_arrAttr.push_back(ParseAttrTest(str));
    if (!args.m_strFindColor.empty()) {
        std::optional<double> number = ReadNumber(args.m_strFindColor);
        if (!number || *number != static_cast<int>(*number) || *number < 0 || *number > 255) {
            throw CToolError(ExitUsage, "the colour index \"" + Shorten(ShowText(args.m_strFindColor), 24) +
                                            "\" is not a whole number from 0 to 255");
        }
        tests.m_color = static_cast<int>(*number);
    }
    if (args.m_bFindCode) tests.m_code = CString(ToGbk(args.m_strFindCode, "code"));
    tests.m_bFolders = args.m_bFolders;
    return tests;
}

struct CMatch {
    CString m_strPath;
    std::string m_strShown;
    ENodeKind m_nKind;
};

class CFinder : public CNodeVisitor {
public:
    CFinder(const CFindTests& tests, std::vector<CMatch>& arrMatches)
        : m_tests(tests), m_arrMatches(arrMatches)
    {
    }

    bool Enter(const CWalkNode& node) override
    {
        // The nearest folder at or above each depth, for the colour and code tests.
        if (m_tests.FolderFacts()) {
            m_arrFolder.resize(static_cast<size_t>(node.m_nDepth) + 1);
            if (node.m_nKind == ENodeKind::Folder) {
                m_arrFolder.back() = ReadFolder(node.m_pNode, node.Path());
            } else {
                m_arrFolder.back() = node.m_nDepth > 0 ? m_arrFolder[m_arrFolder.size() - 2] : std::nullopt;
            }
        }
        bool bCandidate =
            node.m_nKind == ENodeKind::Item || (m_tests.m_bFolders && node.m_nKind == ENodeKind::Folder);
        if (node.m_nDepth > 0 && bCandidate && Matches(node)) {
            m_arrMatches.push_back({node.Path(), node.Shown(), node.m_nKind});
        }
        return true;
    }

private:
    bool Matches(const CWalkNode& node)
    {
        if (m_tests.m_bGlob && !GlobMatch(m_tests.m_strGlob, ToUtf8(node.m_pNode->NodeName().View())))
            return false;
        if (m_tests.FolderFacts()) {
            const std::optional<CFolderFacts>& folder = m_arrFolder.back();
            if (!folder) return false;
            if (m_tests.m_color && folder->m_nColor != *m_tests.m_color) return false;
            if (m_tests.m_code && folder->m_strQd != *m_tests.m_code && folder->m_strDe != *m_tests.m_code)
                return false;
        }
        if (m_tests.m_arrAttr.empty()) return true;
        if (node.m_nKind != ENodeKind::Item) return false;
        CStringArray arrAtt;
        if (!KAQV::AttRecordsOf(node.m_pNode, arrAtt)) return false;
        for (const CAttrTest& test : m_tests.m_arrAttr) {
            if (!Passes(test, arrAtt)) return false;
        }
        return true;
    }

    const CFindTests& m_tests;
    std::vector<CMatch>& m_arrMatches;
    std::vector<std::optional<CFolderFacts>> m_arrFolder;
};

}  // namespace

int RunFind(const CCommandArgs& args, std::ostream& out)
{
    CFindTests tests = ParseTests(args);
    CString strPath = ToComponentPath(args.m_strPath, "folder path");
    CXMLBase* pStart = FindNode(strPath);
    if (pStart == nullptr) throw CToolError(ExitNoPath, MissingPath(strPath, args.m_strFile));
    std::vector<CMatch> arrMatches;
    CFinder finder(tests, arrMatches);
    WalkNodes(pStart, strPath, ShowText(ToUtf8(strPath.View())), CWalkOptions(), finder);
    if (!args.m_bJson) {
        for (const CMatch& match : arrMatches) {
            out << match.m_strShown << '\n';
            CheckOutput(out);
        }
        return ExitOk;
    }
    CJsonWriter json(out);
    json.BeginObject().Key("matches").BeginArray();
    for (const CMatch& match : arrMatches) {
        json.BeginObject()
            .Key("path")
            .String(ToUtf8(match.m_strPath.View()))
            .Key("kind")
            .String(KindName(match.m_nKind));
        json.EndObject();
    }
    json.EndArray().EndObject();
    return ExitOk;
}

}  // namespace kaqvtool
