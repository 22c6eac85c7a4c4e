/*
 * Computes the 256 colours at compile time and answers lookups from the finished table.
 * MakePalette joins three sources: ten fixed colours, 240 worked out from hue, shade and
 * brightness through FromHsv, and six greys. AciColour copies an entry out only for an index it
 * accepts.
 */
#include "text/AciPalette.h"

#include <array>

namespace kaqvtool {
namespace {

// Entries 10..249: 24 hues in steps of 15 degrees, ten shades each. Even
// shades are fully saturated, odd ones half saturated, at these brightnesses.
constexpr std::array<int, 5> kShadeValue = {255, 165, 127, 76, 38};

// Entries 1..9 and the greys 250..255.
constexpr std::array<CRgb, 10> kFirstTen = {{{0, 0, 0},
                                             {255, 0, 0},
                                             {255, 255, 0},
                                             {0, 255, 0},
                                             {0, 255, 255},
                                             {0, 0, 255},
                                             {255, 0, 255},
                                             {255, 255, 255},
                                             {128, 128, 128},
                                             {192, 192, 192}}};
constexpr std::array<unsigned char, 6> kGreys = {51, 91, 132, 173, 214, 255};

// Hue in degrees, saturation 1 or 1/2, brightness 0..255; components truncated.
constexpr CRgb FromHsv(int nHue, bool bPale, int nValue)
{
    double dMax = nValue;
    double dMin = bPale ? nValue / 2.0 : 0.0;
    // The sector decides which component holds the maximum, which the minimum and which moves
    // between them. Hues here run from 0 to 345, so default is sector 5.
    int nSector = nHue / 60;
    // Hue 30 at full saturation and value 255 gives dRise = 255 * 30 / 60 = 127.5, so the colour
    // is (255, 127, 0).
    double dRise = dMin + (dMax - dMin) * (nHue % 60) / 60.0;
    double dFall = dMax - (dMax - dMin) * (nHue % 60) / 60.0;
    double r = 0, g = 0, b = 0;
    switch (nSector) {
        case 0:
            r = dMax;
            g = dRise;
            b = dMin;
            break;
        case 1:
            r = dFall;
            g = dMax;
            b = dMin;
            break;
        case 2:
            r = dMin;
            g = dMax;
            b = dRise;
            break;
        case 3:
            r = dMin;
            g = dFall;
            b = dMax;
            break;
        case 4:
            r = dRise;
            g = dMin;
            b = dMax;
            break;
        default:
            r = dMax;
            g = dMin;
            b = dFall;
            break;
    }
    return {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b)};
}

constexpr std::array<CRgb, 256> MakePalette()
{
    std::array<CRgb, 256> arr{};
    for (int i = 0; i < 10; ++i) arr[i] = kFirstTen[i];
    for (int i = 10; i < 250; ++i) {
        int nShade = (i - 10) % 10;
        // The division by 10 comes before the multiplication, so ten neighbours share one hue. For
        // i = 43, nShade is 3 and the hue 3 * 15 = 45, half saturated, with brightness
        // kShadeValue[1] = 165.
        arr[i] = FromHsv((i - 10) / 10 * 15, nShade % 2 == 1, kShadeValue[nShade / 2]);
    }
    for (int i = 250; i < 256; ++i) {
        unsigned char c = kGreys[i - 250];
        arr[i] = {c, c, c};
    }
    return arr;
}

constexpr std::array<CRgb, 256> kPalette = MakePalette();

}  // namespace

bool AciColour(int nIndex, CRgb& rgb)
{
    // Entry 0 is filled in the table but refused here; on false, rgb keeps what the caller had in
    // it.
    if (nIndex < 1 || nIndex > 255) return false;
    rgb = kPalette[nIndex];
    return true;
}

}  // namespace kaqvtool
