// Reading a damaged file into the tree as far as it can be read (private to
// Trelis; exported for the tests and the fuzzer). The strict reader
// (CTreeReader.h) stays the way every open goes; this one runs only when asked.
//
// It drives the same tokenizer and creates the nodes through the class
// registry, as an open does. Where the file stops making sense (a fault of the
// XML, an element out of place, a node the shape does not allow there, an
// indentation that disagrees with the nesting) the node at hand is closed with
// what was read of it, and reading resumes at the next node element that fits
// where it would stand: below an open node whose class may hold its class
// (pfnMayHold) and, in a file indented as the writer indents, at the depth its
// indentation gives.
#pragma once

#include <string>

#include "Trelis/SalvageReport.h"

class CXMLComposite;

namespace Trelis {

// Reads strFile (the whole file, as read from the disk) into rTop as far as
// it can, and says in report what it kept and lost. False, rTop untouched,
// only when no root element of rTop's class can be read (strError says why).
bool SalvageTree(CXMLComposite& rTop, std::string strFile, const std::string& strPath,
                 PFN_MAY_HOLD pfnMayHold, CSalvageReport& report, std::string& strError);

}  // namespace Trelis
