#include "Text.h"

#include "platform/TextCodec.h"

#include <cstdio>
#include <stdexcept>

namespace kqpy {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The library's converters, opened once; used with the GIL held, so by one
// thread at a time.
platform::CTextConverter& GbkToUtf8()
{
    static platform::CTextConverter s_converter("UTF-8", "GBK");
    return s_converter;
}

platform::CTextConverter& Utf8ToGbk()
{
    static platform::CTextConverter s_converter("GBK", "UTF-8");
    return s_converter;
}

// Appends what converts of strIn to strOut; answers the input bytes converted.
size_t Convert(platform::CTextConverter& converter, std::string_view strIn, std::string& strOut)
{
    size_t nDone = 0;
    platform::ECodecResult nResult = converter.Convert(strIn, strOut, nDone);
    if (nResult == platform::ECodecResult::UnknownEncoding)
        throw std::runtime_error("the system knows no GBK");
    return nResult == platform::ECodecResult::Done ? strIn.size() : nDone;
}

bool IsAscii(std::string_view str)
{
    for (char ch : str) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

// Whether bytes are GBK proper: ASCII, or a lead byte 0x81..0xFE with its
// trail. iconv gives the euro sign the single byte 0x80 of a Windows code
// page, which is no GBK and which other readers of the file refuse.
bool IsGbk(std::string_view str)
{
    for (size_t i = 0; i < str.size();) {
        auto b = static_cast<unsigned char>(str[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b == 0x80 || b == 0xFF || i + 1 == str.size()) return false;
        i += 2;
    }
    return true;
}

bool EncodeGbk(std::string_view strUtf8, std::string& strOut)
{
    strOut.clear();
    return Convert(Utf8ToGbk(), strUtf8, strOut) == strUtf8.size() && IsGbk(strOut);
}

[[noreturn]] void RefuseText(py::handle text, const char* pszWhat)
{
    // The first character that has no GBK form, for the message.
    py::str str = py::reinterpret_borrow<py::str>(text);
    std::string strOut;
    for (py::handle ch : str) {
        std::string strChar = py::cast<std::string>(ch);
        if (EncodeGbk(strChar, strOut)) continue;
        char szCode[16];
        std::snprintf(szCode, sizeof szCode, "U+%04X",
                      static_cast<unsigned>(PyUnicode_ReadChar(ch.ptr(), 0)));
        std::string strText = py::cast<std::string>(py::repr(str));
        throw py::value_error(std::string(pszWhat) + " " + strText +
                              " has a character with no GBK form: " + szCode + " '" + strChar + "'");
    }
    throw py::value_error(std::string(pszWhat) + " cannot be written in GBK");
}

}  // namespace

std::string ToUtf8(std::string_view strGbk)
{
    if (IsAscii(strGbk)) return std::string(strGbk);
    std::string strOut;
    while (!strGbk.empty()) {
        size_t nDone = Convert(GbkToUtf8(), strGbk, strOut);
        if (nDone == strGbk.size()) break;
        strOut += kReplacement;
        strGbk.remove_prefix(nDone + 1);
    }
    return strOut;
}

py::str ToStr(std::string_view strGbk)
{
    if (IsAscii(strGbk)) return py::str(strGbk.data(), strGbk.size());
    std::string strUtf8 = ToUtf8(strGbk);
    return py::str(strUtf8.data(), strUtf8.size());
}

CString ToGbk(py::handle text, const char* pszWhat)
{
    if (!PyUnicode_Check(text.ptr())) {
        throw py::type_error(std::string(pszWhat) + " must be str, not " +
                             py::cast<std::string>(py::type::handle_of(text).attr("__name__")));
    }
    Py_ssize_t nSize = 0;
    const char* psz = PyUnicode_AsUTF8AndSize(text.ptr(), &nSize);
    if (psz == nullptr) throw py::error_already_set();  // lone surrogates
    std::string_view strUtf8(psz, static_cast<size_t>(nSize));
    if (IsAscii(strUtf8)) return CString(std::string(strUtf8));
    std::string strGbk;
    if (!EncodeGbk(strUtf8, strGbk)) RefuseText(text, pszWhat);
    return CString(strGbk);
}

CString ToPath(py::handle text, const char* pszWhat)
{
    if (!PyUnicode_Check(text.ptr())) return ToGbk(text, pszWhat);  // its TypeError
    // On the str, before it becomes GBK, whose trail bytes may be 0x5C.
    py::object path = py::reinterpret_borrow<py::str>(text).attr("replace")("/", "\\").attr("strip")("\\");
    return ToGbk(path, pszWhat);
}

CStrCache::~CStrCache()
{
    for (auto& entry : m_map) Py_DECREF(entry.second);
}

PyObject* CStrCache::New(std::string_view strGbk)
{
    if (strGbk.size() > kLongest) return ToStr(strGbk).release().ptr();
    m_strKey.assign(strGbk);
    auto it = m_map.find(m_strKey);
    if (it != m_map.end()) {
        Py_INCREF(it->second);
        return it->second;
    }
    PyObject* pStr = ToStr(strGbk).release().ptr();
    if (m_map.size() < kMostTexts) {
        Py_INCREF(pStr);
        m_map.emplace(m_strKey, pStr);
    }
    return pStr;
}

}  // namespace kqpy
