// A plain host of the library, loading its DLLs as the real 32-bit host does:
// opens a project with CIAttDataFile::Open, saves it elsewhere with SaveAs, and
// tells how that went and the peak memory of the process.
//
//   host32 PROJECT OUT [PREVIOUS PREVIOUS_OUT]
//
// With PREVIOUS, that (small) project is opened first and saved to
// PREVIOUS_OUT.1; when PROJECT then does not open, the project still open is
// saved again to PREVIOUS_OUT.2 and the two files compared: a failed open must
// leave it as it was.
//
// Prints one line of key=value pairs:
//   open=yes|no|bad_alloc open_s=SECONDS save=yes|no|bad_alloc|-
//   previous=same|different|unsaved|bad_alloc|-
//   peak_commit_mb=MB peak_ws_mb=MB address_space_mb=MB laa=yes|no
// Exit status 0 when the project opened and saved, 1 when it did not open and
// the previous project (if any) saved the same bytes again, 2 otherwise,
// 3 for wrong arguments.
// windows.h first: psapi.h needs its types.
#include <windows.h>

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "KaQVAttData/facade/CIAttDataFile.h"

namespace {

enum class EOutcome { Yes, No, BadAlloc };

const char* Text(EOutcome e)
{
    switch (e) {
        case EOutcome::Yes:
            return "yes";
        case EOutcome::No:
            return "no";
        default:
            return "bad_alloc";
    }
}

EOutcome Open(const std::string& strPath)
{
    try {
        return KAQV::CIAttDataFile::Open(CString(strPath.c_str())) ? EOutcome::Yes : EOutcome::No;
    } catch (const std::bad_alloc&) {
        return EOutcome::BadAlloc;
    }
}

EOutcome SaveAs(const std::string& strPath)
{
    try {
        return KAQV::CIAttDataFile::SaveAs(CString(strPath.c_str())) ? EOutcome::Yes : EOutcome::No;
    } catch (const std::bad_alloc&) {
        return EOutcome::BadAlloc;
    }
}

bool ReadWhole(const std::string& strPath, std::string& strBytes)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return false;
    strBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool SameBytes(const std::string& strA, const std::string& strB)
{
    std::string a;
    std::string b;
    return ReadWhole(strA, a) && ReadWhole(strB, b) && a == b;
}

bool LargeAddressAware()
{
    const auto* pBase = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    return (pNt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) != 0;
}

double Megabytes(unsigned long long nBytes) { return static_cast<double>(nBytes) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s PROJECT OUT [PREVIOUS PREVIOUS_OUT]\n", argv[0]);
        return 3;
    }
    const std::string strProject = argv[1];
    const std::string strOut = argv[2];
    const bool bPrevious = argc == 5;
    const std::string strPreviousOut = bPrevious ? std::string(argv[4]) : std::string();

    EOutcome ePreviousFirst = EOutcome::Yes;
    if (bPrevious) {
        ePreviousFirst = Open(argv[3]);
        if (ePreviousFirst == EOutcome::Yes) ePreviousFirst = SaveAs(strPreviousOut + ".1");
    }

    const auto start = std::chrono::steady_clock::now();
    const EOutcome eOpen = Open(strProject);
    const double dOpenSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const char* pszSave = "-";
    const char* pszPrevious = "-";
    int nStatus = 2;
    if (eOpen == EOutcome::Yes) {
        const EOutcome eSave = SaveAs(strOut);
        pszSave = Text(eSave);
        if (eSave == EOutcome::Yes) nStatus = 0;
    } else if (!bPrevious) {
        nStatus = 1;
    } else if (ePreviousFirst != EOutcome::Yes) {
        pszPrevious = "unsaved";
    } else {
        const EOutcome eAgain = SaveAs(strPreviousOut + ".2");
        const bool bSame = eAgain == EOutcome::Yes && SameBytes(strPreviousOut + ".1", strPreviousOut + ".2");
        pszPrevious = eAgain == EOutcome::BadAlloc ? "bad_alloc" : (bSame ? "same" : "different");
        if (bSame) nStatus = 1;
    }

    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    GlobalMemoryStatusEx(&status);
    std::printf(
        "open=%s open_s=%.1f save=%s previous=%s peak_commit_mb=%.0f peak_ws_mb=%.0f "
        "address_space_mb=%.0f laa=%s\n",
        Text(eOpen), dOpenSeconds, pszSave, pszPrevious, Megabytes(counters.PeakPagefileUsage),
        Megabytes(counters.PeakWorkingSetSize), Megabytes(status.ullTotalVirtual),
        LargeAddressAware() ? "yes" : "no");
    return nStatus;
}
