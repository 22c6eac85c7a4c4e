// Salvage of a damaged project: a generated project of a few MB, saved by the
// library, then cut short or damaged in the ways copies and disks damage
// files; what comes back is compared item by item, as the library writes
// each item's element, with the whole file.
#if defined(KAQV_HAVE_PROJECT_GEN)
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "AttDataFixture.h"
#include "ProjectGen.h"
#include "Trelis/CTreeWriter.h"
#include "common/TestUtil.h"

namespace {

// Matched as plain text: ItemsOf takes a node line holding it for an item's start tag, and Damaged
// searches for it to hit such a line. Both depend on the library writing the attribute in exactly
// this form.
constexpr const char* kItemClass = "class=\"QV_3_1_4\"";

// One item's element in a file the library wrote.
struct CItemElement {
    // Every name is followed by the separator, the last one too, so item B below A has the path
    // "A\x01B\x01". The path is the key by which an item is found again after a salvage.
    std::string m_strPath;  // names from the top node down, joined by '\x01'
    // Offset of the start tag's line, its leading tabs included, so the element's bytes also show
    // a change of depth.
    std::size_t m_nFrom = 0;
    std::size_t m_nTo = 0;  // after its end line
    // Stays empty while the element's end tag has not been met; TheGeneratedProjectHasManyItems
    // relies on that.
    std::string m_strBytes;
};

// Answers the attribute's text as it stands in the file, without undoing escapes or hex. That is
// enough for paths, since both sides of a comparison come from the library's writer. A node with
// neither attribute gives an empty name.
std::string NameOf(const std::string& strLine)
{
    // The leading space keeps the search from matching the tail of a longer attribute name.
    for (const char* pszAttr : {" name=\"", " name-hex=\""}) {
        std::size_t nAt = strLine.find(pszAttr);
        if (nAt == std::string::npos) continue;
        nAt += std::char_traits<char>::length(pszAttr);
        return strLine.substr(nAt, strLine.find('"', nAt) - nAt);
    }
    return std::string();
}

// The items of a file the library wrote (one node start tag or end tag a line).
std::vector<CItemElement> ItemsOf(const std::string& strFile)
{
    // One forward pass over the lines. Between lines the three stacks have equal depth, one entry
    // per open node, so a node left open pushes the paths of all later nodes one level down.
    std::vector<CItemElement> arrItems;
    std::vector<std::string> arrPath;
    // Indexes rather than pointers, because arrItems may reallocate as it grows.
    std::vector<std::size_t> arrOpenItems;  // indexes into arrItems, by depth
    std::vector<bool> arrIsItem;
    for (std::size_t nAt = 0; nAt < strFile.size();) {
        std::size_t nEnd = strFile.find('\n', nAt);
        // One past the newline, so that [nAt, nEnd) is the whole line and the next one starts at
        // nEnd; a last line without a newline ends at the file's end.
        nEnd = nEnd == std::string::npos ? strFile.size() : nEnd + 1;
        std::string strLine = strFile.substr(nAt, nEnd - nAt);
        strLine.erase(0, strLine.find_first_not_of('\t'));
        if (strLine.rfind("<node", 0) == 0) {
            const bool bItem = strLine.find(kItemClass) != std::string::npos;
            // The newline in the pattern ties it to the end of the line, so "/>" inside an
            // attribute value does not count as closing the node.
            const bool bClosed = strLine.find("/>\n") != std::string::npos;
            arrPath.push_back(NameOf(strLine));
            if (bItem) {
                std::string strPath;
                for (const std::string& str : arrPath) strPath += str + '\x01';
                // The end offset is provisional: right for a self-closed node, and moved to the
                // end tag's line for the others.
                arrItems.push_back({strPath, nAt, nEnd, std::string()});
            }
            if (bClosed) {
                if (bItem) arrItems.back().m_strBytes = strFile.substr(nAt, nEnd - nAt);
                arrPath.pop_back();
            } else {
                arrIsItem.push_back(bItem);
                // The 0 is a placeholder that keeps the stacks level; it is not read, because
                // arrIsItem is tested first.
                arrOpenItems.push_back(bItem ? arrItems.size() - 1 : 0);
            }
        } else if (strLine.rfind("</node>", 0) == 0 && !arrIsItem.empty()) {
            if (arrIsItem.back()) {
                CItemElement& item = arrItems[arrOpenItems.back()];
                item.m_nTo = nEnd;
                // Takes in everything below the item, so an item nested in another is also part of
                // the outer one's bytes.
                item.m_strBytes = strFile.substr(item.m_nFrom, nEnd - item.m_nFrom);
            }
            arrIsItem.pop_back();
            arrOpenItems.pop_back();
            arrPath.pop_back();
        }
        nAt = nEnd;
    }
    return arrItems;
}

// emplace keeps the first of several items with the same path. IndexByPath does the same, so both
// maps stand for the first occurrence.
std::map<std::string, std::string> ByPath(const std::vector<CItemElement>& arrItems)
{
    std::map<std::string, std::string> map;
    for (const CItemElement& item : arrItems) map.emplace(item.m_strPath, item.m_strBytes);
    return map;
}

std::map<std::string, std::size_t> IndexByPath(const std::vector<CItemElement>& arrItems)
{
    std::map<std::string, std::size_t> map;
    for (std::size_t i = 0; i < arrItems.size(); ++i) map.emplace(arrItems[i].m_strPath, i);
    return map;
}

// Collects a save in memory, which spares a file for each of the many truncations.
class CStringSink final : public Trelis::CByteSink {
public:
    bool Write(const char* p, std::size_t nBytes) override
    {
        m_strBytes.append(p, nBytes);
        return true;
    }
    std::string m_strBytes;
};

// The whole file and its item list are costly to build, so they are static and made once per
// suite. SalvageDamageTest inherits the set-up and tear-down and runs them again for its own
// suite, after which the pointers refer to new objects.
class SalvageTest : public attdatatest::CAttDataTest {
protected:
    static void SetUpTestSuite()
    {
        s_pDir = new kaqvtest::CTempDir;
        ASSERT_TRUE(KAQV::CISysdata::LoadDefinitions(CString(kaqvtest::SourcePath("examples/sysdata.xml"))));
        kaqvbench::CProjectShape shape;
        // 2 << 20 is 2,097,152 bytes, which is 2 MiB.
        shape.m_nTargetBytes = 2u << 20;
        shape.m_nRecords = 12;
        const std::string strGenerated = s_pDir->File("generated.xml");
        ASSERT_TRUE(kaqvbench::WriteProject(strGenerated, shape));
        CAttDataMng::DeleteInst();
        ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strGenerated)));
        // The file as the library writes it is the one damaged.
        ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(s_pDir->File("whole.xml"))));
        CAttDataMng::DeleteInst();
        s_pWhole = new std::string(kaqvtest::ReadFile(s_pDir->File("whole.xml")));
        s_pItems = new std::vector<CItemElement>(ItemsOf(*s_pWhole));
        s_pIndex = new std::map<std::string, std::size_t>(IndexByPath(*s_pItems));
    }
    static void TearDownTestSuite()
    {
        delete s_pIndex;
        delete s_pItems;
        delete s_pWhole;
        delete s_pDir;
        KAQV::CISysdata::ClearDefinitions();
    }

    // Salvages strDamaged and answers the items of what it saves.
    std::map<std::string, std::string> Salvage(const std::string& strDamaged, Trelis::CSalvageReport& report,
                                               bool bReopen = false)
    {
        ResetManager();
        const std::string strIn = m_dir.File("damaged.xml");
        const std::string strOut = m_dir.File("salvaged.xml");
        kaqvtest::WriteFile(strIn, strDamaged);
        std::vector<KAQV::CRestoredItem> arrRestored;
        EXPECT_TRUE(KAQV::SalvageFile(CString(strIn), report, arrRestored));
        // The bytes a save would write; saved to a file only to be opened again.
        CStringSink sink;
        std::string strWhy;
        // Must come before the reopening below, which resets the manager and with it the salvaged
        // tree.
        EXPECT_TRUE(Trelis::SaveTree(*Root(), sink, strWhy)) << strWhy;
        const std::string strSaved = sink.m_strBytes;
        if (bReopen) {
            EXPECT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strOut)));
            ResetManager();
            EXPECT_TRUE(KAQV::CIAttDataFile::Open(CString(strOut))) << "the salvaged file opens";
        }
        m_strSaved = strSaved;
        return ByPath(ItemsOf(strSaved));
    }

    // Every item of the whole file whose element ends before nCut comes back
    // byte-equal; every item that comes back stands at a path of the whole
    // file, and equals its item there unless its element was cut.
    void ExpectTruncation(std::size_t nCut)
    {
        Trelis::CSalvageReport report;
        std::map<std::string, std::string> mapGot = Salvage(s_pWhole->substr(0, nCut), report);
        EXPECT_FALSE(report.m_bWhole) << nCut;
        for (const CItemElement& item : *s_pItems) {
            // Items stand in the order of their start tags, and the loop stops at the first that
            // runs past the cut. One that ends exactly at nCut counts as whole; with its last
            // newline gone it counts as cut.
            if (item.m_nTo > nCut) break;
            auto it = mapGot.find(item.m_strPath);
            // ASSERT leaves this method but not the test that called it, so a caller that loops
            // has to ask HasFatalFailure.
            ASSERT_TRUE(it != mapGot.end()) << "cut at " << nCut << ": item at " << item.m_nFrom << " lost";
            EXPECT_EQ(it->second, item.m_strBytes) << "cut at " << nCut;
        }
        // The other direction: salvage may bring back part of a cut item, but must not invent one
        // or put one at a new path.
        for (const auto& [strPath, strBytes] : mapGot) {
            auto it = s_pIndex->find(strPath);
            ASSERT_TRUE(it != s_pIndex->end()) << "cut at " << nCut << ": an item the file never held";
            const CItemElement& item = (*s_pItems)[it->second];
            if (item.m_nTo <= nCut) {
                EXPECT_EQ(strBytes, item.m_strBytes);
            }
        }
    }

    // The share of the items that [nFrom, nTo) of the whole file does not
    // touch which come back byte-equal from strDamaged.
    double Recovered(const std::string& strDamaged, std::size_t nFrom, std::size_t nTo)
    {
        Trelis::CSalvageReport report;
        std::map<std::string, std::string> mapGot = Salvage(strDamaged, report, true);
        std::size_t nUntouched = 0;
        std::size_t nBack = 0;
        for (const CItemElement& item : *s_pItems) {
            // Both stretches are half-open. With damage at [100, 200), items at [50, 100) and
            // [200, 300) are untouched, while one at [199, 300) is left out, as is an item that
            // encloses the damage.
            if (item.m_nTo > nFrom && item.m_nFrom < nTo) continue;
            ++nUntouched;
            auto it = mapGot.find(item.m_strPath);
            if (it != mapGot.end() && it->second == item.m_strBytes) ++nBack;
        }
        // With no untouched item there is nothing to lose, and 1.0 avoids dividing by zero.
        return nUntouched == 0 ? 1.0 : static_cast<double>(nBack) / static_cast<double>(nUntouched);
    }

    static kaqvtest::CTempDir* s_pDir;
    static std::string* s_pWhole;
    static std::vector<CItemElement>* s_pItems;
    static std::map<std::string, std::size_t>* s_pIndex;
    kaqvtest::CTempDir m_dir;
    // What the last Salvage call saved, for a test that compares the whole file and not just its
    // items.
    std::string m_strSaved;
};

kaqvtest::CTempDir* SalvageTest::s_pDir = nullptr;
std::string* SalvageTest::s_pWhole = nullptr;
std::vector<CItemElement>* SalvageTest::s_pItems = nullptr;
std::map<std::string, std::size_t>* SalvageTest::s_pIndex = nullptr;

// Guards the other tests against passing on an empty or misread list: an item without bytes would
// mean that ItemsOf did not find its end.
TEST_F(SalvageTest, TheGeneratedProjectHasManyItems)
{
    ASSERT_GT(s_pItems->size(), 500u);
    for (const CItemElement& item : *s_pItems) ASSERT_FALSE(item.m_strBytes.empty()) << item.m_nFrom;
}

TEST_F(SalvageTest, AWholeFileComesBackTheSame)
{
    Trelis::CSalvageReport report;
    Salvage(*s_pWhole, report, true);
    EXPECT_TRUE(report.m_bWhole);
    EXPECT_TRUE(report.m_arrSkipped.empty());
    EXPECT_TRUE(report.m_arrCut.empty());
    EXPECT_EQ(m_strSaved, *s_pWhole);
}

TEST_F(SalvageTest, TruncatedAtSampledOffsets)
{
    // A fixed seed repeats the same offsets from run to run. The range 1 to size - 1 leaves out
    // both the empty and the whole file, for which m_bWhole could not be expected as it is here.
    std::mt19937 rnd(27);
    std::uniform_int_distribution<std::size_t> at(1, s_pWhole->size() - 1);
    for (int i = 0; i < 24; ++i) ExpectTruncation(at(rnd));
}

TEST_F(SalvageTest, TruncatedAtEveryOffsetOfOneItem)
{
    // The third item, and the two before it must come back whole.
    const CItemElement& item = (*s_pItems)[2];
    // Every offset costs a full salvage of the file, so this bounds the loop to 4096 rounds at
    // most.
    ASSERT_LT(item.m_nTo - item.m_nFrom, 4096u);
    // Both ends are included: at m_nFrom nothing of the item is left, at m_nTo all of it is.
    for (std::size_t nCut = item.m_nFrom; nCut <= item.m_nTo; ++nCut) {
        ExpectTruncation(nCut);
        if (HasFatalFailure()) return;
    }
}

// Random and Zero overwrite bytes and keep the file's length; the line kinds shorten or lengthen
// it.
enum class EDamage { Random, Zero, DeleteLine, DoubleLine };

// For the line damages: the kind of line hit (any, an end tag, an item's start tag).
constexpr std::size_t kAnyLine = 0;
constexpr std::size_t kEndLine = 1;
constexpr std::size_t kItemLine = 2;

struct CDamageCase {
    const char* m_pszName;
    EDamage m_eKind;
    // A count of bytes for Random and Zero; for the line damages one of the three line constants
    // above.
    std::size_t m_nBytes;
};

// gtest finds this by argument lookup and prints the name where it would otherwise dump the
// struct's bytes.
void PrintTo(const CDamageCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class SalvageDamageTest : public SalvageTest, public ::testing::WithParamInterface<CDamageCase> {};

// The damaged file and the stretch of the whole file it touches.
std::string Damaged(const std::string& strWhole, const CDamageCase& c, std::mt19937& rnd, std::size_t& nFrom,
                    std::size_t& nTo)
{
    // Damage starts after the first fiftieth of the file and at least 5000 bytes before its end,
    // so the longest stretch, 4096 bytes, stays inside the string.
    std::uniform_int_distribution<std::size_t> at(strWhole.size() / 50, strWhole.size() - 5000);
    nFrom = at(rnd);
    std::string strOut = strWhole;
    if (c.m_eKind == EDamage::Random || c.m_eKind == EDamage::Zero) {
        nTo = nFrom + c.m_nBytes;
        std::uniform_int_distribution<int> byte(0, 255);
        for (std::size_t i = nFrom; i < nTo; ++i)
            strOut[i] = c.m_eKind == EDamage::Zero ? '\0' : static_cast<char>(byte(rnd));
        return strOut;
    }
    // Moves on to the next line of the wanted kind; for kAnyLine the drawn offset stands.
    if (c.m_nBytes == kEndLine) nFrom = strWhole.find("</node>", nFrom);
    if (c.m_nBytes == kItemLine) nFrom = strWhole.find(kItemClass, nFrom);
    // Widens the offset to its full line. If it falls on a newline, rfind finds that one and the
    // following line is taken.
    nFrom = strWhole.rfind('\n', nFrom) + 1;
    nTo = strWhole.find('\n', nFrom) + 1;
    const std::string strLine = strWhole.substr(nFrom, nTo - nFrom);
    if (c.m_eKind == EDamage::DeleteLine) return strOut.erase(nFrom, nTo - nFrom);
    // The copy goes in right after the original, and the reported stretch is the original line in
    // whole-file offsets.
    return strOut.insert(nTo, strLine);
}

TEST_P(SalvageDamageTest, AlmostEveryUntouchedItemComesBack)
{
    // Gives each case a seed of its own: random16 has 16 * 31 + 0 = 496, zero16 has 497,
    // deletedEndTag 1 * 31 + 2 = 33. The generator runs on through the three trials, so each draws
    // a new place.
    std::mt19937 rnd(static_cast<unsigned>(GetParam().m_nBytes * 31 + static_cast<int>(GetParam().m_eKind)));
    for (int nTrial = 0; nTrial < 3; ++nTrial) {
        std::size_t nFrom = 0;
        std::size_t nTo = 0;
        const std::string strDamaged = Damaged(*s_pWhole, GetParam(), rnd, nFrom, nTo);
        // Allows one untouched item in a hundred to be lost: of 500, losing 4 gives 0.992 and
        // passes, losing 6 gives 0.988 and fails.
        EXPECT_GE(Recovered(strDamaged, nFrom, nTo), 0.99) << "damage at " << nFrom << ".." << nTo;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SalvageDamageTest,
                         ::testing::Values(CDamageCase{"random1", EDamage::Random, 1},
                                           CDamageCase{"random16", EDamage::Random, 16},
                                           CDamageCase{"random512", EDamage::Random, 512},
                                           CDamageCase{"random4096", EDamage::Random, 4096},
                                           CDamageCase{"zero1", EDamage::Zero, 1},
                                           CDamageCase{"zero16", EDamage::Zero, 16},
                                           CDamageCase{"zero512", EDamage::Zero, 512},
                                           CDamageCase{"zero4096", EDamage::Zero, 4096},
                                           CDamageCase{"deletedLine", EDamage::DeleteLine, kAnyLine},
                                           CDamageCase{"doubledLine", EDamage::DoubleLine, kAnyLine},
                                           CDamageCase{"deletedEndTag", EDamage::DeleteLine, kEndLine},
                                           CDamageCase{"doubledEndTag", EDamage::DoubleLine, kEndLine},
                                           CDamageCase{"deletedItemStart", EDamage::DeleteLine, kItemLine},
                                           CDamageCase{"doubledItemStart", EDamage::DoubleLine, kItemLine}),
                         [](const ::testing::TestParamInfo<CDamageCase>& info) {
                             // Becomes part of the test's name, so the case names must be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.m_pszName);
                         });

}  // namespace
#endif  // KAQV_HAVE_PROJECT_GEN
