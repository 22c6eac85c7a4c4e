// A host program that uses the installed library: opens a project file, saves
// it under another name, opens the copy in a fresh manager and checks that the
// tree reads back the same. A save to a folder that does not exist must fail
// with exactly one message box.
//
// Usage: kaqv_consumer PROJECT.xml COPY.xml
#include <KaQVAttData/KaQVAttData.h>
#include <platform/MessageBox.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int g_nBoxes = 0;

int CountingBox(const char* pszText, unsigned int)
{
    ++g_nBoxes;
    std::fprintf(stderr, "consumer: message box: %s\n", pszText);
    return IDOK;
}

// One line per node below the data node, in pre-order: its component path,
// its colours and its quota codes.
void Describe(const CString& strPath, int nDepth, std::vector<std::string>& arrLines)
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
        Describe(strChild, nDepth + 1, arrLines);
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
    Describe("", 0, arrBefore);
    if (arrBefore.empty()) return Fail("no nodes below the data node of", pszProject);

    if (!KAQV::CIAttDataFile::SaveAs(pszCopy)) return Fail("cannot save as", pszCopy);
    if (std::ifstream(pszCopy, std::ios::binary).peek() == std::ifstream::traits_type::eof())
        return Fail("nothing written to", pszCopy);
    if (g_nBoxes != 0) return Fail("message box during open or save of", pszProject);

    const std::string strBad = std::string(pszCopy) + ".missing/copy.xml";
    if (KAQV::CIAttDataFile::SaveAs(strBad.c_str())) return Fail("saved into a missing folder", strBad.c_str());
    if (g_nBoxes != 1) return Fail("a failed save did not show exactly one message box", strBad.c_str());

    CAttDataMng::DeleteInst();
    if (!KAQV::CIAttDataFile::Open(pszCopy)) return Fail("cannot open the copy", pszCopy);
    std::vector<std::string> arrAfter;
    Describe("", 0, arrAfter);
    if (arrAfter != arrBefore) {
        for (const std::string& strLine : arrBefore) std::fprintf(stderr, "before: %s\n", strLine.c_str());
        for (const std::string& strLine : arrAfter) std::fprintf(stderr, "after:  %s\n", strLine.c_str());
        return Fail("the copy reads back differently", pszCopy);
    }
    std::printf("consumer: %zu nodes opened, saved and read back from %s\n", arrBefore.size(), pszCopy);
    return 0;
}
