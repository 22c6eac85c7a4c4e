// The three system nodes: class identity, registration, content, and that the
// content survives Clone, save and open unchanged.
#include <gtest/gtest.h>

#include <cfloat>

#include <limits>
#include <memory>

#include "KaQVSysData/SysNodes.h"
#include "SysTestUtil.h"
#include "Trelis/CTopXML.h"
#include "Trelis/ClassRegistry.h"

using systest::G;

namespace {

// Puts three node classes through their accessors, Clone, and a save and open, and compares what
// comes back with what went in. TrickyList and TrickySect build equal values on each call, so one
// call can fill a node and another can serve as the expected value. MakeItem adds one node of each
// class in a fixed order, and ExpectSystemChildren reads them back by position, so the two must
// change together. The remaining tests work on single nodes and pin down the defaults, copying and
// number formats.
std::unique_ptr<CXMLComposite> NewComposite()
{
    return std::unique_ptr<CXMLComposite>(KindCast<CXMLComposite>(CXMLComposite::CreateObject()));
}

// The texts cover what an XML attribute can easily lose: control characters, line ends, markup
// characters, quotes, outer blanks, an empty entry and multi-byte characters. The empty entry sits
// in the middle, so dropping it would shift those after it.
CStringArray TrickyList()
{
    CStringArray arr;
    const CString arrTexts[] = {
        "1", G("底标高(m)"),     G("层底标高"), "LE_BOTTOM",   "0", "tab\there", "cr\rlf\n", "<&>\"'",
        "",  " lead and trail ", G("淺礬"),     "ctl\x01\x1f",
    };
    for (const CString& str : arrTexts) arr.Add(str);
    return arr;
}

SectInfoStruct TrickySect()
{
    SectInfoStruct sect;
    sect.m_strShape = G("工字形");
    // These values expose a lossy number text. Six fixed decimals, for example, would turn both
    // -2.5e-7 and the smallest positive double into zero, while 0.1 has no exact binary form and
    // 1e300 needs an exponent to stay short.
    sect.m_dWidth = 0.1;
    sect.m_dHeight = 1e300;
    sect.m_dThick1 = -2.5e-7;
    sect.m_dThick2 = std::numeric_limits<double>::denorm_min();
    sect.m_strMaterial = G("Q235 钢\\淺 ");
    return sect;
}

// An item-like composite holding one of each system node with tricky content.
std::unique_ptr<CXMLComposite> MakeItem()
{
    auto pItem = NewComposite();
    pItem->SetNodeName(G("框架柱"));
    auto* pDesc = new CItemAttDesc;
    pDesc->SetNodeName(G("属性描述"));
    pDesc->SetAttList(TrickyList());
    auto* pSect = new CItemAttSect;
    pSect->SetSectInfo(TrickySect());
    auto* pDeLib = new KAQV::CItemDefDeLib;
    pDeLib->SetDeLibCode(G("GB50854-2013 清单"), true);
    // The second code is set to empty on purpose: the attribute must then exist with an empty
    // value, which ExpectSystemChildren checks.
    pDeLib->SetDeLibCode("", false);
    // The item takes over the raw pointers, so nothing here deletes them. The order fixes the
    // positions 0, 1 and 2 that are read back later.
    pItem->Add(pDesc);
    pItem->Add(pSect);
    pItem->Add(pDeLib);
    return pItem;
}

// The item's three children are of the system classes with the tricky content.
void ExpectSystemChildren(CXMLComposite& item)
{
    // The count is asserted first so that the three positions below exist. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(item.GetChildCount(), 3);
    auto* pDesc = KindCast<CItemAttDesc>(item.GetChildAt(0));
    auto* pSect = KindCast<CItemAttSect>(item.GetChildAt(1));
    auto* pDeLib = KindCast<KAQV::CItemDefDeLib>(item.GetChildAt(2));
    ASSERT_NE(pDesc, nullptr);
    ASSERT_NE(pSect, nullptr);
    ASSERT_NE(pDeLib, nullptr);
    CStringArray arrAtt;
    pDesc->GetAttList(arrAtt);
    EXPECT_EQ(arrAtt, TrickyList());
    EXPECT_EQ(pDesc->GetNodeName(), G("属性描述"));
    SectInfoStruct sect;
    pSect->GetSectInfo(sect);
    EXPECT_EQ(sect, TrickySect());
    EXPECT_EQ(pDeLib->GetDeLibCode(true), G("GB50854-2013 清单"));
    // The old text lets the check tell a stored empty value from an output that was left
    // untouched.
    CString strCode = "old";
    EXPECT_TRUE(pDeLib->GetAttText(KAQV::CItemDefDeLib::kAttCodeDE, strCode));
    EXPECT_TRUE(strCode.IsEmpty());
}

TEST(SysNodes, ClassIdentityAndRegistration)
{
    struct Case {
        const char* pszIndex;
        CRuntimeClass* pClass;
        const char* pszName;
    };
    const Case arrCases[] = {
        {"QV_9_1", CItemAttDesc::GetThisClass(), "CItemAttDesc"},
        {"QV_9_2", CItemAttSect::GetThisClass(), "CItemAttSect"},
        {"QV_9_3", KAQV::CItemDefDeLib::GetThisClass(), "CItemDefDeLib"},
    };
    // The index text must lead to the same runtime class object that the class itself reports, and
    // an object made from that class must report the index back.
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.pszIndex);
        const ClassType* pType = Trelis::FindClassType(c.pszIndex);
        ASSERT_NE(pType, nullptr);
        EXPECT_EQ(pType->m_pRuntimeClass, c.pClass);
        EXPECT_STREQ(c.pClass->m_lpszClassName, c.pszName);
        EXPECT_TRUE(c.pClass->IsDerivedFrom(CXMLComposite::GetThisClass()));
        std::unique_ptr<CObject> pObject(c.pClass->CreateObject());
        auto* pNode = KindCast<CXMLBase>(pObject.get());
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->GetRuntimeClass(), c.pClass);
        EXPECT_EQ(pNode->GetClassIndex(), c.pszIndex);
        // CreateNew on an instance must give the exact class too, not the shared base
        // CXMLComposite.
        std::unique_ptr<CObject> pNew(pNode->CreateNew());
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(pNew->GetRuntimeClass(), c.pClass);
    }
}

// The first read comes from a node that has no list yet, so the stale entry must go even when
// there is nothing to copy. The second shows that a read replaces the caller's entries and does
// not append to them.
TEST(SysNodes, GetAttListEmptiesTheCallersListFirst)
{
    CItemAttDesc desc;
    CStringArray arrAtt;
    arrAtt.Add("stale");
    desc.GetAttList(arrAtt);
    EXPECT_TRUE(arrAtt.IsEmpty());
    desc.SetAttList(TrickyList());
    arrAtt.Add("stale");
    desc.GetAttList(arrAtt);
    EXPECT_EQ(arrAtt, TrickyList());
}

TEST(SysNodes, SetAttListStoresACopy)
{
    CItemAttDesc desc;
    CStringArray arrAtt = TrickyList();
    desc.SetAttList(arrAtt);
    // Both an edit of an existing entry and an append are tried, since either would show through
    // if the node shared the caller's array.
    arrAtt.SetAt(2, "changed");
    arrAtt.Add("more");
    CStringArray arrStored;
    desc.GetAttList(arrStored);
    EXPECT_EQ(arrStored, TrickyList());
}

TEST(SysNodes, SectInfoRoundTripsEveryField)
{
    CItemAttSect sect;
    SectInfoStruct read;
    read.m_strShape = "stale";
    read.m_dWidth = 9;
    sect.GetSectInfo(read);
    // A node without section data must reset the caller's fields to their defaults, not leave the
    // stale shape and width standing.
    EXPECT_EQ(read, SectInfoStruct());
    sect.SetSectInfo(TrickySect());
    sect.GetSectInfo(read);
    EXPECT_EQ(read, TrickySect());
}

TEST(SysNodes, SectNumbersAreWrittenShortAndReadLeniently)
{
    CItemAttSect sect;
    SectInfoStruct info;
    info.m_dWidth = 240;
    info.m_dHeight = 0.1;
    sect.SetSectInfo(info);
    CString strText;
    sect.GetAttText(CItemAttSect::kAttWidth, strText);
    // A whole number carries no decimal point, and 0.1 is not written out with the digits of its
    // binary approximation.
    EXPECT_EQ(strText, "240");
    sect.GetAttText(CItemAttSect::kAttHeight, strText);
    EXPECT_EQ(strText, "0.1");

    struct Case {
        const char* pszText;
        double dValue;
    };
    // The platform's decimal reading: no infinity, NaN or hexadecimal forms, and
    // a value beyond the double range is the largest double.
    const Case arrCases[] = {{"  +5", 5}, {" +5", 5},         {"-1.5mm", -1.5},    {"abc", 0},
                             {"", 0},     {"1e3", 1000},      {"inf", 0},          {"nan", 0},
                             {"0x10", 0}, {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX}};
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.pszText);
        // Setting the attribute text directly bypasses the formatting done by SetSectInfo, so the
        // reader meets text that the writer would not produce. Reading takes the leading number
        // and ignores the rest: -1.5mm gives -1.5, and 0x10 gives the 0 before the x.
        sect.SetAttText(CItemAttSect::kAttThick1, c.pszText);
        sect.GetSectInfo(info);
        EXPECT_EQ(info.m_dThick1, c.dValue);
    }
}

// The flag selects one of two codes, and setting one must leave the other empty. The pairs with
// and without Def in their names reach the same storage: a code set through one is read through
// the other.
TEST(SysNodes, DeLibCodesAreTwoIndependentTexts)
{
    KAQV::CItemDefDeLib deLib;
    EXPECT_TRUE(deLib.GetDeLibCode(true).IsEmpty());
    deLib.SetDeLibCode(G("清单库"), true);
    EXPECT_TRUE(deLib.GetDeLibCode(false).IsEmpty());
    deLib.SetDefDeLibCode(G("定额库"), false);
    EXPECT_EQ(deLib.GetDeLibCode(true), G("清单库"));
    EXPECT_EQ(deLib.GetDeLibCode(false), G("定额库"));
    CString strCode;
    deLib.GetDefDeLibCode(strCode, true);
    EXPECT_EQ(strCode, G("清单库"));
    // The attribute name is written out here, so changing the name under which the code is stored
    // fails the test.
    deLib.GetAttText("DeLibCode_DE", strCode);
    EXPECT_EQ(strCode, G("定额库"));
}

TEST(SysNodes, CloneKeepsClassAndContent)
{
    auto pItem = MakeItem();
    std::unique_ptr<CXMLBase> pCopy(pItem->Clone());
    auto* pCopyItem = KindCast<CXMLComposite>(pCopy.get());
    ASSERT_NE(pCopyItem, nullptr);
    ExpectSystemChildren(*pCopyItem);
    // Each node alone, too.
    for (int i = 0; i < 3; ++i) {
        auto* pNode = KindCast<CXMLComposite>(pItem->GetChildAt(i));
        ASSERT_NE(pNode, nullptr);
        std::unique_ptr<CXMLBase> pOne(pNode->Clone());
        ASSERT_NE(pOne, nullptr);
        EXPECT_EQ(pOne->GetRuntimeClass(), pNode->GetRuntimeClass());
        // The source node hangs under the item, but its copy must have no parent; the caller owns
        // it and deletes it alone.
        EXPECT_EQ(pOne->GetParent(), nullptr);
    }
}

TEST(SysNodes, SaveAndOpenKeepClassAndContentByteForByte)
{
    kaqvtest::CTempDir dir;
    auto pTop = NewComposite();
    pTop->SetNodeName("top");
    // release hands the item over to pTop, which then destroys it with its other content.
    pTop->Add(MakeItem().release());
    CTopXML doc(pTop.get());
    const std::string strFirst = dir.File("first.xml");
    ASSERT_TRUE(doc.SaveXMLData(strFirst.c_str())) << systest::U(doc.GetLastError());

    auto pReadTop = NewComposite();
    CTopXML readDoc(pReadTop.get());
    ASSERT_TRUE(readDoc.InitXMLData(strFirst.c_str(), false)) << systest::U(readDoc.GetLastError());
    ASSERT_EQ(pReadTop->GetChildCount(), 1);
    auto* pItem = KindCast<CXMLComposite>(pReadTop->GetChildAt(0));
    ASSERT_NE(pItem, nullptr);
    ExpectSystemChildren(*pItem);

    const std::string strSecond = dir.File("second.xml");
    ASSERT_TRUE(readDoc.SaveXMLData(strSecond.c_str()));
    // Comparing the two files also catches differences that ExpectSystemChildren does not look at,
    // such as the name of the top node.
    EXPECT_EQ(kaqvtest::ReadFile(strSecond), kaqvtest::ReadFile(strFirst));
}

}  // namespace
