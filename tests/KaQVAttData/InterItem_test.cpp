// Attribute lists, single values and section records of items, and the change
// callback, on a tree built in code:
//
//   Data
//     Walls (folder)
//       Brick (item: description, section, quota library)
//       Bare  (item without children)
//       Twin  (item: two descriptions, two sections)
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FacadeTree.h"

namespace {

using attdatatest::AddNode;
using attdatatest::ToArray;
using attdatatest::ToVector;
using KAQV::CInterItem;
using Strings = std::vector<std::string>;

// Calls of the change callback, with their paths.
std::vector<std::string>& Calls()
{
    // A function-local static is built on first use and outlives the single test, so the fixture
    // clears it in SetUp.
    static std::vector<std::string> s_calls;
    return s_calls;
}

// Has no access to a fixture object, which is why the calls are collected in a static list.
void RecordCall(const CString& strPath) { Calls().push_back(strPath.Str()); }

// Brick's attribute list.
const Strings& BrickList()
{
    // Four texts make one record, with the value third and the key fourth. Record n has its value
    // at n * 4 + 2: for record 4 that is index 18, "v5". "DUP" is the key of records 1 and 2 on
    // purpose.
    static const Strings s_list = {
        "0",  "n1", "v1", "K1",                  //
        "0",  "n2", "v2", "DUP",                 //
        "0",  "n3", "v3", "DUP",                 //
        "K4", "n4", "v4", "X",                   // a key in the first entry only
        "1",  "n5", "v5", kaqvtest::Gbk("昞K"),  // 昞 ends in the byte 0x5C
    };
    return s_list;
}

class InterItemTest : public facadetest::CFacadeTest {
protected:
    void SetUp() override
    {
        // Must come first: it replaces the manager and clears the callback, so a tree built before
        // it would be lost.
        CFacadeTest::SetUp();
        Calls().clear();
        CAttDataNode* pData = AddDataNode();
        m_pWalls = AddFolder(*pData, "Walls");
        // The tests rely on the order of Brick's children: the description is child 0 and the
        // section child 1.
        m_pBrick = AddItemWithCopies(*m_pWalls, "Brick", BrickList());
        m_pBare = AddItem(*m_pWalls, "Bare");
        m_pTwin = AddItem(*m_pWalls, "Twin");
        // Children are counted across kinds, so Twin has its descriptions at 0 and 1 and its
        // sections at 2 and 3. The keys A and B differ to show which description was used.
        AddNode<CItemAttDesc>(*m_pTwin, "first")->SetAttList(ToArray({"0", "a", "1", "A"}));
        AddNode<CItemAttDesc>(*m_pTwin, "second")->SetAttList(ToArray({"0", "b", "2", "B"}));
        AddNode<CItemAttSect>(*m_pTwin, "first");
        AddNode<CItemAttSect>(*m_pTwin, "second");
        // Set last, so that building the tree cannot leave entries in Calls().
        CInterItem::m_pSetMarkAftAttChg = &RecordCall;
    }

    // The attribute list of the n-th description node below pItem.
    static Strings ListOf(KAQV::CAttDataItem* pItem, int nChild = 0)
    {
        CStringArray arr;
        // nChild must be the index of a description, since the result of the cast is used at once.
        KindCast<CItemAttDesc>(pItem->GetChildAt(nChild))->GetAttList(arr);
        return ToVector(arr);
    }
    static SectInfoStruct SectOf(KAQV::CAttDataItem* pItem, int nChild)
    {
        SectInfoStruct sect;
        // nChild counts all children of the item, not just sections, and must point at a section:
        // 1 for Brick, 2 or 3 for Twin.
        KindCast<CItemAttSect>(pItem->GetChildAt(nChild))->GetSectInfo(sect);
        return sect;
    }
    static SectInfoStruct SampleSect()
    {
        SectInfoStruct sect;
        sect.m_strShape = CString(kaqvtest::Gbk("矩形"));
        sect.m_dWidth = 240;
        // 0.1 has no exact binary form and the next value is very large. The records are compared
        // for equality after a save and open, so the stored form must keep such numbers exactly.
        sect.m_dHeight = 0.1;
        sect.m_dThick1 = 1e300;
        sect.m_dThick2 = -3.5;
        sect.m_strMaterial = CString(kaqvtest::Gbk("MU10 烧结砖"));
        return sect;
    }

    CAttDataFold* m_pWalls = nullptr;
    KAQV::CAttDataItem* m_pBrick = nullptr;
    KAQV::CAttDataItem* m_pBare = nullptr;
    KAQV::CAttDataItem* m_pTwin = nullptr;
};

// ---- paths that give no description or section node: every operation fails ----

struct CMissingCase {
    const char* m_pszLabel;
    const char* m_pszPath;  // UTF-8
    friend void PrintTo(const CMissingCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }
};

class InterItemMissingTest : public InterItemTest, public ::testing::WithParamInterface<CMissingCase> {};

TEST_P(InterItemMissingTest, EveryOperationFailsAndTouchesNothing)
{
    const CString strPath(kaqvtest::Gbk(GetParam().m_pszPath));
    // A marker in the output list: a failed GetAttList must leave the caller's list as it was.
    CStringArray arrAtt = ToArray({"keep"});
    EXPECT_FALSE(CInterItem::GetAttList(strPath, arrAtt));
    EXPECT_EQ(ToVector(arrAtt), Strings{"keep"});
    EXPECT_FALSE(CInterItem::SetAttList(strPath, ToArray({"0", "n", "v", "K1"})));

    SectInfoStruct sect = SampleSect();
    EXPECT_FALSE(CInterItem::GetSectInfo(strPath, sect));
    // Like the list, the caller's record stays as it was on failure.
    EXPECT_EQ(sect, SampleSect());
    EXPECT_FALSE(CInterItem::SetSectInfo(strPath, sect));

    CString strVal("old");
    EXPECT_FALSE(CInterItem::GetAttVal(strPath, "K1", strVal));
    // Unlike the list and the record, the value is emptied on failure, so a caller cannot keep the
    // old text by passing it in.
    EXPECT_EQ(strVal, "");
    EXPECT_FALSE(CInterItem::SetAttVal(strPath, "K1", "new"));

    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ListOf(m_pBrick), BrickList());
    // The sample record was offered to SetSectInfo above; a section that still equals a default
    // one shows that it did not land in Brick.
    EXPECT_EQ(SectOf(m_pBrick, 1), SectInfoStruct());
}

// Covers a path that stops too early, one that lacks its folder, one that goes on below the item,
// and one that differs in case only: "brick" does not find "Brick".
INSTANTIATE_TEST_SUITE_P(
    Paths, InterItemMissingTest,
    ::testing::Values(CMissingCase{"ItemWithoutChildren", "Walls\\Bare"}, CMissingCase{"Folder", "Walls"},
                      CMissingCase{"NoSuchItem", "Walls\\Nothing"}, CMissingCase{"OtherCase", "Walls\\brick"},
                      CMissingCase{"ItemWithoutItsFolder", "Brick"}, CMissingCase{"Empty", ""},
                      CMissingCase{"SystemCopy", "Walls\\Brick\\属性描述"}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(InterItemTest, WithoutADataNodeEveryOperationFails)
{
    // Drops the tree built in SetUp. The fixture's node pointers belong to that tree, so the rest
    // of this test works with paths only.
    Reset();
    CStringArray arrAtt;
    SectInfoStruct sect;
    CString strVal("old");
    EXPECT_FALSE(CInterItem::GetAttList("Walls\\Brick", arrAtt));
    EXPECT_FALSE(CInterItem::SetAttList("Walls\\Brick", arrAtt));
    EXPECT_FALSE(CInterItem::GetSectInfo("Walls\\Brick", sect));
    EXPECT_FALSE(CInterItem::SetSectInfo("Walls\\Brick", sect));
    EXPECT_FALSE(CInterItem::GetAttVal("Walls\\Brick", "K1", strVal));
    EXPECT_EQ(strVal, "");
    EXPECT_FALSE(CInterItem::SetAttVal("Walls\\Brick", "K1", "v"));
}

// ---- lists ----

TEST_F(InterItemTest, GetAttListHandsOutTheDescriptionsList)
{
    CStringArray arrAtt;
    ASSERT_TRUE(CInterItem::GetAttList("Walls\\Brick", arrAtt));
    EXPECT_EQ(ToVector(arrAtt), BrickList());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InterItemTest, SetAttListStoresTheListAndCallsBackOnceWithTheCallersPath)
{
    // Six texts are one record and a half. The list setter takes them as they are, while the
    // single-value calls refuse such a list.
    const Strings arrNew = {"0", "n", "v", "K", "1", "x"};  // any length is handed over
    ASSERT_TRUE(CInterItem::SetAttList("Walls\\Brick", ToArray(arrNew)));
    EXPECT_EQ(ListOf(m_pBrick), arrNew);
    // Exactly one entry, holding the path as it was passed in.
    EXPECT_EQ(Calls(), Strings{"Walls\\Brick"});
}

TEST_F(InterItemTest, CallbackRunsAfterTheChangeIsMade)
{
    // Static, so that the lambda can use it without a capture. It keeps its content between runs
    // of the test and is cleared for that reason.
    static Strings s_seen;
    s_seen.clear();
    CInterItem::m_pSetMarkAftAttChg = [](const CString& strPath) {
        CString strVal;
        // Reads the value from inside the callback. If the callback ran before the write, this
        // would see "v1" instead of "changed".
        CInterItem::GetAttVal(strPath, "K1", strVal);
        s_seen.push_back(strVal.Str());
    };
    ASSERT_TRUE(CInterItem::SetAttVal("Walls\\Brick", "K1", "changed"));
    EXPECT_EQ(s_seen, Strings{"changed"});
}

TEST_F(InterItemTest, OnlyTheFirstChildOfTheKindIsUsed)
{
    CStringArray arrAtt;
    ASSERT_TRUE(CInterItem::GetAttList("Walls\\Twin", arrAtt));
    EXPECT_EQ(ToVector(arrAtt), (Strings{"0", "a", "1", "A"}));

    ASSERT_TRUE(CInterItem::SetAttVal("Walls\\Twin", "A", "9"));
    EXPECT_EQ(ListOf(m_pTwin, 0), (Strings{"0", "a", "9", "A"}));
    EXPECT_EQ(ListOf(m_pTwin, 1), (Strings{"0", "b", "2", "B"}));
    // Key B exists only in the second description. The search ends with the first one instead of
    // moving on, so the call fails.
    EXPECT_FALSE(CInterItem::SetAttVal("Walls\\Twin", "B", "9"));

    ASSERT_TRUE(CInterItem::SetSectInfo("Walls\\Twin", SampleSect()));
    EXPECT_EQ(SectOf(m_pTwin, 2), SampleSect());
    // The second section must still equal a default record, which shows that the write stopped at
    // the first.
    EXPECT_EQ(SectOf(m_pTwin, 3), SectInfoStruct());
}

TEST_F(InterItemTest, NullCallbackIsHarmless)
{
    CInterItem::m_pSetMarkAftAttChg = nullptr;
    EXPECT_TRUE(CInterItem::SetAttList("Walls\\Brick", ToArray({"0", "n", "v", "K"})));
    // Works on the list stored just before: its only record has the key K, so the value at index 2
    // turns from "v" into "w".
    EXPECT_TRUE(CInterItem::SetAttVal("Walls\\Brick", "K", "w"));
    EXPECT_EQ(ListOf(m_pBrick), (Strings{"0", "n", "w", "K"}));
}

// ---- single values ----

struct CValueCase {
    const char* m_pszLabel;
    const char* m_pszKey;  // UTF-8
    // Counted from 0. The tests derive both the expected answer and the position of the value from
    // it.
    int m_nRecord;         // the record found, or -1
    friend void PrintTo(const CValueCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }
};

// The misses take texts that do occur in the list, but in the first, second or third place of a
// record. Only the fourth place counts as the key, and it must match exactly, in case and in
// spaces.
const CValueCase kValueCases[] = {
    {"FirstRecord", "K1", 0},          {"DuplicateKeyFirstWins", "DUP", 1}, {"GbkKey", "昞K", 4},
    {"KeyInFirstEntryOnly", "K4", -1}, {"KeyInSecondEntryOnly", "n1", -1},  {"ValueIsNoKey", "v1", -1},
    {"CaseDiffers", "k1", -1},         {"TrailingSpace", "K1 ", -1},        {"EmptyKey", "", -1},
};

class AttValTest : public InterItemTest, public ::testing::WithParamInterface<CValueCase> {};

TEST_P(AttValTest, GetAttValAnswersTheFirstMatchingRecordsValue)
{
    const CValueCase& c = GetParam();
    // Starts with a text of its own, so that a miss has to empty it rather than leave it alone.
    CString strVal("old");
    EXPECT_EQ(CInterItem::GetAttVal("Walls\\Brick", CString(kaqvtest::Gbk(c.m_pszKey)), strVal),
              c.m_nRecord >= 0);
    // For "DUP" the record is 1, so the value is at 1 * 4 + 2 = 6, which is "v2" and not the "v3"
    // of the second record with that key.
    EXPECT_EQ(strVal.Str(), c.m_nRecord >= 0 ? BrickList()[static_cast<size_t>(c.m_nRecord) * 4 + 2] : "");
    EXPECT_TRUE(Calls().empty());
}

TEST_P(AttValTest, SetAttValChangesOnlyThatValue)
{
    const CValueCase& c = GetParam();
    // Starts from the whole list and changes one place, so the comparison below also catches a
    // write to a neighbouring text or to the second "DUP" record.
    Strings arrExpected = BrickList();
    if (c.m_nRecord >= 0) {
        arrExpected[static_cast<size_t>(c.m_nRecord) * 4 + 2] = "new";
    }
    EXPECT_EQ(CInterItem::SetAttVal("Walls\\Brick", CString(kaqvtest::Gbk(c.m_pszKey)), "new"),
              c.m_nRecord >= 0);
    EXPECT_EQ(ListOf(m_pBrick), arrExpected);
    // A hit calls back once; a miss changes nothing and stays silent.
    EXPECT_EQ(Calls(), c.m_nRecord >= 0 ? Strings{"Walls\\Brick"} : Strings{});
}

INSTANTIATE_TEST_SUITE_P(Keys, AttValTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(InterItemTest, ListsNotMadeOfWholeRecordsAreRefused)
{
    // The lengths are 6, 3 and 0. The first list does hold a full record with the key K, yet it is
    // refused: its length is no multiple of four, and that outweighs the match.
    for (const Strings& arrList :
         {Strings{"0", "n", "v", "K", "1", "x"}, Strings{"0", "n", "v"}, Strings{}}) {
        // Stores the list on the node itself, not through CInterItem, so the callback does not run
        // and Calls() can be expected to stay empty.
        KindCast<CItemAttDesc>(m_pBrick->GetChildAt(0))->SetAttList(ToArray(arrList));
        CString strVal("old");
        EXPECT_FALSE(CInterItem::GetAttVal("Walls\\Brick", "K", strVal)) << arrList.size();
        EXPECT_EQ(strVal, "");
        EXPECT_FALSE(CInterItem::SetAttVal("Walls\\Brick", "K", "new")) << arrList.size();
        EXPECT_EQ(ListOf(m_pBrick), arrList);
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InterItemTest, SetAttValToTheSameValueStillWritesAndNotifies)
{
    // K1 already has the value "v1". The call does not compare old and new, so callers that rely
    // on the callback hear of this write as well.
    ASSERT_TRUE(CInterItem::SetAttVal("Walls\\Brick", "K1", "v1"));
    EXPECT_EQ(ListOf(m_pBrick), BrickList());
    EXPECT_EQ(Calls(), Strings{"Walls\\Brick"});
    ASSERT_TRUE(CInterItem::SetAttVal("Walls\\Brick", "DUP", "x"));
    // Calls() was not cleared in between, so it holds both writes in order.
    EXPECT_EQ(Calls(), (Strings{"Walls\\Brick", "Walls\\Brick"}));
}

// ---- section records ----

TEST_F(InterItemTest, SectionRecordsPassThroughWithoutCallback)
{
    // Setting a section does not run the callback, unlike setting a list or a value; a caller that
    // needs the notice cannot count on it here.
    ASSERT_TRUE(CInterItem::SetSectInfo("Walls\\Brick", SampleSect()));
    EXPECT_TRUE(Calls().empty());
    SectInfoStruct sect;
    ASSERT_TRUE(CInterItem::GetSectInfo("Walls\\Brick", sect));
    EXPECT_EQ(sect, SampleSect());
    EXPECT_EQ(SectOf(m_pBrick, 1), SampleSect());
}

// ---- save and open ----

TEST_F(InterItemTest, ListsAndSectionsSurviveSaveAndOpen)
{
    // Two records with awkward texts: an empty name, a value with spaces at both ends, and a
    // character whose second byte is a backslash.
    const Strings arrList = {
        "1", kaqvtest::Gbk("底标高(m)"), kaqvtest::Gbk("层底 昞"), "LE_BOTTOM", "0", "", " spaced ", "K2"};
    ASSERT_TRUE(CInterItem::SetAttList("Walls\\Brick", ToArray(arrList)));
    ASSERT_TRUE(CInterItem::SetSectInfo("Walls\\Brick", SampleSect()));
    kaqvtest::CTempDir dir;
    const std::string strFile = dir.File("items.xml");
    ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strFile)));

    // Replaces the manager and with it the tree, so from here on the nodes are reached by path and
    // not through the fixture's pointers.
    ASSERT_TRUE(Reopen(strFile));
    CStringArray arrAtt;
    ASSERT_TRUE(CInterItem::GetAttList("Walls\\Brick", arrAtt));
    EXPECT_EQ(ToVector(arrAtt), arrList);
    SectInfoStruct sect;
    ASSERT_TRUE(CInterItem::GetSectInfo("Walls\\Brick", sect));
    EXPECT_EQ(sect, SampleSect());
    CString strVal;
    // Key A is in Twin's first description only, so finding it shows that the order of the
    // children survived as well.
    ASSERT_TRUE(CInterItem::GetAttVal("Walls\\Twin", "A", strVal));
    EXPECT_EQ(strVal, "1");
    // K2 belongs to record 1, so its value is at index 6, and the spaces around it must not have
    // been trimmed.
    ASSERT_TRUE(CInterItem::GetAttVal("Walls\\Brick", "K2", strVal));
    EXPECT_EQ(strVal, " spaced ");
}

}  // namespace
