// Fuzz harness: arbitrary bytes opened as a project file through the file
// facade, first with one allocation failing (the Nth, N taken from the
// input): a failed open must leave the tree and the common parameters as they
// were. Then normally. What opens is saved under a second name and read again into a tree
// of its own, which must equal the tree saved; the save must have changed
// nothing but the header texts it stamps; and saving what was read must
// write the same bytes again (reliability::SaveAndReopen). Any difference
// aborts, which the fuzzer reports as a finding.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <memory>
#include <new>

#include "Reliability_Tree.h"
#include "common/FailingAlloc.h"
#include "platform/MessageBox.h"

namespace {

std::string g_strIn;
std::string g_strSaved;
std::string g_strAgain;
long g_nInputs = 0;
long g_nOpened = 0;
long g_nInjected = 0;

int Silent(const char*, unsigned int) { return IDOK; }

// A folder of this process's own, in memory when the system has one, so that
// the saves' flushes to disk cost nothing.
std::string ScratchFolder()
{
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / ("kaqv-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

void AtExit()
{
    std::fprintf(stderr,
                 "open_fuzzer: %ld inputs, %ld opened, saved and read back equal, %ld failed allocations "
                 "left all as it was\n",
                 g_nInputs, g_nOpened, g_nInjected);
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(g_strIn).parent_path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMessageBoxHandler(&Silent);
    const std::string strFolder = ScratchFolder();
    g_strIn = strFolder + "/in.xml";
    g_strSaved = strFolder + "/saved.xml";
    g_strAgain = strFolder + "/again.xml";
    std::atexit(&AtExit);
    return 0;
}

namespace {

// Which allocation fails: spread over the first few hundred, from the input.
long FailingCall(const std::string& strInput)
{
    unsigned long nHash = 14695981039346656037ul;
    for (unsigned char c : strInput) nHash = (nHash ^ c) * 1099511628211ul;
    return static_cast<long>(nHash % 400) + 1;
}

// Opens strPath with the nCall-th allocation failing into a manager that
// holds an empty tree; when that fails, the tree and the common parameters
// must be as before.
void OpenWithoutMemory(const std::string& strPath, long nCall)
{
    CAttDataMng::DeleteInst();
    CAttDataRoot* pRoot = CAttDataMng::instance()->GetBuild();
    const std::string strBefore = reliability::DumpTree(pRoot);
    const CString strArea = ISglComPar::Instance()->GetArea();
    bool bOpened = false;
    {
        kaqvtest::CFailingScope scope(nCall);
        try {
            bOpened = KAQV::CIAttDataFile::Open(CString(strPath));
        } catch (const std::bad_alloc&) {
        }
    }
    if (kaqvtest::CFailingAlloc::Failures() == 0 || bOpened) return;
    ++g_nInjected;
    if (reliability::DumpTree(pRoot) == strBefore && ISglComPar::Instance()->GetArea() == strArea) return;
    std::fprintf(stderr, "open_fuzzer: allocation %ld failed and the open changed the tree or the header\n",
                 nCall);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    {
        // A copy of exactly the input's size, so that any read past it is seen.
        std::unique_ptr<char[]> pCopy(new char[nSize == 0 ? 1 : nSize]);
        std::copy(pData, pData + nSize, pCopy.get());
        std::ofstream out(g_strIn, std::ios::binary | std::ios::trunc);
        out.write(pCopy.get(), static_cast<std::streamsize>(nSize));
    }
    OpenWithoutMemory(g_strIn, FailingCall(std::string(reinterpret_cast<const char*>(pData), nSize)));
    bool bOpened = false;
    const std::string strWrong = reliability::SaveAndReopen(g_strIn, g_strSaved, g_strAgain, bOpened);
    ++g_nInputs;
    g_nOpened += bOpened;
    if (strWrong.empty()) return 0;
    std::fprintf(stderr, "open_fuzzer: %s\n", strWrong.c_str());
    std::abort();
}
