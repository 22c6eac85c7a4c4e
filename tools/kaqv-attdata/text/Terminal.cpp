/*
 * Builds colour swatches and column-aligned tables for terminal output. Widths come from
 * DisplayWidth, not byte counts, so multi-byte UTF-8 cells still line up. WriteTable needs all
 * rows up front: one pass finds the widths, a second prints.
 */
#include "text/Terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "text/AciPalette.h"
#include "text/Console.h"
#include "text/Encoding.h"

namespace kaqvtool {

bool StdoutWantsColour() { return StdoutIsTerminal() && std::getenv("NO_COLOR") == nullptr; }

std::string ColourSwatch(int nColor, bool bColour)
{
    CRgb rgb;
    if (!bColour || !AciColour(nColor, rgb)) return {};
    char buf[48];
    std::snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%dm", rgb.m_r, rgb.m_g, rgb.m_b);
    return std::string(buf) + "██\x1b[0m";  // two full blocks
}

std::string PadRight(const std::string& strText, int nWidth)
{
    // Text already wider than nWidth comes back whole, never cut.
    int nPad = nWidth - DisplayWidth(strText);
    return nPad > 0 ? strText + std::string(static_cast<size_t>(nPad), ' ') : strText;
}

}  // namespace kaqvtool

namespace kaqvtool {

void WriteTable(const std::vector<std::vector<std::string>>& arrRows, const std::string& strIndent,
                std::ostream& out)
{
    std::vector<int> arrWidth;
    for (const auto& row : arrRows) {
        // Rows may differ in length; a longer one adds columns starting at width 0.
        if (arrWidth.size() < row.size()) arrWidth.resize(row.size(), 0);
        for (size_t i = 0; i < row.size(); ++i) arrWidth[i] = std::max(arrWidth[i], DisplayWidth(row[i]));
    }
    for (size_t r = 0; r < arrRows.size(); ++r) {
        std::string strLine = strIndent;
        for (size_t i = 0; i < arrRows[r].size(); ++i) {
            bool bLastCell = i + 1 == arrRows[r].size();
            // A row's last cell stays unpadded, so padding leaves no trailing spaces.
            strLine += bLastCell ? arrRows[r][i] : PadRight(arrRows[r][i], arrWidth[i]) + "  ";
        }
        out << strLine << '\n';
        if (r != 0) continue;
        std::string strRule = strIndent;
        // Spans every column, even those the heading lacks: widths 3 and 5 give 3 + 2 + 5 = 10
        // columns.
        for (size_t i = 0; i < arrWidth.size(); ++i) {
            for (int n = 0; n < arrWidth[i]; ++n) strRule += "─";
            if (i + 1 < arrWidth.size()) strRule += "  ";
        }
        out << strRule << '\n';
    }
}

}  // namespace kaqvtool
