// wobblor-memory [--instances N] [--max-mb M] [path-to-.so]
// Loads the VST 2 plug-in like a DAW does for many tracks and prints how much resident
// memory each further instance adds once it has processed audio: the process's growth
// from one instance to 1 + N instances, divided by N. Fails above --max-mb.

#include "VstHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef WOBBLOR_VST2_PATH
#define WOBBLOR_VST2_PATH ""
#endif

namespace
{
// Resident set size of this process, in bytes.
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
}

bool openAndPlay (VstHost& host, const std::string& path)
{
    if (! host.load (path))
    {
        std::fprintf (stderr, "%s\n", host.getError().c_str());
        return false;
    }

    host.setSampleRate (48000.0);
    host.setBlockSize (512);
    host.resume();

    VstHost::Transport transport;
    transport.playing = true;
    host.setTransport (transport);

    std::vector<std::vector<float>> in (2, std::vector<float> (512, 0.25f)), out;
    for (int block = 0; block < 50; ++block)
        host.process (in, out);

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    int instances = 8;
    double maxMb = 0.0;
    std::string path = WOBBLOR_VST2_PATH;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--instances" && i + 1 < argc) instances = std::atoi (argv[++i]);
        else if (arg == "--max-mb" && i + 1 < argc) maxMb = std::atof (argv[++i]);
        else path = arg;
    }

    if (path.empty() || instances < 1)
    {
        std::fprintf (stderr, "usage: wobblor-memory [--instances N] [--max-mb M] path-to-.so\n");
        return 2;
    }

    // The first instance brings the library, its statics and its threads.
    std::vector<std::unique_ptr<VstHost>> hosts;
    hosts.push_back (std::make_unique<VstHost>());
    if (! openAndPlay (*hosts.back(), path))
        return 1;

    const double before = residentBytes();

    for (int i = 0; i < instances; ++i)
    {
        hosts.push_back (std::make_unique<VstHost>());
        if (! openAndPlay (*hosts.back(), path))
            return 1;
    }

    const double perInstanceMb = (residentBytes() - before) / instances / (1024.0 * 1024.0);
    std::printf ("%d instances after 50 blocks each: %.2f MB resident per instance\n", instances, perInstanceMb);

    for (auto& host : hosts)
        host->close();

    if (maxMb > 0.0 && perInstanceMb > maxMb)
    {
        std::fprintf (stderr, "more than %.1f MB per instance\n", maxMb);
        return 1;
    }

    return 0;
}
