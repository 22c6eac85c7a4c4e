// The 256-entry CAD colour index palette (ACI) that folder colours index.
#pragma once

namespace kaqvtool {

struct CRgb {
    unsigned char m_r = 0;
    unsigned char m_g = 0;
    unsigned char m_b = 0;
    friend bool operator==(const CRgb&, const CRgb&) = default;
};

// The colour of palette entry nIndex (1..255; 7 is white, as on a dark
// drawing background). False for 0 (by block) and anything out of range.
bool AciColour(int nIndex, CRgb& rgb);

}  // namespace kaqvtool
