/*
 * Turns a done count into a whole percent of total and prints it to stderr only when the shown
 * figure changes. On a terminal it redraws a 40-character bar in place with a carriage return;
 * otherwise it prints one line per quarter (0, 25, 50, 75, 100). finish brings the display to 100%
 * once, ends the bar's line and stops later updates.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

ProgressBar::ProgressBar (std::string labelIn, int64_t totalIn, bool quiet)
    : label (std::move (labelIn)), total (totalIn > 0 ? totalIn : 1),
      enabled (! quiet), terminal (isatty (STDERR_FILENO) != 0)
{
}

void ProgressBar::update (int64_t done)
{
    if (! enabled || finished)
        return;

    const int percent = (int) (done * 100 / total);

    if (terminal)
    {
        if (percent == lastShown)
            return;

        constexpr int width = 40;
        const int filled = percent * width / 100;
        std::string bar ((size_t) filled, '#');
        bar.append ((size_t) (width - filled), '-');
        std::fprintf (stderr, "\r%s [%s] %3d%%", label.c_str(), bar.c_str(), percent);
        std::fflush (stderr);
    }
    else
    {
        const int quarter = percent / 25 * 25;

        if (quarter == lastShown)
            return;

        std::fprintf (stderr, "%s: %d%%\n", label.c_str(), quarter);
        std::fflush (stderr);
        lastShown = quarter;
        return;
    }

    lastShown = percent;
}

void ProgressBar::finish()
{
    if (! enabled || finished)
        return;

    update (total);
    finished = true;

    if (terminal)
        std::fputc ('\n', stderr);
}
