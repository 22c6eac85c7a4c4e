#include "common/TestUtil.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kaqvtest {
namespace {

std::string Convert(const char* pszTo, const char* pszFrom, const std::string& strIn)
{
    iconv_t cd = iconv_open(pszTo, pszFrom);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    std::string out(strIn.size() * 4 + 16, '\0');
    char* pIn = const_cast<char*>(strIn.data());
    size_t nIn = strIn.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error("text not convertible: " + strIn);
    out.resize(out.size() - nOut);
    return out;
}

}  // namespace

std::string Gbk(const std::string& strUtf8) { return Convert("GBK", "UTF-8", strUtf8); }
std::string Utf8(const std::string& strGbk) { return Convert("UTF-8", "GBK", strGbk); }

CTempDir::CTempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "kaqvtest-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

CTempDir::~CTempDir()
{
    std::error_code ec;
    // Tests may leave read-only files or folders behind; make them removable.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& strPath, const std::string& strBytes)
{
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
}

std::string SourcePath(const std::string& strRelative)
{
    return std::string(KAQV_SOURCE_DIR) + "/" + strRelative;
}

}  // namespace kaqvtest
