// Runs the built kaqv-attdata as a separate process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kaqvtest {

struct CToolRun {
    int m_nExit = -1;      // exit status; 128 + signal when killed
    std::string m_strOut;  // standard output (on a terminal: everything shown)
    std::string m_strErr;  // standard error (empty on a terminal)
};

// Every run's output is capped (an endless output fails the run instead of filling the disk).
constexpr size_t kOutputLimit = 256u << 20;

// Environment changes for the child: "NAME=VALUE" sets, "NAME" removes.
// NO_COLOR is always removed first.
using CEnvChanges = std::vector<std::string>;

// The tool with arrArgs, output and error to pipes-as-files.
CToolRun RunTool(const std::vector<std::string>& arrArgs, const CEnvChanges& arrEnv = {});
// As RunTool, with the child's stack cut to nStackBytes, so that a walk that
// takes stack per tree level fails on a deep file. Windows keeps the stack
// the executable asks for.
CToolRun RunToolWithStack(const std::vector<std::string>& arrArgs, size_t nStackBytes);
// As RunTool, with standard output going to strStdout (e.g. /dev/full).
CToolRun RunToolWithOutput(const std::vector<std::string>& arrArgs, const std::string& strStdout);
// As RunTool, with the child's address space cut to nBytes, so that the library runs out of memory.
CToolRun RunToolWithMemory(const std::vector<std::string>& arrArgs, size_t nBytes);
// As RunTool, with standard input read from the file strStdin.
CToolRun RunToolWithInput(const std::vector<std::string>& arrArgs, const std::string& strStdin);
// POSIX only: as RunTool, with files the child writes cut to nBytes (ulimit -f).
CToolRun RunToolWithFileSizeLimit(const std::vector<std::string>& arrArgs, size_t nBytes);
// POSIX only: as RunTool, with the child allowed no further process (as
// "nobody" when the test runs as root, whom the limit does not bind).
CToolRun RunToolWithoutProcesses(const std::vector<std::string>& arrArgs);
// POSIX only: as RunTool, the child starting with the default action of
// SIGINT, SIGTERM and SIGHUP, or ignoring nIgnored (0: none) of them, and
// reading standard input from strStdin when given.
CToolRun RunToolWithSignals(const std::vector<std::string>& arrArgs, const CEnvChanges& arrEnv, int nIgnored,
                            const std::string& strStdin = "");
// As RunTool, running the copy of the tool at strExe.
CToolRun RunToolAt(const std::string& strExe, const std::vector<std::string>& arrArgs);
// The tool on a pseudo-terminal, so that it sees a terminal on its output.
CToolRun RunToolOnTerminal(const std::vector<std::string>& arrArgs, const CEnvChanges& arrEnv = {});

// examples/project.xml and examples/sysdata.xml of the source tree.
std::string ExampleProject();
std::string ExampleSysdata();

}  // namespace kaqvtest
