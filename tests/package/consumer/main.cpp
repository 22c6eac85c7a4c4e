// A host program that uses the installed library: opens a project file, saves
// it under another name, opens the copy in a fresh manager and checks that the
// tree reads back the same. A save to a folder that does not exist must fail
// with exactly one message box. Built at every C++ standard from C++14 on.
//
// Usage: kaqv_consumer PROJECT.xml COPY.xml
#include <KaQVAttData/KaQVAttData.h>
#include <platform/MessageBox.h>

#if defined(_WIN32)
// After the library's headers, as well as before them (HostWindows.cpp).
#include <windows.h>
#include "HostWindows.h"
#endif

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

int g_nBoxes = 0;

int CountingBox(const char* pszText, unsigned int)
{
    ++g_nBoxes;
    std::fprintf(stderr, "consumer: message box: %s\n", pszText);
    return IDOK;
}

// The section records of the nodes that have one, by component path.
using SectList = std::vector<std::pair<std::string, SectInfoStruct>>;

// One line per node below the data node, in pre-order: its component path,
// its colours and its quota codes; and the section records met on the way.
void Describe(const CString& strPath, int nDepth, std::vector<std::string>& arrLines, SectList& arrSects)
{
    CStringArray arrNames;
    if (nDepth > 64 || !KAQV::CIAttData::GetSubNodeNames(strPath, arrNames)) return;
    for (const CString& strName : arrNames) {
        const CString strChild = strPath.IsEmpty() ? strName : strPath + "\\" + strName;
        CString strLine;
        strLine.Format("%s colour=%d main=%d qd=%s de=%s", strChild.GetString(),
                       KAQV::CIAttData::GetDetailColorIndex(strChild),
                       KAQV::CIAttData::GetDetailColorIndex_Main(strChild),
                       KAQV::CIAttData::GetDeLibCode(strChild, true).GetString(),
                       KAQV::CIAttData::GetDeLibCode(strChild, false).GetString());
        arrLines.push_back(strLine.Str());
        SectInfoStruct sect;
        if (KAQV::CInterItem::GetSectInfo(strChild, sect)) arrSects.emplace_back(strChild.Str(), sect);
        Describe(strChild, nDepth + 1, arrLines, arrSects);
    }
}

int Fail(const char* pszWhat, const char* pszPath)
{
    std::fprintf(stderr, "consumer: %s: %s\n", pszWhat, pszPath);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROJECT.xml COPY.xml\n", argv[0]);
        return 2;
    }
    const char* pszProject = argv[1];
    const char* pszCopy = argv[2];
    SetMessageBoxHandler(&CountingBox);

    if (!KAQV::CIAttDataFile::Open(pszProject)) return Fail("cannot open", pszProject);
    std::vector<std::string> arrBefore;
    SectList arrSectsBefore;
    Describe("", 0, arrBefore, arrSectsBefore);
    if (arrBefore.empty()) return Fail("no nodes below the data node of", pszProject);
    if (arrSectsBefore.empty()) return Fail("no section records in", pszProject);
    SectInfoStruct sectOther = arrSectsBefore.front().second;
    sectOther.m_dWidth += 1;
    if (sectOther == arrSectsBefore.front().second)
        return Fail("a changed section record compares equal in", pszProject);
#if defined(_WIN32)
    if (!HostWindowsFirst(arrSectsBefore.front().first.c_str()))
        return Fail("the host node class failed on", pszProject);
#endif

    if (!KAQV::CIAttDataFile::SaveAs(pszCopy)) return Fail("cannot save as", pszCopy);
    if (std::ifstream(pszCopy, std::ios::binary).peek() == std::ifstream::traits_type::eof())
        return Fail("nothing written to", pszCopy);
    if (g_nBoxes != 0) return Fail("message box during open or save of", pszProject);

    const std::string strBad = std::string(pszCopy) + ".missing/copy.xml";
    if (KAQV::CIAttDataFile::SaveAs(strBad.c_str()))
        return Fail("saved into a missing folder", strBad.c_str());
    if (g_nBoxes != 1) return Fail("a failed save did not show exactly one message box", strBad.c_str());

    CAttDataMng::DeleteInst();
    if (!KAQV::CIAttDataFile::Open(pszCopy)) return Fail("cannot open the copy", pszCopy);
    std::vector<std::string> arrAfter;
    SectList arrSectsAfter;
    Describe("", 0, arrAfter, arrSectsAfter);
    if (arrAfter != arrBefore) {
        for (const std::string& strLine : arrBefore) std::fprintf(stderr, "before: %s\n", strLine.c_str());
        for (const std::string& strLine : arrAfter) std::fprintf(stderr, "after:  %s\n", strLine.c_str());
        return Fail("the copy reads back differently", pszCopy);
    }
    if (arrSectsAfter != arrSectsBefore) return Fail("the copy's section records differ", pszCopy);
    std::printf("consumer (C++ %ld): %u nodes and %u section records opened, saved and read back from %s\n",
                static_cast<long>(__cplusplus), static_cast<unsigned>(arrBefore.size()),
                static_cast<unsigned>(arrSectsAfter.size()), pszCopy);
    return 0;
}
