// Definitions: lookups by component path, index/name paths, loading files and
// setting definitions from code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "KaQVSysData/SysData.h"
#include "KaQVSysData/SysNodes.h"
#include "SysTestUtil.h"

using KAQV::CISysAtt;
using KAQV::CISysdata;
using KAQV::CISysDetail;
using systest::G;
using systest::U;

namespace {

// These tests check how folder definitions are loaded from a file or set from code, and how paths
// are then resolved against them. Definitions are state shared by the whole process, so the
// fixtures clear them around the tests, and this one first loads the example file. Two kinds of
// resolving are compared: definition lookups fall back to the nearest defined folder above, while
// index and name paths convert only when every component exists. The later tests cover refused
// files and folders, which must leave the earlier definitions as they were.
class DefinitionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs against definitions that did
        // not load; TearDown still clears.
        ASSERT_TRUE(CISysdata::LoadDefinitions(systest::ExamplePath())) << U(CISysdata::GetLastError());
    }
    void TearDown() override { CISysdata::ClearDefinitions(); }
};

// What a lookup should answer; pszDefName null = the path gets nothing.
struct LookupCase {
    const char* pszPath;
    const char* pszDefName;
    int nColor;
    // 0 means that GetMainColor is expected to leave the caller's variable alone.
    int nMainColor;
    double dSectWidth;        // < 0: the folder has no templates
    const char* pszKeyValue;  // value of attribute CONC_GRADE or WIDTH, "" when none
    const char* pszCodeDE;
};

// Matching goes component by component from the top and stops at the first one that is not
// defined. So "柱\异形柱\框架柱" answers as 柱, although 框架柱 exists directly below 柱, and the empty
// component in "梁\\框架梁" stops the search at 梁. If the first component already fails, as with the
// trailing blank in "墙 ", nothing is found.
const LookupCase kLookups[] = {
    // defined exactly
    {"柱\\框架柱", "KZ", 1, 2, 600, "C35", "TY01-31-2015"},
    {"门窗\\窗\\塑钢窗", "SC", 41, 5, 1200, "1200", "TY01-31-2015-ZS"},
    {"墙", "Q", 3, 1, 200, "C30", "TY01-31-2015"},
    // below a defined folder: the nearest defined folder above
    {"柱\\框架柱\\一层\\KZ-1", "KZ", 1, 2, 600, "C35", "TY01-31-2015"},
    {"门窗\\窗\\塑钢窗\\C1515", "SC", 41, 5, 1200, "1200", "TY01-31-2015-ZS"},
    {"柱\\异形柱", "Z", 1, 2, 500, "C30", "TY01-31-2015"},
    {"柱\\异形柱\\框架柱", "Z", 1, 2, 500, "C30", "TY01-31-2015"},
    {"墙\\砌体墙\\", "QTQ", 4, 1, 240, "", "TY01-31-2015"},
    {"梁\\\\框架梁", "L", 2, 3, 250, "C30", "TY01-31-2015"},
    // defined, but a group without defaults of its own
    {"门窗", "", 0, 5, -1, "", ""},
    {"门窗\\百叶", "", 0, 5, -1, "", ""},
    // not defined
    {"屋面", nullptr, 0, 0, -1, "", ""},
    {"屋面\\墙", nullptr, 0, 0, -1, "", ""},
    {"", nullptr, 0, 0, -1, "", ""},
    {"\\墙", nullptr, 0, 0, -1, "", ""},
    {"墙 ", nullptr, 0, 0, -1, "", ""},
};

// The attribute list is flat, four texts to a record, with the value at offset 2 and the key at
// offset 3. From the record "1", "x", "-1.2", "LE_BOTTOM" the key LE_BOTTOM gives "-1.2". The
// first match wins; a node of another class and an unknown key both give an empty text.
CString AttValue(CXMLBase* pNode, const CString& strKey)
{
    auto* pDesc = KindCast<CItemAttDesc>(pNode);
    if (pDesc == nullptr) return CString();
    CStringArray arrAtt;
    pDesc->GetAttList(arrAtt);
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        if (arrAtt[i + 3] == strKey) return arrAtt[i + 2];
    }
    return CString();
}

TEST_F(DefinitionsTest, LookupsAnswerTheNearestDefinedFolder)
{
    for (const LookupCase& c : kLookups) {
        SCOPED_TRACE(c.pszPath);
        const CString strPath = G(c.pszPath);
        EXPECT_EQ(CISysDetail::GetDefName(strPath), G(c.pszDefName != nullptr ? c.pszDefName : ""));
        EXPECT_EQ(CISysDetail::GetDefColor(strPath), c.nColor);
        // A value no row expects as a colour, so that an untouched variable can be told from one
        // set to 0.
        int nMain = -77;
        KAQV::CSysDefFolder own;
        // GetMainColor returns true only if the folder itself is defined and has a main colour,
        // yet it also fills in an inherited one. For "柱\框架柱\一层\KZ-1" it returns false and still
        // sets 2.
        const bool bOwn = CISysdata::GetDefinition(strPath, own) && own.m_nMainColor > 0;
        EXPECT_EQ(CISysDetail::GetMainColor(strPath, nMain), c.nMainColor > 0 && bOwn);
        EXPECT_EQ(nMain, c.nMainColor > 0 ? c.nMainColor : -77);

        CXMLBase* pDesc = CISysDetail::GetSysDescItem(strPath);
        CXMLBase* pSect = CISysDetail::GetSysSectItem(strPath);
        CXMLBase* pDeLib = CISysDetail::GetDefDeLibItem(strPath);
        if (c.dSectWidth < 0) {
            EXPECT_EQ(pDesc, nullptr);
            EXPECT_EQ(pSect, nullptr);
            EXPECT_EQ(pDeLib, nullptr);
            continue;
        }
        // Fatal checks, because the casts further down are dereferenced without another test.
        ASSERT_NE(KindCast<CItemAttDesc>(pDesc), nullptr);
        ASSERT_NE(KindCast<CItemAttSect>(pSect), nullptr);
        ASSERT_NE(KindCast<KAQV::CItemDefDeLib>(pDeLib), nullptr);
        const CString strKeyValue = G(c.pszKeyValue);
        if (!strKeyValue.IsEmpty()) {
            // A row names one expected value without saying which attribute holds it. Joining both
            // works as long as only one of them is filled: "C35" and an empty text give "C35",
            // while two filled ones would fail.
            const CString strFound = AttValue(pDesc, "CONC_GRADE") + AttValue(pDesc, "WIDTH");
            EXPECT_EQ(strFound, strKeyValue);
        }
        SectInfoStruct sect;
        KindCast<CItemAttSect>(pSect)->GetSectInfo(sect);
        EXPECT_EQ(sect.m_dWidth, c.dSectWidth);
        EXPECT_EQ(KindCast<KAQV::CItemDefDeLib>(pDeLib)->GetDeLibCode(false), c.pszCodeDE);
        EXPECT_EQ(KindCast<KAQV::CItemDefDeLib>(pDeLib)->GetDeLibCode(true), "GB50854-2013");
    }
}

TEST_F(DefinitionsTest, LevelRecordsOfTheExampleAreFlaggedAndKeyed)
{
    CStringArray arrAtt;
    KindCast<CItemAttDesc>(CISysDetail::GetSysDescItem(G("墙\\砌体墙\\填充墙")))->GetAttList(arrAtt);
    ASSERT_EQ(arrAtt.GetSize() % 4, 0);
    int nLevels = 0;
    for (int i = 0; i < arrAtt.GetSize(); i += 4) {
        // The check runs both ways: a record with an LE_ key must carry the flag "1", and a record
        // without one must not.
        const bool bLevelKey = arrAtt[i + 3].Find("LE_") >= 0;
        EXPECT_EQ(arrAtt[i] == "1", bLevelKey) << U(arrAtt[i + 3]);
        nLevels += bLevelKey ? 1 : 0;
    }
    // The exact count keeps the loop from passing on a list that holds no level records at all.
    EXPECT_EQ(nLevels, 2);
}

TEST_F(DefinitionsTest, IndexAndNamePathsAreInverseOnEveryFolder)
{
    CStringArray arrPaths;
    CISysdata::GetFolderPaths(arrPaths);
    // A lower bound, so that the loop below cannot pass by running over few or no folders.
    ASSERT_GE(arrPaths.GetSize(), 30);
    bool bSawDeepest = false;
    for (const CString& strPath : arrPaths) {
        SCOPED_TRACE(U(strPath));
        const CString strIndexPath = CISysAtt::getIndexPath(strPath);
        ASSERT_FALSE(strIndexPath.IsEmpty());
        // The example's names hold no byte 0x5C, so plain counting is exact here.
        EXPECT_EQ(std::count(strIndexPath.Str().begin(), strIndexPath.Str().end(), '\\'),
                  std::count(strPath.Str().begin(), strPath.Str().end(), '\\'));
        // The two directions are not quite symmetric: getIndexPath takes a path without the top
        // name, but getNamePath puts the top name in front. "墙\砌体墙\填充墙" therefore comes back with
        // 建筑构件 before it.
        EXPECT_EQ(CISysAtt::getNamePath(strIndexPath), G("建筑构件") + "\\" + strPath);
        bSawDeepest = bSawDeepest || strPath == G("门窗\\窗\\塑钢窗");
    }
    EXPECT_TRUE(bSawDeepest);
    EXPECT_EQ(CISysAtt::getIndexPath(G("门窗\\窗\\塑钢窗")), "5\\2\\2");
    EXPECT_EQ(CISysAtt::getNamePath("1\\2\\1"), G("建筑构件\\墙\\砌体墙\\填充墙"));
}

// Unlike the lookups, conversion has no fallback to a folder above. "柱\框架柱\一层" still finds the
// definition of 框架柱, but has no index path because 一层 is not defined. Empty components and stray
// blanks also make the whole result empty, never a partial path.
TEST_F(DefinitionsTest, PathsThatCannotBeConvertedAnswerEmpty)
{
    const char* arrNames[] = {"", "屋面", "墙\\不存在", "墙\\", "\\墙", "墙\\\\砌体墙", "柱\\框架柱\\一层"};
    for (const char* psz : arrNames) {
        SCOPED_TRACE(psz);
        EXPECT_TRUE(CISysAtt::getIndexPath(G(psz)).IsEmpty());
    }
    const char* arrIndexes[] = {"", "9", "1\\9", "1\\", "\\1", "1\\\\2", "2\\1\\1", " 1"};
    for (const char* psz : arrIndexes) {
        SCOPED_TRACE(psz);
        EXPECT_TRUE(CISysAtt::getNamePath(psz).IsEmpty());
    }
}

// The example file is generated, so a change made by hand in either the script or the XML alone
// fails here; the contents must match byte for byte.
TEST(ExampleDefinitions, FileIsWhatItsGeneratorWrites)
{
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not found";
    kaqvtest::CTempDir dir;
    const std::string strOut = dir.File("sysdata.xml");
    const std::string strCommand =
        "python3 '" + kaqvtest::SourcePath("examples/make_sysdata.py") + "' '" + strOut + "'";
    ASSERT_EQ(std::system(strCommand.c_str()), 0);
    EXPECT_EQ(kaqvtest::ReadFile(strOut), kaqvtest::ReadFile(kaqvtest::SourcePath("examples/sysdata.xml")));
}

TEST(ExampleDefinitions, FileIsWellFormedForAGbkAwareParser)
{
    if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not found";
    const std::string strCommand = "xmllint --noout '" + kaqvtest::SourcePath("examples/sysdata.xml") + "'";
    // With --noout the tool prints no document, and its exit status, 0 for well-formed input, is
    // the result.
    EXPECT_EQ(std::system(strCommand.c_str()), 0);
}

TEST_F(DefinitionsTest, TopNameComesFromTheFile)
{
    EXPECT_EQ(CISysdata::GetTopName(), G("建筑构件"));
    // Clearing also resets the top name to its default, which is why the fixtures need no extra
    // step after a test that changes it.
    CISysdata::ClearDefinitions();
    EXPECT_EQ(CISysdata::GetTopName(), G("系统定义"));
    EXPECT_TRUE(CISysAtt::getIndexPath(G("墙")).IsEmpty());
    EXPECT_TRUE(CISysDetail::GetDefName(G("墙")).IsEmpty());
}

// Each file breaks one rule; loading it must fail and keep what was loaded.
const char* const kBadFiles[] = {
    "missing.xml",         "not_xml.xml",        "no_marker.xml",      "dup_index.xml",     "dup_name.xml",
    "bad_color.xml",       "partial_record.xml", "two_desc.xml",       "foreign_class.xml", "empty_index.xml",
    "template_on_top.xml", "backslash_name.xml", "empty_top_name.xml", "truncated.xml",
};

TEST_F(DefinitionsTest, ABadFileKeepsTheOldDefinitions)
{
    CStringArray arrBefore;
    CISysdata::GetFolderPaths(arrBefore);
    // The pointer is kept, not just the content: a failed load must leave even the template
    // objects in place, so pointers handed out earlier stay usable.
    CXMLBase* pDescBefore = CISysDetail::GetSysDescItem(G("柱\\框架柱"));
    for (const char* pszFile : kBadFiles) {
        SCOPED_TRACE(pszFile);
        EXPECT_FALSE(CISysdata::LoadDefinitions(systest::DataPath(pszFile)));
        EXPECT_NE(CISysdata::GetLastError().Find(pszFile), -1) << U(CISysdata::GetLastError());
        CStringArray arrAfter;
        CISysdata::GetFolderPaths(arrAfter);
        EXPECT_EQ(arrAfter, arrBefore);
        EXPECT_EQ(CISysdata::GetTopName(), G("建筑构件"));
        EXPECT_EQ(CISysDetail::GetSysDescItem(G("柱\\框架柱")), pDescBefore);
        EXPECT_EQ(CISysDetail::GetDefName(G("柱\\框架柱")), "KZ");
    }
    // A good file after all the bad ones shows that a failure leaves nothing behind: the error
    // text is emptied, and the new definitions replace the old ones instead of being merged with
    // them.
    ASSERT_TRUE(CISysdata::LoadDefinitions(systest::DataPath("good_small.xml")))
        << U(CISysdata::GetLastError());
    EXPECT_TRUE(CISysdata::GetLastError().IsEmpty());
    EXPECT_TRUE(CISysDetail::GetDefName(G("柱\\框架柱")).IsEmpty());
    EXPECT_EQ(CISysDetail::GetDefName("A\\B"), "b");
    EXPECT_EQ(CISysDetail::GetDefColor("A\\B"), 0);  // -3 in the file: no colour
}

TEST_F(DefinitionsTest, FoldersNestAtMost64Deep)
{
    kaqvtest::CTempDir dir;
    for (int nDepth : {64, 65}) {
        SCOPED_TRACE(nDepth);
        std::string strXml =
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" name=\"top\">"
            "<att name=\"SysDefFormat\" value=\"1\"/>";
        // The top node does not count towards the depth, so 64 opened folders are accepted and 65
        // refused. All can share one name and index because each has a different parent; only
        // siblings must differ.
        for (int i = 0; i < nDepth; ++i) strXml += "<node name=\"f\" index=\"1\">";
        for (int i = 0; i < nDepth; ++i) strXml += "</node>";
        strXml += "</node>\n";
        const std::string strFile = dir.File("deep.xml");
        kaqvtest::WriteFile(strFile, strXml);
        EXPECT_EQ(CISysdata::LoadDefinitions(strFile.c_str()), nDepth <= 64) << U(CISysdata::GetLastError());
    }
}

KAQV::CSysDefFolder Folder(const CString& strName, const CString& strIndex, const CString& strDefName,
                           int nColor, int nMain)
{
    KAQV::CSysDefFolder folder;
    folder.m_strNodeName = strName;
    folder.m_strNodeIndex = strIndex;
    folder.m_strDefName = strDefName;
    folder.m_nDefColor = nColor;
    folder.m_nMainColor = nMain;
    return folder;
}

// Starts without definitions, so that the indexes and folder counts in these tests come from their
// own calls alone.
class SetDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override { CISysdata::ClearDefinitions(); }
    void TearDown() override { CISysdata::ClearDefinitions(); }
};

TEST_F(SetDefinitionTest, FoldersAndTemplatesSetFromCode)
{
    // 淺 ends in the byte of the separator: it must not split the path.
    const CString strShallow = G("淺基础");
    ASSERT_TRUE(CISysdata::SetDefinition("", Folder(strShallow, "J", "SJ", 9, 8)));
    ASSERT_TRUE(CISysdata::SetDefinition(strShallow, Folder(G("条基"), "T", "TJ", 0, 0)));
    EXPECT_EQ(CISysDetail::GetDefName(strShallow + "\\" + G("条基")), "TJ");
    // The nearest defined folder decides even when its colour is 0: below 条基 the answer is 0, not
    // the 9 of the folder above it. The undefined "y" in the next line has no folder of its own
    // and does get 9.
    EXPECT_EQ(CISysDetail::GetDefColor(strShallow + "\\" + G("条基") + "\\x"), 0);
    EXPECT_EQ(CISysDetail::GetDefColor(strShallow + "\\y"), 9);
    EXPECT_EQ(CISysAtt::getIndexPath(strShallow + "\\" + G("条基")), "J\\T");
    EXPECT_EQ(CISysAtt::getNamePath("J\\T"), G("系统定义") + "\\" + strShallow + "\\" + G("条基"));

    CItemAttDesc desc;
    CStringArray arrAtt;
    for (const char* psz : {"1", "x", "-1.2", "LE_BOTTOM"}) arrAtt.Add(psz);
    desc.SetAttList(arrAtt);
    KAQV::CItemDefDeLib deLib;
    deLib.SetDeLibCode("QD1", true);
    // A null template means the folder has none of that kind, so the section lookup below answers
    // null while the other two answer.
    ASSERT_TRUE(CISysdata::SetTemplates(strShallow, &desc, nullptr, &deLib));
    arrAtt.RemoveAll();
    desc.SetAttList(arrAtt);  // the library keeps its own copy
    CXMLBase* pDesc = CISysDetail::GetSysDescItem(strShallow + "\\z");
    ASSERT_NE(pDesc, nullptr);
    EXPECT_NE(pDesc, &desc);
    CStringArray arrStored;
    KindCast<CItemAttDesc>(pDesc)->GetAttList(arrStored);
    EXPECT_EQ(arrStored.GetSize(), 4);
    EXPECT_EQ(CISysDetail::GetSysSectItem(strShallow), nullptr);
    EXPECT_EQ(KindCast<KAQV::CItemDefDeLib>(CISysDetail::GetDefDeLibItem(strShallow))->GetDeLibCode(true),
              "QD1");
    // Templates are set only on a folder that is defined exactly; the fallback to the folder above
    // is for reading.
    EXPECT_FALSE(CISysdata::SetTemplates(strShallow + "\\none", &desc, nullptr, nullptr));

    // Replacing a folder's fields keeps its sub folders and templates.
    ASSERT_TRUE(CISysdata::SetDefinition("", Folder(strShallow, "J2", "", 0, 4)));
    KAQV::CSysDefFolder read;
    ASSERT_TRUE(CISysdata::GetDefinition(strShallow, read));
    EXPECT_EQ(read.m_strNodeIndex, "J2");
    EXPECT_EQ(read.m_nMainColor, 4);
    EXPECT_EQ(CISysDetail::GetDefName(strShallow + "\\" + G("条基")), "TJ");
    EXPECT_NE(CISysDetail::GetSysDescItem(strShallow), nullptr);
    // Three nulls take the templates away again. There is no defined folder above this one, so the
    // lookup then finds nothing to fall back to.
    ASSERT_TRUE(CISysdata::SetTemplates(strShallow, nullptr, nullptr, nullptr));
    EXPECT_EQ(CISysDetail::GetSysDescItem(strShallow), nullptr);
}

TEST_F(SetDefinitionTest, FoldersThatBreakTheRulesAreRefused)
{
    ASSERT_TRUE(CISysdata::SetDefinition("", Folder("A", "1", "", 0, 0)));
    ASSERT_TRUE(CISysdata::SetDefinition("", Folder("B", "2", "", 0, 0)));
    struct Case {
        const char* pszParent;
        KAQV::CSysDefFolder folder;
    };
    // Name C and index 3 are free below the top, so each case breaks just the one rule beside it
    // and cannot be refused for another reason.
    const Case arrCases[] = {
        {"", Folder("C", "1", "", 0, 0)},      // index of A
        {"", Folder("", "3", "", 0, 0)},       // empty name
        {"", Folder("C", "", "", 0, 0)},       // empty index
        {"", Folder("C\\D", "3", "", 0, 0)},   // separator in the name
        {"", Folder("C", "3\\4", "", 0, 0)},   // separator in the index
        {"X", Folder("C", "3", "", 0, 0)},     // parent not defined
        {"A\\X", Folder("C", "3", "", 0, 0)},  // parent not defined exactly
    };
    for (const Case& c : arrCases) {
        SCOPED_TRACE(std::string(c.folder.m_strNodeName.GetString()) + "/" +
                     c.folder.m_strNodeIndex.GetString());
        EXPECT_FALSE(CISysdata::SetDefinition(c.pszParent, c.folder));
    }
    CStringArray arrPaths;
    CISysdata::GetFolderPaths(arrPaths);
    // The two folders from the start must be all there is: a refused call may not leave a
    // half-made folder or parent behind.
    ASSERT_EQ(arrPaths.GetSize(), 2);
    EXPECT_EQ(arrPaths[0], "A");
    EXPECT_EQ(arrPaths[1], "B");
    // A failed GetDefinition must not touch the caller's folder, so it is filled beforehand to
    // make any write visible.
    KAQV::CSysDefFolder untouched = Folder("keep", "k", "", 0, 0);
    EXPECT_FALSE(CISysdata::GetDefinition("X", untouched));
    EXPECT_EQ(untouched.m_strNodeName, "keep");

    // Each round puts "d" below the one before, starting at the top with an empty parent path.
    // After 64 rounds the parent is at the deepest level allowed, and one more folder is refused,
    // the same limit as for files.
    CString strParent;
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(CISysdata::SetDefinition(strParent, Folder("d", "9", "", 0, 0))) << i;
        strParent += strParent.IsEmpty() ? "d" : "\\d";
    }
    EXPECT_FALSE(CISysdata::SetDefinition(strParent, Folder("d", "9", "", 0, 0)));

    EXPECT_FALSE(CISysdata::SetTopName("a\\b"));
    EXPECT_FALSE(CISysdata::SetTopName(""));
    EXPECT_EQ(CISysdata::GetTopName(), G("系统定义"));
    EXPECT_TRUE(CISysdata::SetTopName("T"));
    // Renaming the top changes only the front of the name paths: folder A, set at the start with
    // index 1, is still found.
    EXPECT_EQ(CISysAtt::getNamePath("1"), "T\\A");
}

}  // namespace
