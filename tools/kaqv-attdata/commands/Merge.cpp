// merge OURS BASE THEIRS: theirs' changes against the common ancestor put
// into ours, node by node and field by field, and saved as one whole project
// (over OURS, or as OUT), as git's merge driver expects it.
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "Trelis/CProgress.h"
#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "merge/ThreeWayMerge.h"
#include "merge/TreeSnapshot.h"
#include "project/EndSignals.h"
#include "project/Session.h"
#include "project/SideTree.h"
#include "text/Console.h"
#include "text/Encoding.h"
#include "text/JsonWriter.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

// Keeps a missing value, "(none)", apart from one that is there but empty, shown as two quotes.
std::string ValueText(const std::optional<std::string>& strGbk)
{
    return strGbk.has_value() ? (strGbk->empty() ? "\"\"" : ShowText(ToUtf8(*strGbk))) : "(none)";
}

std::string PlaceText(const CConflict& c)
{
    return c.m_bHeader ? std::string("header") : ShowPath(c.m_strPath, false);
}

// One line for each conflict, then a summary. An empty strSaved means that no file was written.
void WriteText(const CMergeResult& result, const std::string& strSaved, std::ostream& out)
{
    for (const CConflict& c : result.m_arrConflicts) {
        out << "conflict " << PlaceText(c) << ": " << ShowText(ToUtf8(c.m_strField)) << ": base "
            << ValueText(c.m_strBase) << ", ours " << ValueText(c.m_strOurs) << ", theirs "
            << ValueText(c.m_strTheirs) << (c.m_strNote.empty() ? "" : " (" + c.m_strNote + ")") << '\n';
    }
    out << "merged: " << result.m_nTaken << (result.m_nTaken == 1 ? " change" : " changes") << " taken, "
        << result.m_arrConflicts.size() << (result.m_arrConflicts.size() == 1 ? " conflict" : " conflicts");
    out << (strSaved.empty() ? "; nothing to write" : "; saved " + ShowText(strSaved)) << '\n';
}

// A missing value becomes null and an empty one "", the same distinction ValueText makes.
void JsonValue(CJsonWriter& json, const std::optional<std::string>& strGbk)
{
    if (strGbk.has_value())
        json.String(ToUtf8(*strGbk));
    else
        json.Null();
}

void WriteJson(const CMergeResult& result, const std::string& strSaved, std::ostream& out)
{
    CJsonWriter json(out);
    json.BeginObject().Key("conflicts").BeginArray();
    for (const CConflict& c : result.m_arrConflicts) {
        json.BeginObject().Key("path");
        // A header conflict belongs to no node, so its path is null rather than an empty string.
        if (c.m_bHeader)
            json.Null();
        else
            json.String(ToUtf8(c.m_strPath.View()));
        json.Key("field").String(ToUtf8(c.m_strField));
        json.Key("base");
        JsonValue(json, c.m_strBase);
        json.Key("ours");
        JsonValue(json, c.m_strOurs);
        json.Key("theirs");
        JsonValue(json, c.m_strTheirs);
        if (!c.m_strNote.empty()) json.Key("note").String(c.m_strNote);
        json.EndObject();
    }
    json.EndArray();
    // "clean" tells about conflicts alone; changes may have been taken either way.
    json.Key("clean").Bool(result.m_arrConflicts.empty()).Key("taken").Int(result.m_nTaken);
    json.Key("saved");
    if (strSaved.empty())
        json.Null();
    else
        json.String(strSaved);
    json.EndObject();
}

// The common ancestor's snapshot, or the failure to read it, as bytes.
std::string ReadBase(const std::string& strFile)
{
    // An exception cannot cross from one process to the other, so the outcome is packed into bytes
    // that ParseBase unpacks. 'S' is followed by the snapshot; 'E' by one byte with the exit code
    // and then the message.
    try {
        CSideTree tree(strFile);
        return 'S' + WriteSnapshot(ReadSnapshot(tree.DataNode(), true));
    } catch (const CToolError& e) {
        return 'E' + std::string(1, static_cast<char>(e.Exit())) + e.what();
    } catch (const std::bad_alloc&) {
        return 'E' + std::string(1, static_cast<char>(ExitNoMemory)) + "out of memory";
    }
}

// Turns the bytes back into a snapshot, or throws the reader's error here with its own exit code.
CTreeSnapshot ParseBase(std::string_view strBytes)
{
    // Two bytes are needed before the exit code at index 1 can be read; the message after it may
    // be empty.
    if (strBytes.size() >= 2 && strBytes[0] == 'E')
        throw CToolError(static_cast<ExitCode>(strBytes[1]), std::string(strBytes.substr(2)));
    // Nothing at all arrives when the reader died before its first write.
    if (strBytes.empty() || strBytes[0] != 'S')
        throw CToolError(ExitInternal, "the common ancestor's reader ended early");
    return ParseSnapshot(strBytes.substr(1));
}

// The common ancestor is read by a second process while this one reads the
// two sides (where the system can start one; before them elsewhere).
class CBaseReader {
public:
    // Returns in the calling process alone: the child does its work inside the constructor and
    // leaves through _exit.
    explicit CBaseReader(const std::string& strFile)
    {
#if !defined(_WIN32)
        int arrFds[2];
        if (pipe(arrFds) != 0)
            throw CToolError(ExitInternal, std::string("cannot start a reader: ") + std::strerror(errno));
        // Text still buffered in stdio would otherwise be copied into the child along with the
        // rest of the memory.
        std::fflush(nullptr);
        m_pid = fork();
        if (m_pid < 0)
            throw CToolError(ExitInternal, std::string("cannot start a reader: ") + std::strerror(errno));
        if (m_pid == 0) {
            // The child inherits the progress hook and drops it, so its reading does not report
            // through the parent's.
            CProgress::SetHook(nullptr, nullptr);
            EndSignalsQuietly();
            // The child just writes. If it kept a read end open, its writes could block for good
            // after the parent had closed its own.
            close(arrFds[0]);
            std::string strBytes = ReadBase(strFile);
            // A write to a pipe may take part of the data or be interrupted by a signal, so it
            // goes on from nAt until all is sent.
            for (size_t nAt = 0; nAt < strBytes.size();) {
                ssize_t n = write(arrFds[1], strBytes.data() + nAt, strBytes.size() - nAt);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) _exit(ExitInternal);
                nAt += static_cast<size_t>(n);
            }
            // _exit skips the destructors and exit handlers copied from the parent, which are the
            // parent's to run.
            _exit(ExitOk);
        }
        // Without this the parent would hold a write end itself, and the read loop in Take would
        // never see the end of the data.
        close(arrFds[1]);
        m_fd = arrFds[0];
#else
        m_strBytes = ReadBase(strFile);
#endif
    }
    // Cleans up the child also when reading one of the two sides throws before Take is reached.
    ~CBaseReader() { Finish(); }
    CBaseReader(const CBaseReader&) = delete;
    CBaseReader& operator=(const CBaseReader&) = delete;

    // Meant to be called once, as it closes the pipe. Reads to the end before waiting for the
    // child: the other way round, a child blocked on a full pipe and a waiting parent would hold
    // each other up.
    CTreeSnapshot Take()
    {
#if !defined(_WIN32)
        char buf[1 << 16];
        while (true) {
            ssize_t n = read(m_fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            m_strBytes.append(buf, static_cast<size_t>(n));
        }
        Finish();
#endif
        return ParseBase(m_strBytes);
    }

private:
    void Finish()
    {
#if !defined(_WIN32)
        // Closed before the wait, so that a child still writing fails and ends instead of
        // blocking. Resetting both members makes a second call, from the destructor after Take, do
        // nothing.
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
        int nStatus = 0;
        // Retried when a signal interrupts the wait. The exit status is not used; ParseBase judges
        // by the bytes received.
        while (m_pid > 0 && waitpid(m_pid, &nStatus, 0) < 0 && errno == EINTR) {}
        m_pid = -1;
#endif
    }

#if !defined(_WIN32)
    pid_t m_pid = -1;
    int m_fd = -1;
#endif
    std::string m_strBytes;
};

}  // namespace

int RunMerge(const CCommandArgs& args, std::ostream& out)
{
    CCommandArgs save = args;
    // Without an output name the result goes over OURS. The copy carries this to both the lock and
    // the save.
    save.m_bInPlace = args.m_strOut.empty();
    // The file written is locked from before OURS is read, as --in-place does.
    LockSaveTarget(save);
    // Started before the two sides are read, so that where fork is available the three reads
    // overlap.
    CBaseReader baseReader(args.m_strFile2);
    // Theirs gets a tree of its own, because OURS is opened as the project that SaveProject
    // writes.
    CSideTree theirsTree(args.m_strFile3);
    CTreeSnapshot theirs = ReadSnapshot(theirsTree.DataNode(), false);
    OpenProject(args);
    CTreeSnapshot ours = ReadSnapshot(DataNode(), false);
    // Waits for the reader. A failure to read the common ancestor is thrown here, before anything
    // is merged or saved.
    CTreeSnapshot base = baseReader.Take();
    // Both sides are matched to the same base before the merge compares the three.
    MatchToBase(base, ours);
    MatchToBase(base, theirs);
    CMergeResult result = MergeInto(base, ours, theirs);
    // Ours is the result already when nothing of theirs came in.
    std::string strSaved;
    // With an output name the file is written even if no change was taken, so that the caller
    // finds it there.
    if (result.m_nTaken > 0 || !args.m_strOut.empty()) strSaved = SaveProject(save);
    if (args.m_bJson)
        WriteJson(result, strSaved, out);
    else
        WriteText(result, strSaved, out);
    // Conflicts do not prevent the save. They show in the exit code, which is how git learns from
    // a merge driver that a file still needs attention.
    return result.m_arrConflicts.empty() ? ExitOk : ExitDiffer;
}

}  // namespace kaqvtool
