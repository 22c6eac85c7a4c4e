// A project file as the library reads it: by name, from a regular file. What
// cannot be read that way, standard input ("-") and a pipe such as the
// shell's <(git show HEAD:p.xml), is first copied to a temporary file, which
// goes with the holder (and at a signal, project/EndSignals.h).
#pragma once

#include <string>

namespace kaqvtool {

// Whether strFile (UTF-8, as typed) is there but no file to read or replace by
// name: a pipe, a character device or a socket.
bool IsStreamFile(const std::string& strFile);

class CReadableFile {
public:
    // strFile as typed (UTF-8); bStdin: "-" stands for standard input. A
    // file that is missing, a folder or unreadable is left for the open to
    // report. Throws CToolError(ExitCannotOpen) when the copy cannot be made.
    CReadableFile(const std::string& strFile, bool bStdin);
    ~CReadableFile();
    CReadableFile(const CReadableFile&) = delete;
    CReadableFile& operator=(const CReadableFile&) = delete;

    // The name to hand to the library (the system's form).
    const std::string& Native() const { return m_strNative; }
    // True when Native() is a copy: the library's messages name it, not the file.
    bool IsCopy() const { return m_bCopy; }

private:
    void CopyFrom(std::istream& in, const std::string& strWhat);
    void Remove();

    std::string m_strNative;
    bool m_bCopy = false;
    int m_nSignalSlot = -1;
};

}  // namespace kaqvtool
