// An open reads every byte of the file once, whether it succeeds or fails:
// after a fault the reader only reads on (a zero byte later in the file still
// outranks the fault), it never goes back to the file to place the fault.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Trelis/CTreeReader.h"
#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

namespace {

class CCountingSource final : public Trelis::CByteSource {
public:
    explicit CCountingSource(const std::string& strBytes) : m_strBytes(strBytes) {}
    std::size_t Read(char* p, std::size_t nMax) override
    {
        std::size_t n = std::min(nMax, m_strBytes.size() - m_nAt);
        std::memcpy(p, m_strBytes.data() + m_nAt, n);
        m_nAt += n;
        m_nTotal += n;
        ++m_nCalls;
        return n;
    }
    std::size_t m_nTotal = 0;
    std::size_t m_nCalls = 0;

private:
    const std::string& m_strBytes;
    std::size_t m_nAt = 0;
};

struct CReadCase {
    const char* m_pszName;
    std::string m_strTail;  // after the root's start and 40 KB of nodes
    bool m_bOpens;
    const char* m_pszReason;
};

void PrintTo(const CReadCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ReadOnceTest : public ::testing::TestWithParam<CReadCase> {};

TEST_P(ReadOnceTest, EveryByteIsReadOnce)
{
    std::string strBytes =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">\n";
    if (std::string(GetParam().m_pszName) == "fault first") strBytes += "<node colour=\"1\"/>\n";
    for (int i = 0; i < 2000; ++i)
        strBytes += "<node class=\"TT_FOLD\" name=\"n" + std::to_string(i) + "\"/>\n";
    strBytes += GetParam().m_strTail;
    CTestRoot root;
    CCountingSource source(strBytes);
    std::string strError;
    bool bOpened = Trelis::LoadTree(root, source, strBytes.size(), "p.xml", strError, 2048);
    EXPECT_EQ(bOpened, GetParam().m_bOpens) << strError;
    EXPECT_NE(strError.find(GetParam().m_pszReason), std::string::npos) << strError;
    EXPECT_EQ(source.m_nTotal, strBytes.size());
    EXPECT_GT(source.m_nCalls, 10u);  // read a window at a time, not whole
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReadOnceTest,
    ::testing::Values(CReadCase{"opens", "</node>\n", true, ""},
                      CReadCase{"fault first", "</node>\n", false, "'colour'"},
                      CReadCase{"broken at the end", "</node>\n<", false, "not well-formed"},
                      CReadCase{"fault then zero byte", std::string("<node colour=\"1\"/></node>\n\0", 27),
                                false, "zero byte"}),
    [](const auto& info) { return kaqvtest::TestName(info.param.m_pszName); });

// The window is sized to the file's size as the open found it; a file that
// has grown since (or whose size is not known: 0) is still read whole.
TEST(ReadWindowTest, AFileLargerThanItsSizeSaidIsReadWhole)
{
    std::string strBytes =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">\n";
    for (int i = 0; i < 2000; ++i)
        strBytes += "<node class=\"TT_FOLD\" name=\"n" + std::to_string(i) + "\"/>\n";
    strBytes += "</node>\n";
    for (const unsigned long long nSaid : {0ULL, 10ULL, 3000ULL, strBytes.size() / 2ULL}) {
        CTestRoot root;
        CCountingSource source(strBytes);
        std::string strError;
        EXPECT_TRUE(Trelis::LoadTree(root, source, nSaid, "p.xml", strError)) << nSaid << ": " << strError;
        EXPECT_EQ(root.GetChildCount(), 2000) << nSaid;
        EXPECT_EQ(source.m_nTotal, strBytes.size()) << nSaid;
    }
}

}  // namespace
