// Fuzz harness: arbitrary bytes opened as a project file through the file
// facade. What opens is saved under a second name and read again into a tree
// of its own, which must equal the tree saved; the save must have changed
// nothing but the header texts it stamps; and saving what was read must
// write the same bytes again (reliability::SaveAndReopen). Any difference
// aborts, which the fuzzer reports as a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Reliability_Tree.h"
#include "platform/MessageBox.h"

namespace {

std::string g_strIn;
std::string g_strSaved;
std::string g_strAgain;
long g_nInputs = 0;
long g_nOpened = 0;

int Silent(const char*, unsigned int) { return IDOK; }

// A folder of this process's own, in memory when the system has one, so that
// the saves' flushes to disk cost nothing.
std::string ScratchFolder()
{
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / ("kaqv-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

void AtExit()
{
    std::fprintf(stderr, "open_fuzzer: %ld inputs, %ld opened, saved and read back equal\n", g_nInputs, g_nOpened);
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    {
        std::ofstream out(g_strIn, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
    }
    bool bOpened = false;
    const std::string strWrong = reliability::SaveAndReopen(g_strIn, g_strSaved, g_strAgain, bOpened);
    ++g_nInputs;
    g_nOpened += bOpened;
    if (strWrong.empty()) return 0;
    std::fprintf(stderr, "open_fuzzer: %s\n", strWrong.c_str());
    std::abort();
}
