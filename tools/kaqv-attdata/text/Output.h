// Standard output and error as the tool writes them: every write checked, and
// text converted from UTF-8 to the terminal's character set where that differs.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kaqvtool {

// Reads the terminal's character set from the locale (LC_ALL, LC_CTYPE, LANG):
// UTF-8 unless the locale names another one (GBK, GB18030, ...).
void SetUpTerminalCharset();
// "UTF-8" or the character set the locale names.
const std::string& TerminalCharset();
bool TerminalIsUtf8();

// The command-line arguments in UTF-8; throws CToolError(ExitEncoding) naming
// the first argument that is not in the terminal's character set.
std::vector<std::string> ArgumentsAsUtf8(const std::vector<std::string>& arrArgs);
// UTF-8 text in the terminal's character set ("?" for a character it lacks).
std::string ForTerminal(std::string_view strUtf8);
// The reverse, for a file name given on the command line: its bytes as typed.
std::string FromUtf8ToTerminal(std::string_view strUtf8);

// The tool's standard output. bConvert: text for the terminal's character set
// (JSON and exports are written as they are).
std::ostream& Out();
void ConvertOutput(bool bConvert);
// Writes what is buffered; throws CToolError(ExitOutput) when a write failed.
void FlushOutput();
// Throws CToolError(ExitOutput) once a write to out has failed (cheap; walks call it per node).
void CheckOutput(std::ostream& out);

// One line on standard error, converted for the terminal; false when it could not be written.
bool WriteErrorLine(const std::string& strUtf8);

}  // namespace kaqvtool
