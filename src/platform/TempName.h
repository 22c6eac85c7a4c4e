// Names of a save's temporary files, shared by both forms of CAtomicFile
// (private to the platform layer).
//
// A temporary of the file NAME is ".NAME.HHHHHHHHHHHHHHHH.tmp-XXXXXX": NAME cut
// to kMaxBaseInTemp bytes so that the whole stays within the usual 255-byte
// limit, H a hash of the whole NAME so that two names sharing their first
// bytes never share temporaries, X letters and digits drawn for each save.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::detail {

constexpr std::size_t kMaxBaseInTemp = 200;
constexpr std::size_t kRandomLength = 6;

// ".NAME.HASH.tmp-" for the file name strName (no folder).
std::string TempMark(std::string_view strName);
// True when strEntry is strMark followed by exactly the random part.
bool IsTempName(std::string_view strEntry, std::string_view strMark);
// Writes kRandomLength letters and digits to p, mixed from nSeed and a
// counter; allocates nothing.
void FillRandom(char* p, unsigned long long nSeed);

}  // namespace platform::detail
