#include "platform/TextCodec.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/GbkByte.h"

// The Windows form (code pages) is in TextCodecWin32.cpp.
#if !defined(_WIN32)
#include <iconv.h>

namespace platform {

void CTextConverter::Open(const char* pszTo, const char* pszFrom)
{
    iconv_t cd = iconv_open(pszTo, pszFrom);
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        m_pState = cd;
        return;
    }
    const int nErr = errno;
    if (nErr != EINVAL) {
        m_nUnavailable = nErr;
        return;
    }
    // Names it does not know, or no converter loads at all (the system then
    // says EINVAL too): a pair every system has tells which.
    iconv_t probe = iconv_open("UTF-8", "UTF-16LE");
    if (probe == reinterpret_cast<iconv_t>(-1)) {
        m_nUnavailable = errno == EINVAL ? -1 : errno;
        return;
    }
    iconv_close(probe);
}

void CTextConverter::Close()
{
    if (m_pState != nullptr) iconv_close(static_cast<iconv_t>(m_pState));
    m_pState = nullptr;
}

ECodecResult CTextConverter::ConvertAll(std::string_view strIn, std::string& strOut, std::size_t& nDone)
{
    iconv_t cd = static_cast<iconv_t>(m_pState);
    // A text of its own: no shift state is left from the one before.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* pIn = const_cast<char*>(strIn.data());
    std::size_t nIn = strIn.size();
    ECodecResult eResult = ECodecResult::Done;
    char buf[1024];
    while (nIn > 0) {
        char* pOut = buf;
        std::size_t nOut = sizeof buf;
        std::size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
        strOut.append(buf, static_cast<std::size_t>(pOut - buf));
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ (not valid, or no form in the target) or EINVAL (cut short).
        eResult = ECodecResult::BadInput;
        break;
    }
    if (eResult == ECodecResult::Done) {
        // Stateful targets may owe a closing sequence.
        char* pOut = buf;
        std::size_t nOut = sizeof buf;
        iconv(cd, nullptr, nullptr, &pOut, &nOut);
        strOut.append(buf, static_cast<std::size_t>(pOut - buf));
    }
    nDone = strIn.size() - nIn;
    return eResult;
}

}  // namespace platform
#endif  // !_WIN32

namespace platform {
namespace {

std::atomic<int> g_nConverterFault{0};

// The names under which converters write GBK (code page 936).
bool IsGbkName(const char* pszName)
{
    static const char* const kNames[] = {"GBK", "GB2312", "CP936", "MS936", "WINDOWS-936", "X-GBK", "EUC-CN"};
    for (const char* pszKnown : kNames) {
        std::size_t i = 0;
        while (pszKnown[i] != '\0' && std::toupper(static_cast<unsigned char>(pszName[i])) ==
                                          static_cast<unsigned char>(pszKnown[i]))
            ++i;
        if (pszKnown[i] == '\0' && pszName[i] == '\0') return true;
    }
    return false;
}

// True when every byte of str belongs to a GBK character: ASCII, or a lead
// byte with its trail byte.
bool IsAllGbk(std::string_view str)
{
    for (std::size_t i = 0; i < str.size();) {
        const unsigned char c = static_cast<unsigned char>(str[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (!IsGbkLeadByte(c) || i + 1 == str.size() ||
            !IsGbkTrailByte(static_cast<unsigned char>(str[i + 1])))
            return false;
        i += 2;
    }
    return true;
}

}  // namespace

CTextConverter::CTextConverter(const char* pszTo, const char* pszFrom)
{
    // An empty name would make the system take the locale's encoding.
    if (pszTo == nullptr || pszFrom == nullptr || *pszTo == '\0' || *pszFrom == '\0') return;
    m_bToGbk = IsGbkName(pszTo);
    if (const int nFault = g_nConverterFault.load()) {
        m_nUnavailable = nFault;
        return;
    }
    Open(pszTo, pszFrom);
}

CTextConverter::~CTextConverter() { Close(); }

ECodecResult CTextConverter::Convert(std::string_view strIn, std::string& strOut, std::size_t& nDone)
{
    nDone = 0;
    if (m_pState == nullptr)
        return m_nUnavailable != 0 ? ECodecResult::Unavailable : ECodecResult::UnknownEncoding;
    if (m_bToGbk) return ToGbkChecked(strIn, strOut, nDone);
    return ConvertAll(strIn, strOut, nDone);
}

// A conversion into GBK whose result is all GBK characters; otherwise the
// input is cut before the first character whose result is not (found by
// halving: the results of longer starts of the input hold those of shorter).
ECodecResult CTextConverter::ToGbkChecked(std::string_view strIn, std::string& strOut, std::size_t& nDone)
{
    const std::size_t nStart = strOut.size();
    const ECodecResult eResult = ConvertAll(strIn, strOut, nDone);
    if (IsAllGbk(std::string_view(strOut).substr(nStart))) return eResult;
    std::size_t nClean = 0;      // a start of the input whose result is all GBK
    std::size_t nDirty = nDone;  // one whose result is not
    std::string strPart;
    while (nDirty - nClean > 1) {
        const std::size_t nMid = nClean + (nDirty - nClean) / 2;
        strPart.clear();
        std::size_t nPart = 0;
        ConvertAll(strIn.substr(0, nMid), strPart, nPart);
        (IsAllGbk(strPart) ? nClean : nDirty) = nMid;
    }
    strOut.resize(nStart);
    ConvertAll(strIn.substr(0, nClean), strOut, nDone);
    return ECodecResult::BadInput;
}

std::string CTextConverter::UnavailableWhy() const
{
    if (m_pState != nullptr || m_nUnavailable == 0) return std::string();
    std::string strWhy = "the system cannot load its text converters";
    if (m_nUnavailable > 0) strWhy += std::string(": ") + std::strerror(m_nUnavailable);
    // The system said only "invalid argument" for a pair every system has.
    if (m_nUnavailable < 0) strWhy += " (out of file handles or memory?)";
    return strWhy;
}

ECodecResult ConvertText(const char* pszTo, const char* pszFrom, std::string_view strIn, std::string& strOut,
                         std::size_t& nDone, std::string* pWhy)
{
    CTextConverter converter(pszTo, pszFrom);
    const ECodecResult eResult = converter.Convert(strIn, strOut, nDone);
    if (pWhy != nullptr && eResult == ECodecResult::Unavailable) *pWhy = converter.UnavailableWhy();
    return eResult;
}

void SetConverterFault(int nErr) { g_nConverterFault.store(nErr); }

}  // namespace platform
