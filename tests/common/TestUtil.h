// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kaqvtest {

// GBK bytes of a UTF-8 literal, so tests can be written in readable Chinese.
std::string Gbk(const std::string& strUtf8);
// UTF-8 text of GBK bytes (for messages).
std::string Utf8(const std::string& strGbk);

// A fresh, empty folder for one test; removed with the object.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

std::string ReadFile(const std::string& strPath);
void WriteFile(const std::string& strPath, const std::string& strBytes);
// Path of a file in the source tree (examples/..., tests/data/...).
std::string SourcePath(const std::string& strRelative);
// Bytes as text for a failure message: printable ASCII as it is, every other
// byte as \xHH.
std::string Escaped(std::string_view strBytes);
// A case name for a parameterised test: every byte but an ASCII letter or digit becomes '_'.
std::string TestName(const std::string& strText);

}  // namespace kaqvtest
