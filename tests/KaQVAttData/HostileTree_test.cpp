// Trees a hostile file or caller can make: a node of the root's class further
// down, which must keep its own texts and leave the project header alone, and
// names ending in a lone GBK lead byte, which no path can name and which are
// refused.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "FacadeTree.h"
#include "Reliability_Fixture.h"

namespace {

using KAQV::CIAttData;

std::string NestedRootXml()
{
    const std::string strArea = kaqvtest::Gbk("地区");
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"P\">"
           "<att name=\"" +
           strArea +
           "\" value=\"TOP\"/><att name=\"CreateVer\" value=\"1.0.0\"/>"
           "<node class=\"QV_3_1\" name=\"Data\"><node class=\"QV_3_1_1\" name=\"Walls\" index=\"1\">"
           "<node class=\"QV_3_0\" name=\"Nested\" index=\"1\"><att name=\"" +
           strArea +
           "\" value=\"EVIL\"/>"
           "<att name=\"CreateVer\" value=\"0.1\"/></node></node></node></node>\n";
}

class HostileTreeTest : public facadetest::CFacadeTest {
protected:
    CString NestedText(const char* pszName)
    {
        CXMLBase* pNested = Mng()->GetAttItem("Walls\\Nested");
        CString strText;
        if (pNested == nullptr) return "<no node>";
        pNested->GetAttText(pszName, strText);
        return strText;
    }

    kaqvtest::CTempDir m_dir;
};

TEST_F(HostileTreeTest, OnlyTheTopNodeHandsItsHeaderOnWhenRead)
{
    const std::string strPath = m_dir.File("nested.xml");
    kaqvtest::WriteFile(strPath, NestedRootXml());
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath)));
    EXPECT_EQ(ISglComPar::Instance()->GetArea(), "TOP");
    EXPECT_EQ(ISglComPar::Instance()->GetCreateVersion(), "1.0.0");
}

TEST_F(HostileTreeTest, ANestedNodeOfTheRootsClassKeepsItsTextsThroughASave)
{
    const std::string strPath = m_dir.File("nested.xml");
    kaqvtest::WriteFile(strPath, NestedRootXml());
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath)));
    ASSERT_TRUE(KAQV::CIAttDataFile::Save());
    EXPECT_EQ(NestedText(KAQV::Texts::kHeaderArea), "EVIL");
    EXPECT_EQ(NestedText("CreateVer"), "0.1");
    EXPECT_EQ(NestedText("unit"), "");  // no header texts were added to it

    ASSERT_TRUE(Reopen(strPath));
    EXPECT_EQ(NestedText(KAQV::Texts::kHeaderArea), "EVIL");
    EXPECT_EQ(NestedText("CreateVer"), "0.1");
    EXPECT_EQ(ISglComPar::Instance()->GetArea(), "TOP");
    EXPECT_EQ(ISglComPar::Instance()->GetCreateVersion(), KAQV::CISysdata::GetUpVersion());
}

// ---- names no path can name ----

// "S" and a lone lead byte: followed by the separator of a path, the lead
// byte and the separator read as one character.
const char kLoneLead[] = "S\xB4";

struct CNameCase {
    const char* m_pszLabel;
    // Runs the edit with strName; answers what the facade answered.
    std::function<CString(const CString& strName)> m_edit;
};

void PrintTo(const CNameCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }

const CNameCase kNameCases[] = {
    {"ReSetName", [](const CString& strName) { return CIAttData::ReSetName("Walls\\Brick", strName); }},
    {"ReSetNameOfAFolder", [](const CString& strName) { return CIAttData::ReSetName("Walls", strName); }},
    {"AddNewItem", [](const CString& strName) { return CIAttData::AddNewItem("Walls", strName, false); }},
    {"CopyWithANewName",
     [](const CString& strName) { return CIAttData::Copy("Walls\\Brick", "Plain", strName); }},
};

class PathNameTest : public facadetest::CWallsTest, public ::testing::WithParamInterface<CNameCase> {};

TEST_P(PathNameTest, ANameEndingInALoneLeadByteIsRefused)
{
    const std::string strBefore = reliability::DumpTree(Root());
    EXPECT_EQ(GetParam().m_edit(kLoneLead), "");
    EXPECT_EQ(reliability::DumpTree(Root()), strBefore);
    EXPECT_TRUE(CIAttData::IsExistNode("Walls\\Brick"));
}

// The same edits with a whole GBK character at the end work, and the node is
// found by its path afterwards.
TEST_P(PathNameTest, ANameEndingInAWholeCharacterIsTaken)
{
    const CString strName(kaqvtest::Gbk("S墙"));
    const CString strAnswer = GetParam().m_edit(strName);
    ASSERT_EQ(strAnswer, strName);
    CStringArray arrItems;
    const bool bWalls = CIAttData::IsExistNode("Walls\\" + strAnswer);
    const bool bPlain = CIAttData::IsExistNode("Plain\\" + strAnswer);
    const bool bTop = CIAttData::IsExistNode(strAnswer);
    EXPECT_TRUE(bWalls || bPlain || bTop);
}

INSTANTIATE_TEST_SUITE_P(Edits, PathNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

}  // namespace
