// What differs between the systems the tool runs on: the terminal, the
// command line's encoding and where the executable lives.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kaqvtool {

// The command-line arguments as UTF-8 (Windows hands them over in its own
// code page; they are taken again from the wide command line there).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes the console show UTF-8 (a no-op where it always does).
void UseUtf8Console();

// A UTF-8 file path in the form the library hands to the system (the ANSI
// code page on Windows, the bytes themselves elsewhere).
std::string NativePath(const std::string& strUtf8);

// True when standard output is a terminal.
bool StdoutIsTerminal();

// The folder of the running executable; empty when the system does not say.
std::filesystem::path ExecutableDir();

}  // namespace kaqvtool
