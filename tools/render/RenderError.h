#pragma once

#include <stdexcept>
#include <string>

// A failure the user can act on: its text is printed as is and the tool exits with its
// code (2 for a wrong command line, 1 for everything else).
class RenderError : public std::runtime_error
{
public:
    enum Code { kFailure = 1, kUsage = 2 };

    explicit RenderError (const std::string& message, Code codeIn = kFailure)
        : std::runtime_error (message), code (codeIn) {}

    Code code;
};
