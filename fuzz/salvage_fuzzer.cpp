// Fuzz harness: arbitrary bytes salvaged as a project file. The salvage must
// never crash, and what it keeps must save, and the saved bytes must open
// strictly again into the same tree (saving that writes the same bytes). Any
// difference aborts, which the fuzzer reports as a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KaQVAttData/KaQVAttData.h"
#include "Trelis/CSalvageReader.h"
#include "Trelis/CTreeReader.h"
#include "Trelis/CTreeWriter.h"

namespace {

class CStringSink final : public Trelis::CByteSink {
public:
    bool Write(const char* p, std::size_t nBytes) override
    {
        m_strBytes.append(p, nBytes);
        return true;
    }
    std::string m_strBytes;
};

class CStringSource final : public Trelis::CByteSource {
public:
    explicit CStringSource(const std::string& str) : m_str(str) {}
    std::size_t Read(char* p, std::size_t nMax) override
    {
        const std::size_t n = std::min(nMax, m_str.size() - m_nAt);
        std::memcpy(p, m_str.data() + m_nAt, n);
        m_nAt += n;
        return n;
    }

private:
    const std::string& m_str;
    std::size_t m_nAt = 0;
};

std::string Saved(CAttDataRoot& rRoot)
{
    CStringSink sink;
    std::string strWhy;
    if (!Trelis::SaveTree(rRoot, sink, strWhy)) {
        std::fprintf(stderr, "salvage_fuzzer: a salvaged tree does not save: %s\n", strWhy.c_str());
        std::abort();
    }
    return sink.m_strBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CAttDataRoot salvaged;
    Trelis::CSalvageReport report;
    std::string strError;
    const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
    if (!Trelis::SalvageTree(salvaged, strInput, "in.xml", &KAQV::MayHold, report, strError)) return 0;
    const std::string strSaved = Saved(salvaged);
    CAttDataRoot reopened;
    CStringSource source(strSaved);
    if (!Trelis::LoadTree(reopened, source, strSaved.size(), "saved.xml", strError)) {
        std::fprintf(stderr, "salvage_fuzzer: the salvaged tree saved does not open: %s\n", strError.c_str());
        std::abort();
    }
    if (Saved(reopened) != strSaved) {
        std::fprintf(stderr, "salvage_fuzzer: the salvaged tree opened again saves other bytes\n");
        std::abort();
    }
    return 0;
}
