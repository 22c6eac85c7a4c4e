// The library's first reader of the node format, kept for the tests and the
// fuzzer as the reference that the file reader must agree with: it parses the
// whole file into a pugixml document, checks it, then walks the document into
// the tree.
#pragma once

#include <string>

class CXMLComposite;

namespace kaqvref {

// Opens strBytes, as if the file strPath held them, into rTop (the tree
// changes only on success); strError as CTopXML::GetLastError would have it.
bool ReferenceLoad(CXMLComposite& rTop, std::string strBytes, const std::string& strPath,
                   std::string& strError);

}  // namespace kaqvref

#include <cstddef>

namespace kaqvref {

// Opens the bytes with the library's reader (reading nWindow bytes at a time)
// and with the reference, each into a fresh top node of the class the root
// element names. Empty when both agree: both refuse with the same description,
// or both open and the two trees save to the same bytes (strScratch + ".a" and
// ".b" are used for the saves). Otherwise says what differs.
std::string Difference(const char* pBytes, std::size_t nBytes, std::size_t nWindow,
                       const std::string& strScratch);

}  // namespace kaqvref
