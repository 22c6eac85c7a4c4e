// Text between Python and the file: str on one side, GBK bytes on the other.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/CString.h"

namespace kqpy {

namespace py = pybind11;

// The str of GBK bytes, read as the command-line tool reads them: a byte that
// does not convert (or a lead byte cut short) becomes U+FFFD.
py::str ToStr(std::string_view strGbk);
inline py::str ToStr(const CString& strGbk) { return ToStr(strGbk.View()); }
// The same as UTF-8 bytes.
std::string ToUtf8(std::string_view strGbk);

// The GBK bytes of a str; TypeError for anything else, ValueError naming the
// first character that GBK cannot hold. strWhat names the argument.
CString ToGbk(py::handle text, const char* pszWhat);

// The GBK form of a component path: "/" is taken as "\\", and separators at
// either end are dropped.
CString ToPath(py::handle text, const char* pszWhat);

// str objects of texts that repeat (a project repeats folder names, choice
// values, section shapes): each is made once. Used with the GIL held.
class CStrCache {
public:
    CStrCache() = default;
    CStrCache(const CStrCache&) = delete;
    CStrCache& operator=(const CStrCache&) = delete;
    ~CStrCache();
    // A new reference to the str of strGbk.
    PyObject* New(std::string_view strGbk);

private:
    static constexpr size_t kLongest = 64;  // longer texts are rarely repeated
    static constexpr size_t kMostTexts = 1 << 18;
    std::unordered_map<std::string, PyObject*> m_map;
    std::string m_strKey;
};

}  // namespace kqpy
