// The tool's use of the library's file side: definitions, open, save, and
// the library's message box turned into the tool's error line.
#pragma once

#include <string>
#include <vector>

#include "cli/CommandArgs.h"

namespace kaqvtool {

// Where the tool looks for the definitions when --sysdata is not given, in
// order: share/kaqv-attdata/sysdata.xml of the installation, sysdata.xml
// beside the executable, and, for the executable in its build folder, the
// source tree's examples/sysdata.xml.
std::vector<std::string> SysdataCandidates();
// The first of them that exists; empty when none does.
std::string DefaultSysdataPath();

// Loads the definitions (args.m_strSysdata or the default); throws
// CToolError(ExitCannotOpen) with the library's description on failure.
void LoadDefinitions(const CCommandArgs& args);

// Opens args.m_strFile into the manager's tree; throws
// CToolError(ExitCannotOpen) with the document's description (line and column
// for a damaged file).
void OpenProject(const CCommandArgs& args);

// Throws CToolError(ExitRefused) unless -o or --in-place says where a change goes.
void RequireSaveTarget(const CCommandArgs& args);

// Takes the edit lock on strFile (UTF-8, as typed) with the wait and
// --no-lock that args were given (LockForEdit).
void LockForEditing(const CCommandArgs& args, const std::string& strFile);
// The same lock on the file a command is about to write: FILE for an edit in
// place, else OUT, so that an edit in place of OUT by another tool ends before
// this save replaces it and cannot overwrite it afterwards. An OUT that does
// not exist yet has nothing to lock. A target that is a pipe (or another
// file that is no regular one) is refused (CToolError(ExitRefused)): nothing
// can be saved into it, and an edit in place would go into the pipe's copy.
void LockSaveTarget(const CCommandArgs& args);

// Whether the two file names (UTF-8, as typed) name one existing file, by
// device and inode, through links.
bool NamesSameFile(const std::string& strA, const std::string& strB);

// Writes the tree through the library (-o: save as, --in-place: save) and
// answers the file written; throws CToolError(ExitCannotSave) with the
// library's message on failure.
std::string SaveProject(const CCommandArgs& args);

}  // namespace kaqvtool
