// find: the items (and with --folders the folders) that pass every test given.
#include <cstdlib>
#include <memory>
#include <optional>

#include <re2/re2.h>

#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "text/Encoding.h"
#include "text/Glob.h"
#include "text/JsonWriter.h"
#include "text/Numbers.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

// One --attr test: KEY, KEY=VALUE, KEY<N, KEY>N, KEY<=N, KEY>=N or KEY~REGEX.
struct CAttrTest {
    // Has is the default, so a bare KEY needs no operator set. Less to GreaterEqual compare
    // m_dNumber, Equal compares m_strValue and Match runs m_pRegex.
    enum class EOp { Has, Equal, Less, Greater, LessEqual, GreaterEqual, Match };
    CString m_strKey;  // GBK
    EOp m_nOp = EOp::Has;
    CString m_strValue;  // GBK, for Equal
    double m_dNumber = 0;
    // Shared because an RE2 object cannot be copied, while the tests are copied into a vector.
    // Null unless m_nOp is Match.
    std::shared_ptr<const RE2> m_pRegex;  // on the value's UTF-8
};

// The first of = < > ~ ends the key, so a key cannot hold one of them but the operand can: "K=a=b"
// tests K for the value "a=b". For "W<=300" the operator is at 1, the = after it belongs to it,
// and the operand starts at 3.
CAttrTest ParseAttrTest(const std::string& strTyped)
{
    CAttrTest test;
    size_t nOp = strTyped.find_first_of("=<>~");
    std::string strKey = strTyped.substr(0, nOp);
    // Catches both an empty argument and one that starts with its operator, such as "=5".
    if (strKey.empty()) {
        throw CToolError(ExitUsage, "--attr \"" + Shorten(ShowText(strTyped)) +
                                        "\" names no key (KEY, KEY=VALUE, "
                                        "KEY<N, KEY>N, KEY<=N, KEY>=N or KEY~REGEX)");
    }
    test.m_strKey = CString(ToGbk(strKey, "attribute key"));
    if (nOp == std::string::npos) return test;
    char chOp = strTyped[nOp];
    bool bOrEqual = (chOp == '<' || chOp == '>') && nOp + 1 < strTyped.size() && strTyped[nOp + 1] == '=';
    // An operator at the very end leaves an empty operand: "KEY=" asks for an empty value, while
    // "KEY<" goes on to the number check below.
    std::string strOperand = strTyped.substr(nOp + (bOrEqual ? 2 : 1));
    if (chOp == '=') {
        test.m_nOp = CAttrTest::EOp::Equal;
        test.m_strValue = CString(ToGbk(strOperand, "attribute value"));
        return test;
    }
    if (chOp == '~') {
        test.m_nOp = CAttrTest::EOp::Match;
        RE2::Options options;
        // RE2 logs a bad pattern itself by default; here the error reaches the user through the
        // exception instead.
        options.set_log_errors(false);
        auto pRegex = std::make_shared<const RE2>(strOperand, options);
        if (!pRegex->ok()) {
            throw CToolError(ExitUsage, "--attr " + Shorten(ShowText(strTyped)) +
                                            ": not a regular expression (" +
                                            Shorten(ShowText(pRegex->error())) + ")");
        }
        test.m_pRegex = std::move(pRegex);
        return test;
    }
    // What is left is one of the four ordering operators, and they all need a number.
    std::optional<double> number = ReadDecimal(strOperand);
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
    // A record is four strings in a row, with its value at offset 2 and its key at offset 3. The
    // bound skips an incomplete last record: of 10 strings, i = 0 and 4 are looked at and the last
    // two are ignored.
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        // The pointer is into arrAtt, so it holds just as long as that array is left alone.
        if (arrAtt[i + 3] == strKey) return &arrAtt[i + 2];
    }
    return nullptr;
}

// An item without the key fails whatever the operator is, and so does a value that is no number
// under an ordering test. Where a key occurs twice, the first record decides.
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
            // The pattern may match anywhere in the value; it needs ^ and $ to cover the whole of
            // it.
            return RE2::PartialMatch(ToUtf8(pValue->View()), *test.m_pRegex);
        default:
            break;
    }
    std::optional<double> number = ReadDecimal(pValue->Str());
    if (!number) return false;
    switch (test.m_nOp) {
        case EOp::Less:
            return *number < test.m_dNumber;
        case EOp::Greater:
            return *number > test.m_dNumber;
        case EOp::LessEqual:
            return *number <= test.m_dNumber;
        // GreaterEqual is the one operator not returned for by now.
        default:
            return *number >= test.m_dNumber;
    }
}

// The parsed form of the command's tests. Those left unset let a node through, so with none given
// every item below the start is a match.
struct CFindTests {
    std::string m_strGlob;
    bool m_bGlob = false;
    std::vector<CAttrTest> m_arrAttr;
    std::optional<int> m_color;
    // Set but empty is a real test, unlike an unset one, which is why the two are kept apart.
    std::optional<CString> m_code;
    bool m_bFolders = false;
    // Whether the walk has to keep track of folders at all.
    bool FolderFacts() const { return m_color || m_code; }
};

// Reads every test before the walk starts, so a mistyped one ends the command without any output.
CFindTests ParseTests(const CCommandArgs& args)
{
    CFindTests tests;
    tests.m_bGlob = !args.m_strGlob.empty();
    tests.m_strGlob = args.m_strGlob;
    // A pattern no name can match is a typing error (a character outside GBK, bytes that are no UTF-8).
    if (tests.m_bGlob) ToGbk(args.m_strGlob, "name pattern");
    for (const std::string& str : args.m_arrAttr) tests.m_arrAttr.push_back(ParseAttrTest(str));
    if (!args.m_strFindColor.empty()) tests.m_color = ColourIndex(args.m_strFindColor);
    // The flag decides and not the text, so that an empty code can be searched for.
    if (args.m_bFindCode) tests.m_code = CString(ToGbk(args.m_strFindCode, "code"));
    tests.m_bFolders = args.m_bFolders;
    return tests;
}

// Text copied out of the node, so that printing after the walk does not go back to the tree.
struct CMatch {
    CString m_strPath;
    std::string m_strShown;
    ENodeKind m_nKind;
};

// Collects the matches during one walk. Both constructor arguments are kept by reference and must
// outlive the finder. It counts on a folder being entered before what lies in it.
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
            // One entry for each depth from 0 to this node's: at depth 2 there are three.
            // Shrinking drops what a deeper branch left behind, and back() is then this node's own
            // entry.
            m_arrFolder.resize(static_cast<size_t>(node.m_nDepth) + 1);
            if (node.m_nKind == ENodeKind::Folder) {
                m_arrFolder.back() = ReadFolder(node.m_pNode, node.Path());
            } else {
                // A node that is no folder takes over the entry of the depth above, so an item is
                // tested by the folder that holds it. At depth 0 there is nothing above and the
                // entry stays empty.
                m_arrFolder.back() = node.m_nDepth > 0 ? m_arrFolder[m_arrFolder.size() - 2] : std::nullopt;
            }
        }
        bool bCandidate =
            node.m_nKind == ENodeKind::Item || (m_tests.m_bFolders && node.m_nKind == ENodeKind::Folder);
        // A node at depth 0 is where the search starts and is not listed itself, though its folder
        // facts were stored above for the nodes in it.
        if (node.m_nDepth > 0 && bCandidate && Matches(node)) {
            m_arrMatches.push_back({node.Path(), node.Shown(), node.m_nKind});
        }
        // The answer is the same for a match and a miss, so the tests do not steer the walk.
        return true;
    }

private:
    // All tests must hold. The attribute records are read last, for items that passed the name and
    // folder tests.
    bool Matches(const CWalkNode& node)
    {
        // The pattern is held against the node's own name, not its path.
        if (m_tests.m_bGlob && !GlobMatch(m_tests.m_strGlob, ToUtf8(node.m_pNode->NodeName().View())))
            return false;
        if (m_tests.FolderFacts()) {
            const std::optional<CFolderFacts>& folder = m_arrFolder.back();
            // Without a known folder neither a colour nor a code test can pass.
            if (!folder) return false;
            if (m_tests.m_color && folder->m_nColor != *m_tests.m_color) return false;
            // The code may stand in either field; the node fails when both differ.
            if (m_tests.m_code && folder->m_strQd != *m_tests.m_code && folder->m_strDe != *m_tests.m_code)
                return false;
        }
        if (m_tests.m_arrAttr.empty()) return true;
        // A folder does not pass an --attr test, so --folders together with --attr still lists
        // items alone.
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

// Finding nothing is no error: the text output is then empty, the JSON has an empty array, and
// both return ExitOk.
int RunFind(const CCommandArgs& args, std::ostream& out)
{
    CFindTests tests = ParseTests(args);
    CString strPath = ToComponentPath(args.m_strPath, "folder path");
    CXMLBase* pStart = FindNode(strPath);
    if (pStart == nullptr) throw CToolError(ExitNoPath, MissingPath(strPath, args.m_strFile));
    // Filled by the whole walk before the first match is written.
    std::vector<CMatch> arrMatches;
    CFinder finder(tests, arrMatches);
    WalkNodes(pStart, strPath, ShowText(ToUtf8(strPath.View())), CWalkOptions(), finder);
    if (!args.m_bJson) {
        for (const CMatch& match : arrMatches) {
            // A NUL as the end keeps paths apart for a reader that cannot rely on line ends.
            out << match.m_strShown << (args.m_bNulEnded ? '\0' : '\n');
            CheckOutput(out);
        }
        return ExitOk;
    }
    // JSON carries the plain path in UTF-8 rather than the shown form of the text output, and adds
    // the kind, which the text output leaves out.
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
