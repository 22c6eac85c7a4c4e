// The order in which ls and items show the children of a folder is the
// library's own (CIAttData::GetSubNodeNames), also where names compare equal
// ("a1" and "a01") and where the exchange sort that order follows leaves such
// names neither in child order nor reversed.
#include "KaQVAttData/KaQVAttData.h"
#include "ToolFixture.h"

namespace kaqvtest {
namespace {

struct COrderCase {
    const char* m_pszName;
    std::vector<std::string> m_arrChildren;  // item names below folder F, in file order
};

void PrintTo(const COrderCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

std::string Project(const std::vector<std::string>& arrChildren)
{
    std::string strFile =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"p\">\n"
        "<node class=\"QV_3_1\" name=\"data\">\n<node class=\"QV_3_1_1\" name=\"F\" index=\"1\">\n";
    int nIndex = 0;
    for (const std::string& strName : arrChildren) {
        strFile += "<node class=\"QV_3_1_4\" name=\"" + strName + "\" index=\"" + std::to_string(++nIndex) +
                   "\"/>\n";
    }
    return strFile + "</node>\n</node>\n</node>\n";
}

// The library's answer for folder F of strFile, read in this process.
std::vector<std::string> LibraryOrder(const std::string& strFile)
{
    CAttDataMng::DeleteInst();
    EXPECT_TRUE(KAQV::CIAttDataFile::Open(CString(strFile)));
    CStringArray arrNames;
    EXPECT_TRUE(KAQV::CIAttData::GetSubNodeNames("F", arrNames));
    CAttDataMng::DeleteInst();
    std::vector<std::string> arrOut;
    for (const CString& strName : arrNames) arrOut.push_back(strName.Str());
    return arrOut;
}

class ToolOrderTest : public ToolTest, public ::testing::WithParamInterface<COrderCase> {};

TEST_P(ToolOrderTest, LsAndItemsShowTheLibrarysOrder)
{
    std::string strFile = Scratch("order.xml");
    WriteFile(strFile, Project(GetParam().m_arrChildren));
    const std::vector<std::string> arrExpected = LibraryOrder(strFile);
    ASSERT_EQ(arrExpected.size(), GetParam().m_arrChildren.size());

    CToolRun ls = RunTool({"ls", strFile, "F"});
    EXPECT_EQ(ls.m_nExit, 0) << ls.m_strErr;
    EXPECT_EQ(Lines(ls.m_strOut), arrExpected);

    CToolRun items = RunTool({"items", strFile, "F"});
    EXPECT_EQ(items.m_nExit, 0) << items.m_strErr;
    std::vector<std::string> arrPaths;
    for (const std::string& strName : arrExpected) arrPaths.push_back("F\\" + strName);
    EXPECT_EQ(Lines(items.m_strOut), arrPaths);
}

INSTANTIATE_TEST_SUITE_P(Names, ToolOrderTest,
                         ::testing::Values(COrderCase{"DigitRunsEqual", {"a1", "a01", "0"}},
                                           COrderCase{"CaseApartRunsEqual", {"b2", "B2", "b02"}},
                                           COrderCase{"EqualAmongSmaller", {"c1", "0", "c01", "1", "c001"}}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

}  // namespace
}  // namespace kaqvtest
