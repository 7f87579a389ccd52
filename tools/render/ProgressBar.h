#pragma once

#include <cstdint>
#include <string>

// Progress of a render on stderr: a bar redrawn in place on a terminal, a plain line
// every quarter otherwise (logs, pipes), nothing when quiet.
class ProgressBar
{
public:
    ProgressBar (std::string label, int64_t total, bool quiet);

    void update (int64_t done);
    void finish();

private:
    std::string label;
    int64_t total;
    bool enabled, terminal;
    int lastShown = -1;
    bool finished = false;
};
