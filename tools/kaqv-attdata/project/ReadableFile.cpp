/*
 * Gives the library a file it can open by name. The constructor passes an ordinary name through
 * unchanged, but drains standard input or a stream into a temporary file and points m_strNative at
 * that instead. The copy belongs to the holder: Remove deletes it on destruction or after a failed
 * copy, and a slot in the signal handler's list covers an end by signal.
 */
#include "project/ReadableFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "cli/ToolError.h"
#include "project/EndSignals.h"
#include "text/Console.h"

namespace kaqvtool {
namespace {

// A pipe, a character device or a socket: there, but no file to read by name.
bool IsStream(const std::string& strNative)
{
#if defined(_WIN32)
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(strNative, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
#else
    struct stat st {};
    // stat follows links, so a link to a pipe counts as the pipe; a name that cannot be examined
    // is not a stream.
    return stat(strNative.c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
#endif
}

}  // namespace

bool IsStreamFile(const std::string& strFile) { return IsStream(NativePath(strFile)); }

CReadableFile::CReadableFile(const std::string& strFile, bool bStdin)
{
    if (bStdin && strFile == "-") {
#if defined(_WIN32)
        // Text mode would translate line ends and take Ctrl-Z for the end, so the copy would
        // differ from the input.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        CopyFrom(std::cin, "standard input");
        return;
    }
    m_strNative = NativePath(strFile);
    if (!IsStream(m_strNative)) return;
    std::ifstream in(m_strNative, std::ios::binary);
    if (!in) return;  // the open says why
    CopyFrom(in, strFile);
}

CReadableFile::~CReadableFile() { Remove(); }

void CReadableFile::CopyFrom(std::istream& in, const std::string& strWhat)
{
    const std::string strFail = "cannot keep " + strWhat + " in a temporary file";
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        throw CToolError(
            ExitCannotOpen,
            strFail + " (the folder for them, from TMPDIR or the system's default: " + ec.message() + ")");
    }
#if defined(_WIN32)
    // The process id keeps the names of concurrent runs apart, the counter those of several copies
    // within one run.
    static int s_nCopies = 0;
    const std::filesystem::path path = folder / ("kaqv-attdata-copy-" + std::to_string(_getpid()) + "-" +
                                                 std::to_string(++s_nCopies) + ".xml");
    m_strNative = path.string();
    m_bCopy = true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
#else
    std::string strTemplate = (folder / "kaqv-attdata-copy-XXXXXX").string();
    int fd = mkstemp(strTemplate.data());
    if (fd < 0)
        throw CToolError(ExitCannotOpen, strFail + " in " + folder.string() + ": " + std::strerror(errno));
    // Registered before any data is written, so a signal during a long copy can remove the partial
    // file. With no slot free this is -1 and the copy goes on without that cover.
    m_nSignalSlot = RemoveAtEndSignal(strTemplate);
    // mkstemp serves to create the file under a unique name; the data goes through a stream opened
    // on that name.
    close(fd);
    m_strNative = strTemplate;
    m_bCopy = true;
    std::ofstream out(m_strNative, std::ios::binary | std::ios::trunc);
#endif
    // An empty input copies nothing, which is no failure of the copy.
    if (in.peek() != std::istream::traits_type::eof()) out << in.rdbuf();
    // Brings out a write error still hidden in the buffer, such as a full disk, before the state
    // is tested.
    out.flush();
    if (!out || in.bad()) {
        // Saved first, because the calls in Remove may change errno.
        const int nErr = errno;
        // The destructor does not run when the constructor throws, so the partial copy has to be
        // deleted here.
        Remove();
        throw CToolError(ExitCannotOpen, strFail + ": " + std::strerror(nErr != 0 ? nErr : EIO));
    }
}

void CReadableFile::Remove()
{
    // Keeps a file the user named from being deleted, and makes a second call do nothing.
    if (!m_bCopy) return;
    ForgetAtEndSignal(m_nSignalSlot);
    m_nSignalSlot = -1;
    std::error_code ec;
    std::filesystem::remove(m_strNative, ec);
    m_bCopy = false;
}

}  // namespace kaqvtool
