// Damaged and hostile files, in one table: each fails to open, shows nothing,
// leaves the project loaded before (tree, file name, common parameters)
// exactly as it was, and is described by its fault and the line and column
// where the reader found it.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Reliability_Fixture.h"

namespace {

using reliability::CReliabilityTest;

// Opens damaged files over a loaded project and checks that the open fails, the project stays the
// same and the error text names the place and the fault. Small builders wrap a fragment in a
// declaration, root and data node, so that it starts at a known line; the kBadFiles table pairs
// such bytes with the expected text, and BadFileTest runs one row per test. BadOpenTest holds what
// the table does not cover: paths, permissions, truncations, an external entity, and unusual files
// that must open. Snapshots are taken after LoadExample and before the first failing open.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";

// A project file: the root with a header text, then strInner.
std::string Project(const std::string& strInner,
                    const std::string& strRootAttrs = "format=\"1\" class=\"QV_3_0\"")
{
    return kDecl + "<node " + strRootAttrs + " name=\"R\">\n  <att name=\"unit\" value=\"9\"/>\n" + strInner +
           "</node>\n";
}

// strInner inside a data node.
std::string InData(const std::string& strInner)
{
    return Project("  <node class=\"QV_3_1\" name=\"D\">\n" + strInner + "  </node>\n");
}

// Puts nLevels folders inside each other on one line. An open tag is 32 characters, so the 9999th
// starts at column 9998 * 32 + 1 = 319937. The root and the data node are levels 1 and 2, which
// makes that folder level 10001, the first past the limit of 10000; a deeper file is refused at
// the same place.
std::string Nested(int nLevels)
{
    std::string str;
    str.reserve(static_cast<size_t>(nLevels) * 40);
    for (int i = 0; i < nLevels; ++i) str += "<node class=\"QV_3_1_1\" name=\"f\">";
    for (int i = 0; i < nLevels; ++i) str += "</node>";
    return InData(str + "\n");
}

std::string Junk()
{
    std::mt19937 rng(7);
    std::string str(4096, '\0');
    for (char& c : str) c = static_cast<char>(rng() & 0xFF);
    return str;
}

// Holds 10 * 1024 * 1024 = 10485760 characters. In a value that starts at column 30, the byte
// after them is at column 10485790, the place the table expects for the bad pair behind this text.
const std::string kTenMB(10u << 20, 'A');

// The start of a project up to the data node's open tag: a file cut there.
std::string UpToTheDataNode()
{
    return kDecl +
           "<node format=\"1\" class=\"QV_3_0\" name=\"R\">\n  <att name=\"unit\" value=\"9\"/>\n"
           "  <node class=\"QV_3_1\" name=\"D\">\n";
}

// A node class without children, which none of the project's classes is.
class CBadFileLeaf : public CXMLBase {
    // Needs the matching IMPLEMENT_DYNCREATE below, which stands outside the unnamed namespace and
    // defines what this declares, CreateObject among it.
    DECLARE_DYNCREATE(CBadFileLeaf)
public:
    CString GetClassIndex() override { return kLeafClass; }
    CObject* CreateNew() const override { return CreateObject(); }
    // The ChildOfAClassWithoutChildren row spells this name out again, in its file and in its
    // reason; change them together.
    static constexpr const char* kLeafClass = "QV_TEST_LEAF";
};

}  // namespace

IMPLEMENT_DYNCREATE(CBadFileLeaf, CXMLBase)

namespace {

// Ties the class name used in a file to the runtime class, so that QV_TEST_LEAF is a known class
// and the row fails for its child, not for its class.
ClassType g_leafType{CBadFileLeaf::kLeafClass, &CBadFileLeaf::classCBadFileLeaf, nullptr};
// Runs during static initialization, before the tests. It must stay below g_leafType, because
// objects of one source file are constructed in the order of their definition.
ClassTypeInit g_leafInit(&g_leafType);

struct CBadFile {
    // Also becomes the test's name, so it must be unique in the table and made of letters, digits
    // and underscores only.
    const char* m_pszLabel;
    // A function and not a string, so that the 10 MB inputs and deep nestings are built when their
    // test runs and not kept for the whole table. A lambda stored here must capture nothing.
    std::string (*m_pfnBytes)();
    // Searched anywhere in the text. Rows on 10 MB names give the first few characters alone,
    // since the text quotes only a part of such names.
    const char* m_pszReason;  // part of the failure's description
    int m_nLine;              // the place the description names; 0 when it names none
    // Counted from 1. In the ZeroByte row 30 characters stand before the zero byte, which gives
    // 31. A fault of a whole node, such as two texts of one name, is placed at the node's open
    // tag, column 1.
    int m_nColumn;
};

// googletest calls this to print a parameter; without it a failing row would be shown as the raw
// bytes of the struct.
void PrintTo(const CBadFile& file, std::ostream* pOut) { *pOut << file.m_pszLabel; }

// clang-format off
const CBadFile kBadFiles[] = {
    {"EmptyFile", [] { return std::string(); }, "the file is empty", 0, 0},
    {"OnlyTheDeclaration", [] { return kDecl; }, "no root element", 0, 0},
    {"NotXml", [] { return std::string("this is no project file\n"); }, "text outside the root element", 1, 1},
    {"BinaryJunk", [] { return Junk(); }, "not valid UTF-8 text", 1, 1},
    {"JunkAfterTheDeclaration", [] { return kDecl + Junk(); }, "a zero byte", 2, 18},
    {"ZeroByte", [] { return InData("<node class=\"QV_3_1_1\" name=\"a" + std::string(1, '\0') + "b\"/>\n"); }, "a zero byte", 5, 31},
    {"CutInsideTheDataNode", [] { return UpToTheDataNode(); }, "Start-end tags mismatch", 4, 33},
    {"CutInsideAValue", [] { return UpToTheDataNode() + "<node name=\"ab"; }, "Error parsing element attribute", 5, 13},
    {"RootOfAnotherClass", [] { return Project("", "format=\"1\" class=\"QV_3_1\""); }, "class 'QV_3_1', expected 'QV_3_0'", 2, 1},
    {"RootOfAnUnknownClass", [] { return Project("", "format=\"1\" class=\"QV_7\""); }, "class 'QV_7'", 2, 1},
    {"RootWithoutClass", [] { return Project("", "format=\"1\""); }, "class '', expected", 2, 1},
    {"RootNotANodeElement", [] { return kDecl + "<project format=\"1\" class=\"QV_3_0\"/>\n"; }, "the root element is <project>", 2, 1},
    {"RootWithoutFormat", [] { return Project("", "class=\"QV_3_0\""); }, "no format=\"1\"", 2, 1},
    {"RootOfAnotherFormat", [] { return Project("", "format=\"2\" class=\"QV_3_0\""); }, "format 2 is not supported", 2, 1},
    {"FormatBelowTheRoot", [] { return InData("<node format=\"1\" class=\"QV_3_1_1\" name=\"f\"/>\n"); }, "'format' belongs on the root element only", 5, 7},
    {"TwoRootElements", [] { return Project("") + "<node format=\"1\" class=\"QV_3_0\"/>\n"; }, "a second root element", 5, 1},
    {"TextAfterTheRoot", [] { return Project("") + "trailing words\n"; }, "text outside the root element", 4, 8},
    {"DeclarationNotFirst", [] { return " " + Project(""); }, "the XML declaration must open the file", 1, 2},
    {"DuplicateAttributeOnTheRoot", [] { return Project("", "format=\"1\" class=\"QV_3_0\" name=\"X\""); }, "attribute 'name' given twice", 2, 42},
    {"DuplicateAttributeOnANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\" index=\"1\" index=\"2\"/>\n"); }, "attribute 'index' given twice", 5, 43},
    {"DuplicateClassOnANode", [] { return InData("<node class=\"QV_3_1_1\" class=\"QV_3_1_4\" name=\"f\"/>\n"); }, "attribute 'class' given twice", 5, 24},
    {"PlainAndHexFormOfOneField", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\" name-hex=\"41\"/>\n"); }, "attribute 'name-hex' given twice", 5, 33},
    {"DuplicateAttributeOnAnAtt", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att name=\"a\" value=\"1\" value=\"2\"/></node>\n"); }, "attribute 'value' given twice", 5, 57},
    {"TwoAttTextsOfOneName", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att name=\"a\" value=\"1\"/><att name=\"a\" value=\"2\"/></node>\n"); }, "two attribute texts of the same name", 5, 1},
    {"AttWithoutName", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att value=\"1\"/></node>\n"); }, "<att> without a name", 5, 33},
    {"UnknownAttributeOnANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\" colour=\"red\"/>\n"); }, "attribute 'colour' is not allowed", 5, 33},
    {"UnknownElementInANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><folder/></node>\n"); }, "<folder> is not allowed here", 5, 33},
    {"TextInANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\">words</node>\n"); }, "text inside a node element", 5, 33},
    {"CdataInANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><![CDATA[x]]></node>\n"); }, "text inside a node element", 5, 42},
    {"AttAfterTheDataList", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><v value=\"1\"/><att name=\"a\" value=\"1\"/></node>\n"); }, "<att> is not allowed here", 5, 47},
    {"AttAfterAChild", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><node name=\"c\"/><att name=\"a\" value=\"1\"/></node>\n"); }, "<att> is not allowed here", 5, 49},
    {"DataListAfterAChild", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><node name=\"c\"/><v value=\"1\"/></node>\n"); }, "<v> is not allowed here", 5, 49},
    {"ChildInsideAnAtt", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att name=\"a\"><node/></att></node>\n"); }, "<att> must be empty", 5, 47},
    {"ChildInsideAValue", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><v value=\"1\"><v/></v></node>\n"); }, "<v> must be empty", 5, 46},
    {"ChildOfAClassWithoutChildren", [] { return InData("<node class=\"QV_TEST_LEAF\" name=\"l\"><node/></node>\n"); }, "class 'QV_TEST_LEAF' has no children", 5, 1},
    {"AttributeNameOf10MB", [] { return InData("<node class=\"QV_3_1_1\" " + kTenMB + "=\"x\"/>\n"); }, "attribute 'AAAA", 5, 24},
    {"UnterminatedValueOf10MB", [] { return InData("<node class=\"QV_3_1_1\" name=\"" + kTenMB); }, "Error parsing element attribute", 5, 30},
    {"ValueOf10MBEndingInBadGbk", [] { return InData("<node class=\"QV_3_1_1\" name=\"" + kTenMB + "\x81\x20\"/>\n"); }, "bytes that are not GBK text", 5, 10485790},
    {"NestedOneLevelTooDeep", [] { return Nested(10000); }, "nested deeper than 10000 levels", 5, 319937},
    {"NestedFarTooDeep", [] { return Nested(200000); }, "nested deeper than 10000 levels", 5, 319937},
    {"InternalEntity", [] {
         return kDecl + "<!DOCTYPE node [<!ENTITY e \"inner\">]>\n<node format=\"1\" class=\"QV_3_0\" name=\"&e;\">"
                        "<node class=\"QV_3_1\" name=\"D\"/></node>\n";
     }, "a DOCTYPE", 2, 1},
    {"EntityExpansionBomb", [] {
         // Each further entity repeats the one before ten times: a0 has 10 characters, a1 has 100,
         // and a9 would have 10 * 10^9 = 10^10. The expected fault is the DOCTYPE itself, so the
         // file has to be refused before the reference in the name is reached.
         std::string strDtd = "<!ENTITY a0 \"xxxxxxxxxx\">";
         for (int i = 1; i < 10; ++i) {
             std::string strPrev = "&a" + std::to_string(i - 1) + ";";
             std::string strTen;
             for (int j = 0; j < 10; ++j) strTen += strPrev;
             strDtd += "<!ENTITY a" + std::to_string(i) + " \"" + strTen + "\">";
         }
         return kDecl + "<!DOCTYPE node [" + strDtd + "]>\n<node format=\"1\" class=\"QV_3_0\" name=\"&a9;\"/>\n";
     }, "a DOCTYPE", 2, 1},
    {"UndefinedEntity", [] { return InData("<node class=\"QV_3_1_1\" name=\"&undefined;\"/>\n"); }, "unknown entity &undefined;", 5, 30},
    {"LessThanInAValue", [] { return InData("<node class=\"QV_3_1_1\" name=\"a<b\"/>\n"); }, "'<' in an attribute value", 5, 31},
    {"BareAmpersandInAValue", [] { return InData("<node class=\"QV_3_1_1\" name=\"a & b\"/>\n"); }, "'&' that starts no reference", 5, 32},
    {"ReferenceToCharacterZero", [] { return InData("<node class=\"QV_3_1_1\" name=\"a&#0;b\"/>\n"); }, "reference to U+0000, not an XML character", 5, 31},
    {"ReferenceToAControlCharacter", [] { return InData("<node class=\"QV_3_1_1\" name=\"a&#1;b\"/>\n"); }, "reference to U+0001, not an XML character", 5, 31},
    {"ReferenceBeyondUnicode", [] { return InData("<node class=\"QV_3_1_1\" name=\"&#x110000;\"/>\n"); }, "reference to U+110000", 5, 30},
    {"ReferenceWithoutGbkForm", [] { return InData("<node class=\"QV_3_1_1\" name=\"&#x1F600;\"/>\n"); }, "character U+1F600 has no GBK form", 5, 30},
    {"RawControlByte", [] { return InData("<node class=\"QV_3_1_1\" name=\"a\x01" "b\"/>\n"); }, "a control character", 5, 31},
    {"InvalidGbkPair", [] { return InData("<node class=\"QV_3_1_1\" name=\"\x81\x20\"/>\n"); }, "bytes that are not GBK text", 5, 30},
    {"InvalidGbkByte80", [] { return InData("<node class=\"QV_3_1_1\" name=\"\x80\x41\"/>\n"); }, "bytes that are not GBK text", 5, 30},
    {"InvalidGbkLeadByteAtTheEnd", [] { return InData("<node class=\"QV_3_1_1\" name=\"ab\x81\"/>\n"); }, "bytes that are not GBK text", 5, 32},
    {"InvalidGbkByteFF", [] { return InData("<node class=\"QV_3_1_1\" name=\"\xFF\xFF\"/>\n"); }, "bytes that are not GBK text", 5, 30},
    {"InvalidGbkInAnAttText", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att name=\"a\" value=\"\x80\"/></node>\n"); }, "attribute 'value': bytes that are not GBK text", 5, 54},
    {"InvalidGbkInTheDataList", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><v value=\"x\xFE\x7F\"/></node>\n"); }, "attribute 'value': bytes that are not GBK text", 5, 44},
    {"GbkBytesDeclaredUtf8", [] { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + InData("<node class=\"QV_3_1_1\" name=\"\xC7\xBD\"/>\n").substr(kDecl.size()); }, "character U+01FD has no GBK form", 5, 30},
    {"UnknownEncoding", [] { return "<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?>\n" + Project("").substr(kDecl.size()); }, "unknown encoding 'X-NO-SUCH'", 1, 1},
    {"Utf16MarkWithOddLength", [] { return std::string("\xFF\xFE<\0?\0x", 7); }, "not valid UTF-16LE text", 1, 3},
    {"OddHexDigits", [] { return InData("<node class=\"QV_3_1_1\" name-hex=\"414\"/>\n"); }, "no hex digit pair", 5, 36},
    {"HexThatIsNoHex", [] { return InData("<node class=\"QV_3_1_1\" name-hex=\"zz\"/>\n"); }, "no hex digit pair", 5, 34},
    {"HexWithOneBadDigit", [] { return InData("<node class=\"QV_3_1_1\" name-hex=\"4G\"/>\n"); }, "no hex digit pair", 5, 34},
    {"CommentWithTwoHyphensHidesANode", [] { return Project("  <!-- old -- \n  <node class=\"QV_3_1\" name=\"D\"/>\n  <!-- x -->\n"); }, "not well-formed XML: '--' inside a comment", 4, 12},
    {"CommentEndingInThreeHyphens", [] { return Project("  <!-- x --->\n"); }, "'--' inside a comment", 4, 10},
    {"ControlByteInAComment", [] { return Project("  <!-- a\x01 -->\n"); }, "a control character", 4, 9},
    {"NonGbkByteInAComment", [] { return Project("  <!-- \x80 -->\n"); }, "bytes that are not GBK text", 4, 8},
    {"NonGbkPairInAComment", [] { return Project("  <!-- \x81\x20 -->\n"); }, "bytes that are not GBK text", 4, 8},
    {"ControlByteInAnInstruction", [] { return Project("  <?pi a\x02?>\n"); }, "a control character", 4, 9},
    {"NonGbkBytesInAnInstruction", [] { return Project("  <?pi \xFF\xFF?>\n"); }, "bytes that are not GBK text", 4, 8},
    {"InstructionTargetGluedToItsText", [] { return Project("  <?pi/x?>\n"); }, "Error parsing document declaration/processing instruction", 4, 8},
    {"UnknownPseudoAttribute", [] { return "<?xml version=\"1.0\" encoding=\"GBK\" colour=\"red\"?>\n" + Project("").substr(kDecl.size()); }, "takes version, encoding and standalone only, not 'colour'", 1, 36},
    {"RepeatedPseudoAttribute", [] { return "<?xml version=\"1.0\" version=\"1.0\" encoding=\"GBK\"?>\n" + Project("").substr(kDecl.size()); }, "gives 'version' twice", 1, 21},
    {"EncodingBeforeVersion", [] { return "<?xml encoding=\"GBK\" version=\"1.0\"?>\n" + Project("").substr(kDecl.size()); }, "must give version, encoding and standalone in this order", 1, 22},
    {"EmptyEncodingName", [] { return "<?xml version=\"1.0\" encoding=\"\"?>\n" + Project("").substr(kDecl.size()); }, "the XML declaration names an empty encoding", 1, 31},
    {"LongUnknownEncodingName", [] { return "<?xml version=\"1.0\" encoding=\"" + std::string(5000, 'X') + "\"?>\n" + Project("").substr(kDecl.size()); }, "unknown encoding 'XXXX", 1, 1},
    {"SecondDeclaration", [] { return kDecl + kDecl + Project("").substr(kDecl.size()); }, "the XML declaration must open the file", 2, 1},
    {"DoctypeAfterTheRoot", [] { return Project("") + "<!DOCTYPE node>\n"; }, "a DOCTYPE", 5, 1},
    {"ElementNameOf10MB", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><" + kTenMB + "/></node>\n"); }, "<AAAA", 5, 33},
    {"RootClassOf10MB", [] { return Project("", "format=\"1\" class=\"" + kTenMB + "\""); }, "class 'AAAA", 2, 1},
    {"EntityNameOf10MB", [] { return InData("<node class=\"QV_3_1_1\" name=\"&" + kTenMB + ";\"/>\n"); }, "unknown entity &AAAA", 5, 30},
    {"ReferenceOfNineDigits", [] { return InData("<node class=\"QV_3_1_1\" name=\"&#x100004E2D;\"/>\n"); }, "bad character reference", 5, 30},
    {"XmlVersion11", [] { return "<?xml version=\"1.1\" encoding=\"GBK\"?>\n" + Project("").substr(kDecl.size()); }, "only XML version 1.0 is read", 1, 1},
    {"XmlVersionTwo", [] { return "<?xml version=\"2.0\" encoding=\"GBK\"?>\n" + Project("").substr(kDecl.size()); }, "only XML version 1.0 is read", 1, 1},
};
// clang-format on

class BadFileTest : public CReliabilityTest, public ::testing::WithParamInterface<CBadFile> {};

TEST_P(BadFileTest, FailsAndLeavesTheLoadedProject)
{
    LoadExample();
    // The example must be loaded before the snapshot, and the snapshot taken before the open, or
    // there is nothing to compare the project with afterwards.
    const CSnapshot before = Take();
    const std::string strBad = m_dir.File("bad.xml");
    kaqvtest::WriteFile(strBad, GetParam().m_pfnBytes());

    EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(strBad)));
    ExpectUnchanged(before, GetParam().m_pszLabel);
    // A failed open reports through GetLastError alone; a box recorded here would mean that the
    // user is shown one.
    EXPECT_TRUE(attdatatest::Boxes().empty());
    // The description names the file, the place (where there is one) and the fault.
    const std::string strError = KAQV::CIAttDataFile::GetLastError().Str();
    EXPECT_EQ(strError, Mng()->GetTopXML()->GetLastError().Str());
    EXPECT_EQ(strError.compare(0, strBad.size() + 2, strBad + ": "), 0) << strError;
    EXPECT_NE(strError.find(GetParam().m_pszReason), std::string::npos) << strError;
    // The file's content is quoted in part only.
    EXPECT_LT(strError.size(), strBad.size() + 300) << strError.substr(0, 1000);
    const std::string strPlace = ": line " + std::to_string(GetParam().m_nLine) + ", column " +
                                 std::to_string(GetParam().m_nColumn) + ": ";
    if (GetParam().m_nLine > 0)
        EXPECT_NE(strError.find(strPlace), std::string::npos) << strError;
    else
        EXPECT_EQ(strError.find(": line "), std::string::npos) << strError;
    // The project still saves as it was loaded.
    EXPECT_TRUE(KAQV::CIAttDataFile::Save());
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

class BadOpenTest : public CReliabilityTest {};

TEST_F(BadOpenTest, MissingFileFolderAndEmptyPathFail)
{
    LoadExample();
    const CSnapshot before = Take();
    // The second entry is a folder, the third an empty path. On POSIX systems /dev/null can be
    // opened but yields no bytes, so it fails for another reason than a missing file.
    for (const std::string& strPath : {m_dir.File("missing.xml"), m_dir.Path().string(), std::string(),
                                       m_dir.File("missing-folder/project.xml"), std::string("/dev/null")}) {
        EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(strPath))) << strPath;
        ExpectUnchanged(before, strPath);
    }
}

// Root reads every file, so the open is tried in a child that has given up
// root for the "nobody" account.
TEST_F(BadOpenTest, FileWithoutReadPermissionFails)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs fork, giving up root and POSIX permission bits";
#else
    LoadExample();
    const CSnapshot before = Take();
    const std::string strPath = CopyExample("locked.xml");
    ASSERT_EQ(::chmod(strPath.c_str(), 0), 0);
    // The child, running as another user, must be able to enter the folder. Otherwise the open
    // would fail at the folder, and the file's own permissions would not be tested.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports by exit status, because expectations failing in it would not reach the
    // parent. ::_exit ends it at once, so it does not run on into the rest of the tests or flush
    // output buffers copied from the parent.
    if (pid == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group. When the tests do not run as root, mode 0 already stops the owner and nothing is
        // given up.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        if (KAQV::CIAttDataFile::Open(CString(strPath))) ::_exit(1);
        const CSnapshot after = Take();
        const bool bSame = after.m_strDump == before.m_strDump &&
                           after.m_strFileName == before.m_strFileName && after.m_header == before.m_header;
        ::_exit(bSame ? 0 : 2);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "1: it opened, 2: the project changed, 3: could not drop root";
#endif
}

// Every prefix of the example fails, except those that only lack trailing blanks.
TEST_F(BadOpenTest, EveryTruncationOfTheExampleFails)
{
    LoadExample();
    const CSnapshot before = Take();
    const std::string strFull = kaqvtest::ReadFile(kaqvtest::SourcePath("examples/project.xml"));
    // The length up to and including the last character that is no blank. With 100 bytes ending in
    // one line break this is 99, so the prefix of 99 bytes is a whole document and must open,
    // while those of 0 to 98 bytes must fail.
    const size_t nComplete = strFull.find_last_not_of(" \t\r\n") + 1;
    const std::string strCut = m_dir.File("cut.xml");
    int nOpened = 0;
    std::string strWrong;
    for (size_t n = 0; n < strFull.size(); ++n) {
        kaqvtest::WriteFile(strCut, strFull.substr(0, n));
        const bool bOpened = KAQV::CIAttDataFile::Open(CString(strCut));
        if (n >= nComplete) {
            nOpened += bOpened;
            continue;
        }
        if (bOpened) {
            strWrong += " " + std::to_string(n);
            // A prefix that opened has replaced the project, so the original is loaded again and
            // the next prefixes are tried over the same one as before.
            ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(before.m_strFileName)));
        }
    }
    EXPECT_EQ(strWrong, "") << "prefixes that opened";
    // The loop tries n from nComplete to size - 1, which is size - nComplete prefixes; each of
    // them must have opened.
    EXPECT_EQ(nOpened, static_cast<int>(strFull.size() - nComplete));
    // The complete prefixes did open: load the original again and compare.
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(before.m_strFileName)));
    ExpectUnchanged(before, "after all truncations");
}

// Each truncation is checked against the loaded project itself (not only at the
// end), on a sample dense enough to hit every kind of place in the file.
TEST_F(BadOpenTest, SampledTruncationsLeaveTheProject)
{
    LoadExample();
    const CSnapshot before = Take();
    const std::string strFull = kaqvtest::ReadFile(kaqvtest::SourcePath("examples/project.xml"));
    const std::string strCut = m_dir.File("cut.xml");
    // Starts with an empty file and moves on by 97 bytes. The bound stays 8 bytes short of the
    // end, to keep clear of prefixes that lack only trailing blanks and do open. The subtraction
    // is unsigned, so the example must have at least 8 bytes.
    for (size_t n = 0; n < strFull.size() - 8; n += 97) {
        kaqvtest::WriteFile(strCut, strFull.substr(0, n));
        ASSERT_FALSE(KAQV::CIAttDataFile::Open(CString(strCut))) << n;
        ExpectUnchanged(before, "prefix of " + std::to_string(n) + " bytes");
        // HasFailure also sees what ExpectUnchanged recorded; stopping here keeps one changed
        // project from being reported again for each later prefix.
        if (HasFailure()) return;
    }
}

// An entity declared to read another file: the file is refused, nothing of
// the entity's target reaches the tree, and the target is never even opened.
TEST_F(BadOpenTest, ExternalEntityIsNeverRead)
{
    LoadExample();
    const CSnapshot before = Take();
    const std::string strMarker = "MARKER-5e1f0c";
    const std::string strTarget = m_dir.File("secret.txt");
    kaqvtest::WriteFile(strTarget, strMarker);
#if !defined(_WIN32)
    // Windows has no inotify: there only the tree and the message are checked.
    const int fdNotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fdNotify, 0);
    // The watch is set after the target was written, so that write raises no event. IN_OPEN
    // reports an open even when nothing is read afterwards.
    ASSERT_GE(::inotify_add_watch(fdNotify, strTarget.c_str(), IN_OPEN | IN_ACCESS), 0);
#endif

    // Three ways to name the same target: as a file URL, by its path, and by its bare name, which
    // lies beside entity.xml in the same folder.
    for (const std::string& strSystem : {"file://" + strTarget, strTarget, std::string("secret.txt")}) {
        const std::string strBad = m_dir.File("entity.xml");
        kaqvtest::WriteFile(
            strBad,
            kDecl + "<!DOCTYPE node [<!ENTITY ext SYSTEM \"" + strSystem +
                "\">]>\n<node format=\"1\" class=\"QV_3_0\" name=\"&ext;\">"
                "<att name=\"unit\" value=\"&ext;\"/><node class=\"QV_3_1\" name=\"&ext;\"/></node>\n");
        EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(strBad))) << strSystem;
        ExpectUnchanged(before, strSystem);
        EXPECT_EQ(reliability::DumpTree(Root()).find(strMarker), std::string::npos);
        EXPECT_EQ(Mng()->GetTopXML()->GetLastError().Str().find(strMarker), std::string::npos);
    }
#if !defined(_WIN32)
    char buf[4096];
    // The descriptor is non-blocking, so read gives -1 when no event is waiting; a queued event
    // would give a positive count. One read after the loop covers the three files.
    EXPECT_LT(::read(fdNotify, buf, sizeof buf), 0) << "the entity's target was opened";
    ::close(fdNotify);
#endif
}

// A text of 10 MB is unusual, not damage: it opens, and comes back whole.
TEST_F(BadOpenTest, ValueOf10MBOpensAndSurvivesASave)
{
    const std::string strPath = m_dir.File("big.xml");
    kaqvtest::WriteFile(strPath, InData("<node class=\"QV_3_1_1\" name=\"" + kTenMB + "\"/>\n"));
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath)));
    ASSERT_NE(Mng()->GetAttItem(CString(kTenMB)), nullptr);
    const std::string strDump = reliability::DumpTree(Root(), true);
    ASSERT_TRUE(KAQV::CIAttDataFile::Save());
    // The saved file is read into a root of its own, so the comparison is with what is on disk and
    // not with the tree still in memory.
    CAttDataRoot again;
    ASSERT_TRUE(reliability::OpenSeparately(again, strPath));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 10 MB on a failure.
    EXPECT_TRUE(reliability::DumpTree(&again, true) == strDump);
}

// A root without a data node is a project no component path reaches, not a
// damaged file: an empty project saves that way, so it must open again. It
// opens, every facade call answers its failure, and it saves back as it was.
TEST_F(BadOpenTest, FileWithoutDataNodeOpensAsAnEmptyProject)
{
    const std::string strPath = m_dir.File("nodata.xml");
    // The node has no class, so it is no data node although it stands where one would; the root
    // keeps it as a plain child.
    kaqvtest::WriteFile(strPath, Project("  <node name=\"not data\" index=\"1\"/>\n"));
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath)));
    // Component paths start at the data node, so without one the calls below fail even for the
    // name of the node that exists.
    EXPECT_EQ(Mng()->GetDataNode(), nullptr);
    CStringArray arrNames;
    EXPECT_FALSE(KAQV::CIAttData::GetSubNodeNames("", arrNames));
    EXPECT_FALSE(KAQV::CIAttData::IsExistNode("not data"));
    EXPECT_TRUE(KAQV::CIAttData::AddNewItem("", "x", false).IsEmpty());
    const std::string strDump = reliability::DumpTree(Root(), true);
    ASSERT_TRUE(KAQV::CIAttDataFile::Save());
    CAttDataRoot again;
    ASSERT_TRUE(reliability::OpenSeparately(again, strPath));
    EXPECT_TRUE(reliability::DumpTree(&again) == reliability::DumpTree(Root()));
    EXPECT_TRUE(reliability::DumpTree(&again, true) == strDump);
    EXPECT_EQ(again.GetChildCount(), 1);
}

}  // namespace
