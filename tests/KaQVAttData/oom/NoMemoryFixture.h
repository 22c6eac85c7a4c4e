// Fixture of the out-of-memory tests of the library: small project files, the
// definitions they fit, a snapshot of everything an operation must leave as it
// was (the tree with what its name indexes and numbering answer, the common
// parameters, the document's file name, the files' bytes and the folder's
// listing) and the sweep that runs one operation with the 1st, 2nd, ...
// allocation failing until it completes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "FacadeTree.h"
#include "Reliability_Fixture.h"
#include "common/FailingAlloc.h"

namespace oomtest {

using kaqvtest::CFailingAlloc;
using kaqvtest::CFailingScope;

#define KAQV_SKIP_WITHOUT_FAILING_ALLOC()                                                                  \
    if (!kaqvtest::CFailingAlloc::ReachesLibraries())                                                      \
    GTEST_SKIP() << "each Windows DLL keeps the allocator it was linked with, so a replaced operator new " \
                    "in the test program does not reach the libraries"

// An item with its three system nodes; nRecords attribute records, every
// second one a level record.
inline std::string ItemXml(const std::string& strName, int nIndex, int nRecords)
{
    std::string strXml = "<node class=\"QV_3_1_4\" name=\"" + strName + "\" index=\"" +
                         std::to_string(nIndex) +
                         "\" item=\"wall-item\"><node class=\"QV_9_1\" name=\"desc\">";
    for (int i = 0; i < nRecords; ++i) {
        strXml += "<v value=\"" + std::string(i % 2 == 0 ? "1" : "0") + "\"/><v value=\"Attribute number " +
                  std::to_string(i) + "\"/><v value=\"" + std::to_string(100 * i + nIndex) +
                  "\"/><v value=\"" + (i % 2 == 0 ? "LE_LEVEL_" : "KEY_") + std::to_string(i) + "\"/>";
    }
    return strXml +
           "</node><node class=\"QV_9_2\" name=\"sect\"><att name=\"Shape\" value=\"rectangle\"/>"
           "<att name=\"Width\" value=\"250\"/></node><node class=\"QV_9_3\" name=\"delib\">"
           "<att name=\"DeLibCode_QD\" value=\"GB-QD\"/></node></node>";
}

// A project: a header, a folder of nItems items (enough for the name index
// from 8 on), a folder with a sub-folder of one item, and a GBK area text.
inline std::string ProjectXml(const std::string& strArea, int nItems, const std::string& strVersion)
{
    std::string strXml =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"P\">"
        "<att name=\"" +
        kaqvtest::Gbk("地区") + "\" value=\"" + strArea +
        "\"/>"
        "<att name=\"QdDeMode\" value=\"1\"/><att name=\"CreateVer\" value=\"" +
        strVersion +
        "\"/>"
        "<att name=\"unit\" value=\"1\"/><att name=\"elevation\" value=\"-0.450\"/>"
        "<node class=\"QV_3_1\" name=\"Data\"><node class=\"QV_3_1_1\" name=\"Walls\" index=\"1\">"
        "<att name=\"ColorIndex\" value=\"3\"/>";
    for (int i = 0; i < nItems; ++i) strXml += ItemXml("W" + std::to_string(i), i + 1, 2);
    return strXml +
           "</node><node class=\"QV_3_1_1\" name=\"Beams\" index=\"2\"><node class=\"QV_3_1_1\" "
           "name=\"Ring\" index=\"1\">" +
           ItemXml("B1", 1, 1) + "</node></node></node></node>\n";
}

// One state that an operation must either complete from or leave exactly.
struct CState {
    std::string m_strDump;
    std::string m_strFileName;
    reliability::CHeader m_header;
    std::vector<std::string> m_arrFiles;  // name and bytes of every file in the folder

    friend bool operator==(const CState&, const CState&) = default;
};

// What the name index and the numbering of every composite answer: for each
// child whether its name finds the first child of that name, and the next
// free index and numbered name.
inline std::string IndexAnswers(CXMLBase* pTop)
{
    std::string strOut;
    std::vector<CXMLComposite*> arrWork;
    if (auto* pComposite = KindCast<CXMLComposite>(pTop)) arrWork.push_back(pComposite);
    while (!arrWork.empty()) {
        CXMLComposite* pNode = arrWork.back();
        arrWork.pop_back();
        strOut += pNode->NodeName().Str() + ":";
        for (int i = 0; i < pNode->GetChildCount(); ++i) {
            CXMLBase* pChild = pNode->GetChildAt(i);
            int nFirst = 0;
            while (pNode->GetChildAt(nFirst)->NodeName() != pChild->NodeName()) ++nFirst;
            strOut += pNode->FindChildByName(pChild->GetNodeName()) == pNode->GetChildAt(nFirst) ? '+' : '-';
            if (auto* pComposite = KindCast<CXMLComposite>(pChild)) arrWork.push_back(pComposite);
        }
        strOut += " " + pNode->GetUniqueIndex().Str() + " " + pNode->GetUniqueName("W", true).Str() + "\n";
    }
    return strOut;
}

// Counts of one sweep, for the record.
struct CSweepCounts {
    long m_nCalls = 0;     // N tried, the completing run included
    long m_nFailures = 0;  // runs in which an allocation failed
    long m_nThrown = 0;    // of those, runs that ended in std::bad_alloc
};

class CNoMemoryTest : public facadetest::CFacadeTest {
protected:
    void SetUp() override
    {
        CFacadeTest::SetUp();
        Define("", "Walls", "1", "W", 3, 1);
        Define("", "Beams", "2", "B", 4, 2);
        Define("Beams", "Ring", "1", "R");
        CStringArray arrAtt;
        for (const char* psz : {"1", "Level bottom", "0.0", "LE_BOTTOM", "0", "Thickness", "250", "THICK"})
            arrAtt.Add(CString(psz));
        m_desc.SetAttList(arrAtt);
        m_sect.SetAttText("Shape", "rectangle");
        m_delib.SetDeLibCode("GB-QD", true);
        ASSERT_TRUE(KAQV::CISysdata::SetTemplates("Walls", &m_desc, &m_sect, &m_delib));
        ASSERT_TRUE(KAQV::CISysdata::SetTemplates("Beams\\Ring", &m_desc, &m_sect, &m_delib));
        m_strProject = m_dir.File("project.xml");
        m_strOther = m_dir.File("other.xml");
        m_strBroken = m_dir.File("broken.xml");
        m_strSaveAs = m_dir.File("saved-as.xml");
        m_strProjectXml = ProjectXml(kaqvtest::Gbk("北京"), 10, "1.0.0");
        m_strOtherXml = ProjectXml("elsewhere-and-long-enough", 3, "0.9.1");
        // Whole but for its last element, so that reading gets far before it fails.
        const std::string strRefused = ProjectXml("refused-area", 9, "0.1");
        kaqvtest::WriteFile(m_strBroken, strRefused.substr(0, strRefused.size() - 8));
    }

    // The project as it stands before every run: freshly opened, with cold
    // caches (bWarm: with every name index and numbering built first).
    void Restore(bool bWarm)
    {
        CAttDataMng::DeleteInst();
        kaqvtest::WriteFile(m_strProject, m_strProjectXml);
        kaqvtest::WriteFile(m_strOther, m_strOtherXml);
        std::error_code ec;
        std::filesystem::remove(m_strSaveAs, ec);
        ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(m_strProject)));
        if (bWarm) IndexAnswers(Root());
    }

    CState Take() const
    {
        CState state;
        state.m_strDump = reliability::DumpTree(Root()) + IndexAnswers(Root());
        state.m_strFileName = Mng()->GetTopXML()->GetFileName().Str();
        state.m_header = reliability::CHeader::Current();
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            state.m_arrFiles.push_back(entry.path().filename().string() + "\n" +
                                       kaqvtest::ReadFile(entry.path().string()));
        std::sort(state.m_arrFiles.begin(), state.m_arrFiles.end());
        return state;
    }

    static std::string Describe(const CState& a, const CState& b)
    {
        if (a.m_strDump != b.m_strDump)
            return "the tree: " + reliability::FirstDifference(a.m_strDump, b.m_strDump);
        if (a.m_strFileName != b.m_strFileName)
            return "the file name: " + a.m_strFileName + " / " + b.m_strFileName;
        if (!(a.m_header == b.m_header)) return "the common parameters";
        if (a.m_arrFiles.size() != b.m_arrFiles.size()) {
            std::string strNames = "the files in the folder:";
            for (const std::string& strFile : b.m_arrFiles)
                strNames += " " + strFile.substr(0, strFile.find('\n'));
            return strNames;
        }
        return "a file's bytes";
    }

    // Runs op with the 1st, 2nd, ... allocation failing until it completes.
    // After a failure that it reports (std::bad_alloc or its failure answer)
    // the state is as before and the operation then works; a failure it
    // absorbs must leave its whole result.
    CSweepCounts Sweep(const std::function<std::string()>& op, bool bWarm)
    {
        CSweepCounts counts;
        Restore(bWarm);
        const CState before = Take();
        Restore(bWarm);
        const std::string strWanted = op();
        const CState wanted = Take();
        for (long nCall = 1;; ++nCall) {
            Restore(bWarm);
            if (HasFatalFailure()) return counts;
            std::string strAnswer;
            bool bThrew = false;
            {
                CFailingScope scope(nCall);
                try {
                    strAnswer = op();
                } catch (const std::bad_alloc&) {
                    bThrew = true;
                }
            }
            ++counts.m_nCalls;
            if (CFailingAlloc::Failures() == 0) {
                EXPECT_EQ(strAnswer, strWanted);
                const CState after = Take();
                EXPECT_TRUE(after == wanted) << "the run without failure: " << Describe(wanted, after);
                return counts;
            }
            ++counts.m_nFailures;
            counts.m_nThrown += bThrew;
            const bool bWhole = !bThrew && strAnswer == strWanted;
            const CState after = Take();
            if (!(after == (bWhole ? wanted : before))) {
                ADD_FAILURE() << "allocation " << nCall
                              << (bThrew ? " threw" : " was answered '" + strAnswer + "'") << " and changed "
                              << Describe(bWhole ? wanted : before, after);
                return counts;
            }
            if (bWhole) continue;
            const std::string strAgain = op();
            if (strAgain != strWanted || !(Take() == wanted)) {
                ADD_FAILURE() << "after allocation " << nCall << " failed, the operation answered '"
                              << strAgain << "' instead of '" << strWanted << "'";
                return counts;
            }
        }
    }

    kaqvtest::CTempDir m_dir;
    CItemAttDesc m_desc;
    CItemAttSect m_sect;
    KAQV::CItemDefDeLib m_delib;
    std::string m_strProjectXml;
    std::string m_strOtherXml;
    std::string m_strProject;
    std::string m_strOther;
    std::string m_strBroken;
    std::string m_strSaveAs;
};

}  // namespace oomtest
