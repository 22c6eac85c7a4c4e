// A file that cannot be opened leaves the loaded tree and the file name exactly
// as they were, with a description of the fault. The one table of damaged
// files, each with its fault, line and column, opens them through the facade,
// which checks the whole project besides: tests/KaQVAttData/Reliability_BadFiles_test.cpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"

using namespace trelistest;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";

class BadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSample(m_root);
        ASSERT_TRUE(m_doc.SaveXMLData(m_dir.File("good.xml").c_str()));
        ASSERT_TRUE(m_doc.InitXMLData(m_dir.File("good.xml").c_str(), false));
        m_strBefore = Dump(&m_root);
    }
    // The open fails and changes nothing; the description names the fault.
    void ExpectRefused(const std::string& strPath, const char* pszReason)
    {
        EXPECT_FALSE(m_doc.InitXMLData(strPath.c_str(), false));
        EXPECT_EQ(Dump(&m_root), m_strBefore);
        EXPECT_EQ(m_doc.GetFileName().Str(), m_dir.File("good.xml"));
        EXPECT_NE(m_doc.GetLastError().Str().find(pszReason), std::string::npos)
            << m_doc.GetLastError().Str();
    }

    kaqvtest::CTempDir m_dir;
    CTestRoot m_root;
    CTopXML m_doc{&m_root};
    std::string m_strBefore;
};

TEST_F(BadFileTest, MissingFileFolderAndEmptyName)
{
    ExpectRefused(m_dir.File("none.xml"), "No such file");
    ExpectRefused(m_dir.Path().string(), "folder");
    ExpectRefused("", "no file name");
}

TEST_F(BadFileTest, EveryTruncationOfAGoodFile)
{
    std::string strGood = kaqvtest::ReadFile(m_dir.File("good.xml"));
    std::string strPath = m_dir.File("cut.xml");
    // The file ends in "</node>\n": every proper prefix lacks the root's end.
    for (size_t n = 0; n + 1 < strGood.size(); n += 1 + n / 64) {
        kaqvtest::WriteFile(strPath, strGood.substr(0, n));
        EXPECT_FALSE(m_doc.InitXMLData(strPath.c_str(), false)) << "prefix of " << n << " bytes";
    }
    EXPECT_EQ(Dump(&m_root), m_strBefore);
    EXPECT_EQ(m_doc.GetFileName().Str(), m_dir.File("good.xml"));
}

TEST_F(BadFileTest, DescriptionNamesLineAndColumn)
{
    std::string strPath = m_dir.File("where.xml");
    kaqvtest::WriteFile(strPath, kDecl + "<node format=\"1\" class=\"TT_ROOT\">\n\t<node\n\t\tname=\"" +
                                     kaqvtest::Gbk("中文") + "&bad;\"/>\n</node>\n");
    EXPECT_FALSE(m_doc.InitXMLData(strPath.c_str(), false));
    // Line 4, after two tabs, 'name="' and two GBK characters.
    EXPECT_NE(m_doc.GetLastError().Str().find("line 4, column 11"), std::string::npos)
        << m_doc.GetLastError().Str();
}

// A file of a few read windows: kDecl (or strDecl) and many small nodes.
std::string ManyNodes(const std::string& strDecl, const std::string& strName)
{
    std::string str = strDecl + "<node format=\"1\" class=\"TT_ROOT\" name=\"R\">\n";
    for (int i = 0; i < 150000; ++i)
        str += "<node class=\"TT_FOLD\" name=\"" + strName + std::to_string(i) + "\"/>\n";
    return str + "</node>\n";
}

// The bytes are made in the test, not when the cases are listed: every test
// process lists them all.
struct CReadFile {
    const char* m_pszCase;
    const char* m_pszDecl;
    const char* m_pszName;  // GBK or UTF-8, as the declaration says
};

void PrintTo(const CReadFile& c, std::ostream* pOut) { *pOut << c.m_pszCase; }

class ReadErrorTest : public BadFileTest, public ::testing::WithParamInterface<CReadFile> {
protected:
    void TearDown() override { platform::SetFileFaultAt(0, false); }
};

// Each read of the file failing in turn (EIO), the first or one in its middle,
// once or for good: the open fails as a read error, never as a damaged file,
// and the tree stays as it was.
TEST_P(ReadErrorTest, EveryReadFailingIsToldAsAReadError)
{
    const std::string strPath = m_dir.File("big.xml");
    kaqvtest::WriteFile(strPath, ManyNodes(GetParam().m_pszDecl, GetParam().m_pszName));
    int nFaults = 0;
    for (int nCall = 1;; ++nCall) {
        ASSERT_LT(nCall, 1000);
        platform::SetFileFaultAt(nCall, nCall % 2 == 0);
        const bool bOpened = m_doc.InitXMLData(strPath.c_str(), false);
        platform::SetFileFaultAt(0, false);
        if (bOpened) break;
        ++nFaults;
        EXPECT_EQ(m_doc.GetLastError().Str(), strPath + ": cannot be read: " + std::strerror(EIO))
            << "read " << nCall;
        EXPECT_EQ(Dump(&m_root), m_strBefore) << "read " << nCall;
        if (HasFailure()) return;
    }
    // The first read, reads in the middle and the one that finds the end.
    EXPECT_GE(nFaults, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadErrorTest,
    ::testing::Values(CReadFile{"Gbk", "<?xml version=\"1.0\" encoding=\"GBK\"?>\n", "\xB9\xB9\xBC\xFE"},
                      CReadFile{"Utf8ReadWhole", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                                "\xE6\x9E\x84"}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

// A converter the system cannot load (a process out of file handles) is told
// as that, not as text of the wrong encoding.
TEST_F(BadFileTest, AConverterThatCannotLoadIsToldAsSuch)
{
    const std::string strPath = m_dir.File("utf8.xml");
    kaqvtest::WriteFile(strPath,
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<node format=\"1\" class=\"TT_ROOT\" name=\"\xE6\x9E\x84\"/>\n");
    platform::SetConverterFault(EMFILE);
    const bool bOpened = m_doc.InitXMLData(strPath.c_str(), false);
    platform::SetConverterFault(0);
    EXPECT_FALSE(bOpened);
    EXPECT_EQ(m_doc.GetLastError().Str(),
              strPath + ": the system cannot load its text converters: " + std::strerror(EMFILE));
    EXPECT_EQ(Dump(&m_root), m_strBefore);
    ASSERT_TRUE(m_doc.InitXMLData(strPath.c_str(), false)) << m_doc.GetLastError().Str();
}

// The same for GBK text while the GBK converter cannot be loaded: the read and
// the salvage fail as the system's failure, with no place in the file blamed
// (which would send the user to repair a whole file), and read it once it loads.
// No fixture: its sample would make the table of GBK pairs first.
TEST(NoGbkConverterTest, IsTheSystemsFailureNotAPlaceInTheFile)
{
    // A process of its own, whose table is not made yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kaqvtest::CTempDir dir;
    const std::string strPath = dir.File("gbk.xml");
    kaqvtest::WriteFile(strPath,
                        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                        "<node format=\"1\" class=\"TT_ROOT\" name=\"\xB9\xB9\"/>\n");
    auto Steps = [&strPath]() -> int {
        CTestRoot root;
        CTopXML doc{&root};
        const std::string strExpected =
            strPath + ": the system cannot load its text converters: " + std::strerror(EMFILE);
        platform::SetConverterFault(EMFILE);
        if (doc.InitXMLData(strPath.c_str(), false)) return 1;
        if (doc.GetLastError().Str() != strExpected) return 2;
        Trelis::CSalvageReport report;
        if (doc.SalvageXMLData(strPath.c_str(), report, nullptr)) return 3;
        if (doc.GetLastError().Str() != strExpected) return 4;
        platform::SetConverterFault(0);
        return doc.InitXMLData(strPath.c_str(), false) ? 0 : 5;
    };
    EXPECT_EXIT(std::_Exit(Steps()), testing::ExitedWithCode(0), "");
}

}  // namespace
