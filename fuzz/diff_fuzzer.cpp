// libFuzzer harness: every input is opened by the library's reader and by the
// reference reader (the first one, on a whole-document parser); both must give
// the same answer: the same tree, or the same refusal with the same line,
// column and description. The input's size picks the reader's window, so
// that items cross windows' ends. Any difference aborts with both answers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "KaQVAttData/KaQVAttData.h"
#include "ReferenceReader.h"
#include "Trelis/CTreeReader.h"

namespace {

// The two saved copies of the last input, in memory-backed files that go when
// the run ends (libFuzzer ends by exit()).
const std::string& Scratch()
{
    static const std::string s_strScratch = "/dev/shm/kaqv-diff-fuzz-" + std::to_string(getpid());
    static const bool s_bRegistered = std::atexit([] {
                                          std::remove((Scratch() + ".a").c_str());
                                          std::remove((Scratch() + ".b").c_str());
                                      }) == 0;
    static_cast<void>(s_bRegistered);
    return s_strScratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const std::size_t s_arrWindows[] = {2048, 2748, 4109, 8192, Trelis::kReadWindow};
    // A heap copy of exactly the input's size, so that a read past its end is caught.
    std::unique_ptr<char[]> pBytes(new char[nSize == 0 ? 1 : nSize]);
    if (nSize > 0) std::memcpy(pBytes.get(), pData, nSize);
    const std::string strDifference =
        kaqvref::Difference(pBytes.get(), nSize, s_arrWindows[nSize % 5], Scratch());
    if (!strDifference.empty()) {
        std::fprintf(stderr, "readers differ (window %zu):\n%s\n", s_arrWindows[nSize % 5],
                     strDifference.c_str());
        std::abort();
    }
    return 0;
}
