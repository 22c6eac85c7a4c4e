// Damaged and hostile files: each fails to open, shows nothing, and leaves the
// project loaded before (tree, file name, common parameters) exactly as it was.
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

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";

// A project file: the root with a header text, then strInner.
std::string Project(const std::string& strInner, const std::string& strRootAttrs = "format=\"1\" class=\"QV_3_0\"")
{
    return kDecl + "<node " + strRootAttrs + " name=\"R\">\n  <att name=\"unit\" value=\"9\"/>\n" + strInner +
           "</node>\n";
}

// strInner inside a data node.
std::string InData(const std::string& strInner)
{
    return Project("  <node class=\"QV_3_1\" name=\"D\">\n" + strInner + "  </node>\n");
}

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

const std::string kTenMB(10u << 20, 'A');

struct CBadFile {
    const char* m_pszLabel;
    std::string (*m_pfnBytes)();
};

void PrintTo(const CBadFile& file, std::ostream* pOut) { *pOut << file.m_pszLabel; }

const CBadFile kBadFiles[] = {
    {"EmptyFile", [] { return std::string(); }},
    {"OnlyTheDeclaration", [] { return kDecl; }},
    {"NotXml", [] { return std::string("this is no project file\n"); }},
    {"BinaryJunk", [] { return Junk(); }},
    {"JunkAfterTheDeclaration", [] { return kDecl + Junk(); }},
    {"ZeroByte", [] { return InData("<node class=\"QV_3_1_1\" name=\"a" + std::string(1, '\0') + "b\"/>\n"); }},
    {"RootOfAnotherClass", [] { return Project("", "format=\"1\" class=\"QV_3_1\""); }},
    {"RootOfAnUnknownClass", [] { return Project("", "format=\"1\" class=\"QV_7\""); }},
    {"RootWithoutClass", [] { return Project("", "format=\"1\""); }},
    {"RootNotANodeElement", [] { return kDecl + "<project format=\"1\" class=\"QV_3_0\"/>\n"; }},
    {"RootWithoutFormat", [] { return Project("", "class=\"QV_3_0\""); }},
    {"RootOfAnotherFormat", [] { return Project("", "format=\"2\" class=\"QV_3_0\""); }},
    {"FormatBelowTheRoot", [] { return InData("<node format=\"1\" class=\"QV_3_1_1\" name=\"f\"/>\n"); }},
    {"TwoRootElements", [] { return Project("") + "<node format=\"1\" class=\"QV_3_0\"/>\n"; }},
    {"TextAfterTheRoot", [] { return Project("") + "trailing words\n"; }},
    {"DuplicateAttributeOnTheRoot", [] { return Project("", "format=\"1\" class=\"QV_3_0\" name=\"X\""); }},
    {"DuplicateAttributeOnANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\" index=\"1\" index=\"2\"/>\n"); }},
    {"DuplicateClassOnANode", [] { return InData("<node class=\"QV_3_1_1\" class=\"QV_3_1_4\" name=\"f\"/>\n"); }},
    {"PlainAndHexFormOfOneField", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\" name-hex=\"41\"/>\n"); }},
    {"DuplicateAttributeOnAnAtt", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att name=\"a\" value=\"1\" value=\"2\"/></node>\n"); }},
    {"TwoAttTextsOfOneName", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att name=\"a\" value=\"1\"/><att name=\"a\" value=\"2\"/></node>\n"); }},
    {"AttWithoutName", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att value=\"1\"/></node>\n"); }},
    {"UnknownAttributeOnANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\" colour=\"red\"/>\n"); }},
    {"UnknownElementInANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><folder/></node>\n"); }},
    {"TextInANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\">words</node>\n"); }},
    {"CdataInANode", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><![CDATA[x]]></node>\n"); }},
    {"AttAfterTheDataList", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><v value=\"1\"/><att name=\"a\" value=\"1\"/></node>\n"); }},
    {"DataListAfterAChild", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><node name=\"c\"/><v value=\"1\"/></node>\n"); }},
    {"ChildInsideAnAtt", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att name=\"a\"><node/></att></node>\n"); }},
    {"AttributeNameOf10MB", [] { return InData("<node class=\"QV_3_1_1\" " + kTenMB + "=\"x\"/>\n"); }},
    {"UnterminatedValueOf10MB", [] { return InData("<node class=\"QV_3_1_1\" name=\"" + kTenMB); }},
    {"ValueOf10MBEndingInBadGbk", [] { return InData("<node class=\"QV_3_1_1\" name=\"" + kTenMB + "\x81\x20\"/>\n"); }},
    {"NestedOneLevelTooDeep", [] { return Nested(10000); }},
    {"NestedFarTooDeep", [] { return Nested(200000); }},
    {"InternalEntity", [] {
         return kDecl + "<!DOCTYPE node [<!ENTITY e \"inner\">]>\n<node format=\"1\" class=\"QV_3_0\" name=\"&e;\">"
                        "<node class=\"QV_3_1\" name=\"D\"/></node>\n";
     }},
    {"EntityExpansionBomb", [] {
         std::string strDtd = "<!ENTITY a0 \"xxxxxxxxxx\">";
         for (int i = 1; i < 10; ++i) {
             std::string strPrev = "&a" + std::to_string(i - 1) + ";";
             std::string strTen;
             for (int j = 0; j < 10; ++j) strTen += strPrev;
             strDtd += "<!ENTITY a" + std::to_string(i) + " \"" + strTen + "\">";
         }
         return kDecl + "<!DOCTYPE node [" + strDtd + "]>\n<node format=\"1\" class=\"QV_3_0\" name=\"&a9;\"/>\n";
     }},
    {"UndefinedEntity", [] { return InData("<node class=\"QV_3_1_1\" name=\"&undefined;\"/>\n"); }},
    {"ReferenceToCharacterZero", [] { return InData("<node class=\"QV_3_1_1\" name=\"a&#0;b\"/>\n"); }},
    {"ReferenceToAControlCharacter", [] { return InData("<node class=\"QV_3_1_1\" name=\"a&#1;b\"/>\n"); }},
    {"ReferenceBeyondUnicode", [] { return InData("<node class=\"QV_3_1_1\" name=\"&#x110000;\"/>\n"); }},
    {"ReferenceWithoutGbkForm", [] { return InData("<node class=\"QV_3_1_1\" name=\"&#x1F600;\"/>\n"); }},
    {"RawControlByte", [] { return InData("<node class=\"QV_3_1_1\" name=\"a\x01" "b\"/>\n"); }},
    {"InvalidGbkPair", [] { return InData("<node class=\"QV_3_1_1\" name=\"\x81\x20\"/>\n"); }},
    {"InvalidGbkLeadByteAtTheEnd", [] { return InData("<node class=\"QV_3_1_1\" name=\"ab\x81\"/>\n"); }},
    {"InvalidGbkByteFF", [] { return InData("<node class=\"QV_3_1_1\" name=\"\xFF\xFF\"/>\n"); }},
    {"InvalidGbkInAnAttText", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><att name=\"a\" value=\"\x80\"/></node>\n"); }},
    {"InvalidGbkInTheDataList", [] { return InData("<node class=\"QV_3_1_1\" name=\"f\"><v value=\"x\xFE\x7F\"/></node>\n"); }},
    {"GbkBytesDeclaredUtf8", [] { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + InData("<node class=\"QV_3_1_1\" name=\"\xC7\xBD\"/>\n").substr(kDecl.size()); }},
    {"UnknownEncoding", [] { return "<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?>\n" + Project("").substr(kDecl.size()); }},
    {"Utf16MarkWithOddLength", [] { return std::string("\xFF\xFE<\0?\0x", 7); }},
    {"OddHexDigits", [] { return InData("<node class=\"QV_3_1_1\" name-hex=\"414\"/>\n"); }},
    {"HexThatIsNoHex", [] { return InData("<node class=\"QV_3_1_1\" name-hex=\"zz\"/>\n"); }},
    {"XmlVersionTwo", [] { return "<?xml version=\"2.0\" encoding=\"GBK\"?>\n" + Project("").substr(kDecl.size()); }},
};

class BadFileTest : public CReliabilityTest, public ::testing::WithParamInterface<CBadFile> {};

TEST_P(BadFileTest, FailsAndLeavesTheLoadedProject)
{
    LoadExample();
    const CSnapshot before = Take();
    const std::string strBad = m_dir.File("bad.xml");
    kaqvtest::WriteFile(strBad, GetParam().m_pfnBytes());

    EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(strBad)));
    ExpectUnchanged(before, GetParam().m_pszLabel);
    EXPECT_TRUE(attdatatest::Boxes().empty());
    EXPECT_FALSE(Mng()->GetTopXML()->GetLastError().IsEmpty());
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
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        if (KAQV::CIAttDataFile::Open(CString(strPath))) ::_exit(1);
        const CSnapshot after = Take();
        const bool bSame = after.m_strDump == before.m_strDump && after.m_strFileName == before.m_strFileName &&
                           after.m_header == before.m_header;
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
            ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(before.m_strFileName)));
        }
    }
    EXPECT_EQ(strWrong, "") << "prefixes that opened";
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
    for (size_t n = 0; n < strFull.size() - 8; n += 97) {
        kaqvtest::WriteFile(strCut, strFull.substr(0, n));
        ASSERT_FALSE(KAQV::CIAttDataFile::Open(CString(strCut))) << n;
        ExpectUnchanged(before, "prefix of " + std::to_string(n) + " bytes");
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
    ASSERT_GE(::inotify_add_watch(fdNotify, strTarget.c_str(), IN_OPEN | IN_ACCESS), 0);
#endif

    for (const std::string& strSystem : {"file://" + strTarget, strTarget, std::string("secret.txt")}) {
        const std::string strBad = m_dir.File("entity.xml");
        kaqvtest::WriteFile(strBad, kDecl + "<!DOCTYPE node [<!ENTITY ext SYSTEM \"" + strSystem +
                                        "\">]>\n<node format=\"1\" class=\"QV_3_0\" name=\"&ext;\">"
                                        "<att name=\"unit\" value=\"&ext;\"/><node class=\"QV_3_1\" name=\"&ext;\"/></node>\n");
        EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(strBad))) << strSystem;
        ExpectUnchanged(before, strSystem);
        EXPECT_EQ(reliability::DumpTree(Root()).find(strMarker), std::string::npos);
        EXPECT_EQ(Mng()->GetTopXML()->GetLastError().Str().find(strMarker), std::string::npos);
    }
#if !defined(_WIN32)
    char buf[4096];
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
    CAttDataRoot again;
    ASSERT_TRUE(reliability::OpenSeparately(again, strPath));
    EXPECT_TRUE(reliability::DumpTree(&again, true) == strDump);
}

// A root without a data node is a project no component path reaches, not a
// damaged file: an empty project saves that way, so it must open again. It
// opens, every facade call answers its failure, and it saves back as it was.
TEST_F(BadOpenTest, FileWithoutDataNodeOpensAsAnEmptyProject)
{
    const std::string strPath = m_dir.File("nodata.xml");
    kaqvtest::WriteFile(strPath, Project("  <node name=\"not data\" index=\"1\"/>\n"));
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath)));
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
