// A failure that ends the tool: one line for standard error and the exit code.
#pragma once

#include <stdexcept>
#include <string>

#include "cli/ExitCode.h"

namespace kaqvtool {

class CToolError : public std::runtime_error {
public:
    // strMessage is UTF-8 and says what failed and on which file or path.
    CToolError(ExitCode nExit, const std::string& strMessage) : std::runtime_error(strMessage), m_nExit(nExit)
    {
    }

    ExitCode Exit() const { return m_nExit; }

private:
    ExitCode m_nExit;
};

}  // namespace kaqvtool
