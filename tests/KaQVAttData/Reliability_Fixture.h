// Fixture of the reliability tests: a fresh manager with the example project
// loaded, a scratch folder, and a snapshot of everything a failed open or
// save must leave as it was (the tree, the document's file name, the common
// parameters and the bytes of a file).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "AttDataFixture.h"
#include "Reliability_Tree.h"
#include "platform/AtomicFile.h"

// Whether AddressSanitizer (and with it LeakSanitizer) is built in.
#if defined(__SANITIZE_ADDRESS__)
#define KAQV_RELIABILITY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAQV_RELIABILITY_ASAN 1
#endif
#endif
#ifdef KAQV_RELIABILITY_ASAN
extern "C" void __sanitizer_purge_allocator();
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace reliability {

// The seven common parameters that the project header mirrors.
struct CHeader {
    std::string m_strArea;
    std::string m_strQDFile;
    std::string m_strQDCode;
    std::string m_strVersion;
    int m_nMode = 0;
    int m_nUnit = 0;
    float m_fElevation = 0.0f;
    friend bool operator==(const CHeader&, const CHeader&) = default;

    static CHeader Current()
    {
        const ISglComPar& par = *ISglComPar::Instance();
        return {par.GetArea().Str(),      par.GetQDFileName_QD().Str(),
                par.GetQDCode_QD().Str(), par.GetCreateVersion().Str(),
                par.GetQdDeMode(),        par.GetUnit(),
                par.GetElevation()};
    }
};

// Names of the temporary files that saves of strTarget may leave beside it.
inline std::vector<std::string> TempFilesOf(const std::string& strTarget)
{
    std::vector<std::string> arrFound;
    const std::filesystem::path prefix = platform::CAtomicFile::TempPrefix(strTarget);
    const std::string strStart = prefix.filename().string();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(prefix.parent_path(), ec)) {
        const std::string strName = entry.path().filename().string();
        if (strName.compare(0, strStart.size(), strStart) == 0) arrFound.push_back(strName);
    }
    return arrFound;
}

inline std::string SaveFailedText(const std::string& strPath)
{
    return kaqvtest::Gbk("保存") + strPath + kaqvtest::Gbk("失败!");
}

// Adds a folder strName to the data node with nItems component items, each
// with an attribute description of 40 records, so that a project of some
// megabytes can be made quickly (about 5 KB per item).
inline void Grow(CXMLComposite& data, const std::string& strName, int nItems)
{
    auto* pFolder =
        attdatatest::AddNode<CAttDataFold>(data, strName, std::to_string(data.GetChildCount() + 1));
    pFolder->SetAttText("ColorIndex", "3");
    for (int i = 0; i < nItems; ++i) {
        auto* pItem = attdatatest::AddNode<KAQV::CAttDataItem>(
            *pFolder, kaqvtest::Gbk("墙") + std::to_string(i), std::to_string(i + 1));
        CStringArray arrAtt;
        for (int j = 0; j < 40; ++j) {
            arrAtt.Add(CString(std::to_string(j % 2)));
            arrAtt.Add(CString(kaqvtest::Gbk("厚度(mm)") + std::to_string(j)));
            arrAtt.Add(CString(std::to_string(i * 40 + j)));
            arrAtt.Add(CString("KEY_" + std::to_string(j)));
        }
        attdatatest::AddNode<CItemAttDesc>(*pItem, kaqvtest::Gbk("属性描述"))->SetAttList(arrAtt);
    }
}

class CReliabilityTest : public attdatatest::CAttDataTest {
protected:
    // What a failed open or save must not change.
    struct CSnapshot {
        std::string m_strDump;
        std::string m_strFileName;
        CHeader m_header;
    };

    // A copy of examples/project.xml in the scratch folder.
    std::string CopyExample(const std::string& strName = "project.xml") const
    {
        const std::string strPath = m_dir.File(strName);
        kaqvtest::WriteFile(strPath, kaqvtest::ReadFile(kaqvtest::SourcePath("examples/project.xml")));
        return strPath;
    }
    // Opens a copy of the example into the manager and returns its path.
    std::string LoadExample()
    {
        const std::string strPath = CopyExample();
        EXPECT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath)));
        EXPECT_NE(Mng()->GetDataNode(), nullptr);
        return strPath;
    }
    static CSnapshot Take()
    {
        return {DumpTree(Root()), Mng()->GetTopXML()->GetFileName().Str(), CHeader::Current()};
    }
    static void ExpectUnchanged(const CSnapshot& before, const std::string& strWhat)
    {
        const CSnapshot after = Take();
        EXPECT_TRUE(after.m_strDump == before.m_strDump)
            << strWhat << ": the tree changed; " << FirstDifference(before.m_strDump, after.m_strDump);
        EXPECT_EQ(after.m_strFileName, before.m_strFileName) << strWhat;
        EXPECT_TRUE(after.m_header == before.m_header) << strWhat << ": the common parameters changed";
    }

    kaqvtest::CTempDir m_dir;
};

}  // namespace reliability
