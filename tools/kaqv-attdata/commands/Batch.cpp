/*
 * Runs a script of change commands against a project that is already open, one command a line.
 * ReadBatchScript has to come first: it stores the text in the args and notes whether there is
 * anything to change, and RunBatchLines reads nothing but that stored text. Each line is split
 * into words, parsed by a CLI11 app of its own and run through the command table. The first line
 * that fails ends the run with an exception that carries its line number, so the lines after it
 * are not tried.
 */
#include "commands/Batch.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/ToolError.h"
#include "text/Encoding.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

std::string ReadScript(const std::string& strScript)
{
    // An empty input sets the stream's failbit, as no character was inserted, but str() still
    // gives the empty text wanted.
    std::ostringstream text;
    if (strScript.empty() || strScript == "-") {
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream in(FromUtf8ToTerminal(strScript), std::ios::binary);
    if (!in) throw CToolError(ExitCannotOpen, "cannot read the script " + strScript);
    text << in.rdbuf();
    return text.str();
}

// The words of a line that runs, or none for an empty line or a comment.
std::vector<std::string> CommandWords(const std::string& strLine)
{
    if (strLine.find('\0') != std::string::npos)
        throw CToolError(ExitUsage, "the line holds a NUL byte, which no name or value can hold");
    std::vector<std::string> arrWords = SplitLine(strLine);
    // Only the first word makes a comment; in "rename a #2" the last word is a plain name. An
    // empty first word, typed as "", is no problem here: index 0 of an empty string reads as NUL.
    if (!arrWords.empty() && arrWords.front()[0] == '#') arrWords.clear();
    return arrWords;
}

// One line's command on the open tree.
int RunLine(const std::vector<std::string>& arrWords, const CCommandArgs& batchArgs, std::ostream& out)
{
    // Fresh args and a fresh app for each line, so no option or name carries over from the line
    // before.
    CCommandArgs args;
    args.m_strFile = batchArgs.m_strFile;
    CLI::App app{"batch line"};
    app.require_subcommand(1);
    DefineBatchLine(app, args);
    // Looked up before the parse, so that a command such as tree, which exists but may not run in
    // a script, gets the list of change commands.
    const CCommandInfo* pInfo = FindCommand(arrWords.front());
    if (pInfo == nullptr || !pInfo->m_bBatchLine) {
        std::vector<std::string> arrChanges;
        for (const CCommandInfo& info : CommandList()) {
            if (info.m_bBatchLine) arrChanges.push_back(info.m_pszName);
        }
        std::string strNear = Nearest(arrWords.front(), arrChanges);
        std::string strList;
        for (const std::string& str : arrChanges) strList += (strList.empty() ? "" : ", ") + str;
        throw CToolError(ExitUsage, "\"" + Shorten(ShowText(arrWords.front()), 40) +
                                        "\" is no change command (" + strList + ")" +
                                        (strNear.empty() ? "" : "; did you mean " + strNear + "?"));
    }
    // get_subcommand throws for an unknown name, so this relies on the check above and on
    // DefineChanges defining each command marked as a batch line. Index 1 skips the command's
    // name.
    RefuseOptionAsValue({app.get_subcommand(arrWords.front())}, arrWords, 1);
    // CLI11's parse of a vector takes words from the back, so the first word has to be last.
    std::vector<std::string> arrReversed(arrWords.rbegin(), arrWords.rend());
    try {
        app.parse(arrReversed);
    } catch (const CLI::ParseError& e) {
        throw CToolError(ExitUsage, e.what());
    }
    for (CLI::App* pSub : app.get_subcommands()) {
        std::string strExtra = ExtrasMessage(*pSub);
        if (!strExtra.empty()) throw CToolError(ExitUsage, strExtra);
    }
    return pInfo->m_pfnRun(args, out);
}

}  // namespace

// Quotes may begin inside a word and are dropped: a"b c"d is the one word ab cd. Inside one kind
// of quote the other is plain text. A backslash escapes nothing, so it can separate names in a
// component path. The carriage return of a CRLF line end counts as a space.
std::vector<std::string> SplitLine(const std::string& strLine)
{
    std::vector<std::string> arrWords;
    std::string strWord;
    bool bInWord = false;
    char chQuote = 0;
    for (char ch : strLine) {
        if (chQuote != 0) {
            if (ch == chQuote) {
                chQuote = 0;
            } else {
                strWord += ch;
            }
            continue;
        }
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (bInWord) arrWords.push_back(strWord);
            strWord.clear();
            bInWord = false;
            continue;
        }
        // Set before the quote is looked at, so "" yields an empty word instead of none.
        bInWord = true;
        if (ch == '"' || ch == '\'') {
            chQuote = ch;
        } else {
            strWord += ch;
        }
    }
    if (chQuote != 0) throw CToolError(ExitUsage, std::string("a quote ") + chQuote + " is not closed");
    if (bInWord) arrWords.push_back(strWord);
    return arrWords;
}

void ReadBatchScript(CCommandArgs& args)
{
    std::string strText = ReadScript(args.m_strScript);
    // A byte-order mark is how some editors begin a UTF-8 file.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first word and hide a leading #.
    if (strText.rfind(kBom, 0) == 0) strText.erase(0, kBom.size());
    args.m_strScriptText = std::move(strText);
    // Stays true for an empty script or one of blank lines and comments; the loop stops at the
    // first line that is neither.
    args.m_bNothingToSave = true;
    std::istringstream script(args.m_strScriptText);
    std::string strLine;
    while (args.m_bNothingToSave && std::getline(script, strLine)) {
        // A line that does not split is a change line that fails when it runs.
        args.m_bNothingToSave = strLine.find_first_not_of(" \t\r") == std::string::npos ||
                                strLine[strLine.find_first_not_of(" \t\r")] == '#';
    }
}

int RunBatchLines(const CCommandArgs& args, std::ostream& out)
{
    std::istringstream script(args.m_strScriptText);
    std::string strShownScript =
        args.m_strScript.empty() || args.m_strScript == "-" ? "standard input" : args.m_strScript;
    std::string strLine;
    int nLine = 0;
    int nDone = 0;
    while (std::getline(script, strLine)) {
        // Counts blank and comment lines too, so the number in an error is the one an editor
        // shows.
        ++nLine;
        try {
            std::vector<std::string> arrWords = CommandWords(strLine);
            if (arrWords.empty()) continue;
            RunLine(arrWords, args, out);
            ++nDone;
        } catch (const CToolError& e) {
            std::string strWhy = e.what();
            const std::string strSaid = "nothing was written";
            // Some errors may already end with these words; the test on the ending keeps them from
            // appearing twice.
            bool bSaysSo = strWhy.size() >= strSaid.size() &&
                           strWhy.compare(strWhy.size() - strSaid.size(), strSaid.size(), strSaid) == 0;
            throw CToolError(e.Exit(), strShownScript + " line " + std::to_string(nLine) + ": " + strWhy +
                                           (bSaysSo ? "" : "; nothing was written"));
        }
    }
    out << nDone << (nDone == 1 ? " change\n" : " changes\n");
    return ExitOk;
}

}  // namespace kaqvtool
