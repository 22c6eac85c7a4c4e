// Everything the command line gives one subcommand, as typed (UTF-8).
#pragma once

#include <string>
#include <vector>

namespace kaqvtool {

struct CCommandArgs {
    std::string m_strCommand;  // the subcommand's name
    std::string m_strFile;     // project file (a file-system path, kept as bytes)
    std::string m_strPath;     // component path, "/" or "\\" separated
    std::string m_strPath2;    // second component path (copy's target)
    std::string m_strName;     // new name
    std::string m_strKey;      // attribute key
    std::string m_strValue;    // attribute value
    bool m_bMain = false;      // color: the main colour instead of the detail colour
    std::string m_strQd;       // code: bill-variant code, when m_bQd
    std::string m_strDe;       // code: quota-variant code, when m_bDe
    bool m_bQd = false;
    bool m_bDe = false;
    bool m_bNumbered = false;  // add: numbered name even when the name is free
    bool m_bJson = false;
    bool m_bNulEnded = false;    // find, items -z: each path ended by NUL instead of a line end
    std::string m_strOut;        // -o: save as
    bool m_bInPlace = false;     // --in-place: save to the opened file (also -o naming FILE itself)
    bool m_bNoLock = false;      // --no-lock: edit in place without the lock when it cannot be taken
    double m_dWaitSeconds = 30;  // --wait: how long to wait for another edit's lock
    std::string m_strSysdata;    // definitions file; empty: the installed one
    bool m_bOutGiven = false;    // -o was given (perhaps with an empty name)
    std::string m_strColor;      // color: the index as typed
    bool m_bQuiet = false;       // --quiet: no progress line
    // find
    std::string m_strGlob;               // --name
    std::vector<std::string> m_arrAttr;  // --attr tests as typed
    std::string m_strFindColor;          // --colour; empty when not given
    std::string m_strFindCode;           // --code
    bool m_bFindCode = false;
    bool m_bFolders = false;  // --folders: folders match too
    // export
    std::string m_strFormat = "csv";
    std::string m_strEncoding = "utf-8";
    // diff: the second file; batch: the script ("-" or empty: standard input)
    std::string m_strFile2;
    bool m_bHtml = false;  // diff --html: a page, written to -o
    std::string m_strScript;
    std::string m_strScriptText;    // batch: the script, read before the lock is taken
    bool m_bNothingToSave = false;  // batch: the script holds no change line
    // merge: THEIRS (m_strFile is OURS, m_strFile2 BASE)
    std::string m_strFile3;
    // import: the table, and its options
    std::string m_strTable;
    bool m_bExact = false;   // set values that differ only in how a number is spelled
    bool m_bDryRun = false;  // list what would be set, save nothing
};

}  // namespace kaqvtool
