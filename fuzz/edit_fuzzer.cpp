// Fuzz harness of edits after a load: the input's first byte gives the length
// of an edit script (up to 31 bytes) that follows it; the rest is opened as a
// project file. Each pair of script bytes picks an edit (add, copy, rename,
// delete, attribute list, section, colours, codes) and a node among the
// tree's paths; its second byte may also make one allocation of the edit fail,
// and a failed edit must leave the tree and the common parameters as they
// were. After every edit each listed child must be found by its path; at the
// end the tree must save and read back equal.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "KaQVAttData/model/CAttDataNode.h"
#include "Reliability_Tree.h"
#include "common/FailingAlloc.h"
#include "platform/MessageBox.h"

namespace {

using KAQV::CIAttData;
using KAQV::CInterItem;

std::string g_strIn;
std::string g_strSaved;
std::string g_strAgain;
long g_nInputs = 0;
long g_nEdits = 0;
long g_nInjected = 0;

int Silent(const char*, unsigned int) { return IDOK; }

void AtExit()
{
    std::fprintf(stderr, "edit_fuzzer: %ld inputs, %ld edits, %ld failed allocations left all as it was\n",
                 g_nInputs, g_nEdits, g_nInjected);
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(g_strIn).parent_path(), ec);
}

[[noreturn]] void Finding(const std::string& strWhat)
{
    std::fprintf(stderr, "edit_fuzzer: %s\n", strWhat.c_str());
    std::abort();
}

// A name a path can name: no separator of its own, no lone lead byte at its end.
bool Nameable(const CString& strName) { return CTopXML::IsPathName(strName) && strName.Find('\\') < 0; }

struct CPath {
    CString m_strPath;
    bool m_bNameable;  // every name on the way can be named
};

// Component paths of every node below the data node, parents first.
std::vector<CPath> AllPaths()
{
    CAttDataNode* pData = CAttDataMng::instance()->GetDataNode();
    const bool bDataNameable = pData != nullptr && Nameable(pData->GetNodeName());
    std::vector<CPath> arrPaths{{CString(), bDataNameable}};
    for (size_t i = 0; i < arrPaths.size() && arrPaths.size() < 200; ++i) {
        CStringArray arrNames;
        if (!CIAttData::GetSubNodeNames(arrPaths[i].m_strPath, arrNames)) continue;
        for (const CString& strName : arrNames) {
            const CPath& parent = arrPaths[i];
            arrPaths.push_back({parent.m_strPath.IsEmpty() ? strName : parent.m_strPath + "\\" + strName,
                                parent.m_bNameable && Nameable(strName)});
        }
    }
    arrPaths.erase(arrPaths.begin());
    return arrPaths;
}

// Every child listed whose path can name it is found by that path.
void CheckPaths(const std::vector<CPath>& arrPaths)
{
    for (const CPath& path : arrPaths) {
        if (path.m_bNameable && !CIAttData::IsExistNode(path.m_strPath))
            Finding("a listed child is not found: " + path.m_strPath.Str());
    }
}

const char* const kNames[] = {"", "W", "S\xB4", "\xC7\xBD", "Brick", "a-name-long-enough-for-the-heap-1"};

// One edit; answers nothing, the state is what counts.
void Edit(unsigned char nOp, const CString& strPath, const CString& strOther, const CString& strName)
{
    switch (nOp % 12) {
        case 0:
            CIAttData::AddNewItem(strPath, strName, false);
            break;
        case 1:
            CIAttData::AddNewItem(strPath, strName, true);
            break;
        case 2:
            CIAttData::Copy(strPath, strOther, strName);
            break;
        case 3:
            CIAttData::ReSetName(strPath, strName);
            break;
        case 4:
            CIAttData::Delete(strPath);
            break;
        case 5: {
            CStringArray arr;
            for (const char* psz : {"1", "Level", "0.5", "LE_TOP"}) arr.Add(CString(psz));
            arr.Add(strName);
            CInterItem::SetAttList(strPath, arr);
            break;
        }
        case 6:
            CInterItem::SetAttVal(strPath, "LE_TOP", strName);
            break;
        case 7: {
            SectInfoStruct sect;
            sect.m_strShape = strName;
            sect.m_dWidth = 250;
            CInterItem::SetSectInfo(strPath, sect);
            break;
        }
        case 8:
            CIAttData::SetDetailColorIndex(strPath, 3);
            break;
        case 9:
            CIAttData::SetDetailColorIndex_Main(strPath, 4);
            break;
        case 10:
            CIAttData::SetDeLibCode(strPath, strName, (nOp & 0x10) != 0);
            break;
        default:
            CIAttData::Copy(strPath, strOther, "");
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMessageBoxHandler(&Silent);
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / ("kaqv-edit-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    g_strIn = (folder / "in.xml").string();
    g_strSaved = (folder / "saved.xml").string();
    g_strAgain = (folder / "again.xml").string();
    std::atexit(&AtExit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0) return 0;
    const size_t nScript = std::min<size_t>(pData[0] % 32, nSize - 1);
    // Copies of exactly their sizes, so that any read past them is seen.
    std::unique_ptr<unsigned char[]> pScript(new unsigned char[nScript == 0 ? 1 : nScript]);
    std::copy(pData + 1, pData + 1 + nScript, pScript.get());
    const size_t nFile = nSize - 1 - nScript;
    std::unique_ptr<char[]> pFile(new char[nFile == 0 ? 1 : nFile]);
    std::copy(pData + 1 + nScript, pData + nSize, pFile.get());
    {
        std::ofstream out(g_strIn, std::ios::binary | std::ios::trunc);
        out.write(pFile.get(), static_cast<std::streamsize>(nFile));
    }
    ++g_nInputs;
    CAttDataMng::DeleteInst();
    if (!KAQV::CIAttDataFile::Open(CString(g_strIn))) return 0;
    CAttDataRoot* pRoot = CAttDataMng::instance()->GetBuild();
    for (size_t i = 0; i + 1 < nScript; i += 2) {
        const std::vector<CPath> arrPaths = AllPaths();
        if (arrPaths.empty()) break;
        const unsigned char nOp = pScript[i];
        const unsigned char nArg = pScript[i + 1];
        const CString strPath = arrPaths[nArg % arrPaths.size()].m_strPath;
        const CString strOther = arrPaths[(nArg / 7) % arrPaths.size()].m_strPath;
        const CString strName = kNames[(nOp / 12) % (sizeof kNames / sizeof kNames[0])];
        ++g_nEdits;
        if ((nArg & 0x80) == 0) {
            Edit(nOp, strPath, strOther, strName);
        } else {
            const std::string strBefore = reliability::DumpTree(pRoot);
            const CString strArea = ISglComPar::Instance()->GetArea();
            bool bThrew = false;
            {
                kaqvtest::CFailingScope scope((nArg & 0x3F) + 1);
                try {
                    Edit(nOp, strPath, strOther, strName);
                } catch (const std::bad_alloc&) {
                    bThrew = true;
                }
            }
            if (bThrew) {
                ++g_nInjected;
                if (reliability::DumpTree(pRoot) != strBefore || ISglComPar::Instance()->GetArea() != strArea)
                    Finding("an edit that found no memory changed the tree or the header");
            }
        }
        CheckPaths(AllPaths());
    }
    CAttDataRoot again;
    const std::string strTree = reliability::DumpTree(pRoot, true);
    if (!KAQV::CIAttDataFile::SaveAs(CString(g_strSaved))) Finding("the edited tree did not save");
    if (reliability::DumpTree(pRoot, true) != strTree) Finding("the save changed the edited tree");
    if (!reliability::OpenSeparately(again, g_strSaved)) Finding("the saved file did not open");
    if (reliability::DumpTree(&again) != reliability::DumpTree(pRoot))
        Finding("the saved tree read back differs");
    return 0;
}
