// wobblor-smoke [path-to-.so]
// Loads the VST 2 plug-in like a DAW, plays four seconds of a 220 Hz sine at -6 dBFS
// through it with the transport running at 120 bpm, and prints what came out.

#include "VstHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#ifndef WOBBLOR_VST2_PATH
// Empty when no path is built in, so a run without an argument only prints the usage.
#define WOBBLOR_VST2_PATH ""
#endif

namespace
{
    constexpr double kSampleRate = 44100.0;
    constexpr int kBlockSize = 512;
    constexpr int kSeconds = 4;
    constexpr double kFrequency = 220.0;
    // 0.5 is about −6.02 dB; `toDecibels` prints it as −6.0.
    constexpr float kAmplitude = 0.5f; // -6 dBFS

    // Totals build up over every `add` call; `rms` covers all the samples added so far, and `peak`
    // is the largest absolute value.
    struct Level
    {
        double sumOfSquares = 0.0;
        float peak = 0.0f;
        long numSamples = 0;

        void add (const float* samples, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                sumOfSquares += (double) samples[i] * samples[i];
                peak = std::max (peak, std::abs (samples[i]));
            }

            numSamples += count;
        }

        // With no samples this returns 0, which `toDecibels` prints as "-inf".
        double rms() const { return numSamples > 0 ? std::sqrt (sumOfSquares / (double) numSamples) : 0.0; }
    };

    std::string toDecibels (double gain)
    {
        if (gain <= 0.0)
            return "-inf";

        char text[32];
        std::snprintf (text, sizeof (text), "%.1f", 20.0 * std::log10 (gain));
        return text;
    }

    // The id is read as four bytes, most significant first, and any byte outside printable ASCII
    // shows as '?'.
    std::string fourCharacters (int32_t id)
    {
        std::string text;

        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const char c = (char) ((id >> shift) & 0xff);
            text += (c >= 32 && c < 127) ? c : '?';
        }

        return text;
    }

    void printIdentity (VstHost& host, const std::string& path)
    {
        const int version = host.getVendorVersion();

        std::printf ("Plug-in   %s\n", path.c_str());
        std::printf ("Name      %s\n", host.getEffectName().c_str());
        std::printf ("Vendor    %s\n", host.getVendorString().c_str());
        std::printf ("Product   %s\n", host.getProductString().c_str());
        // The low three bytes are shown as dotted parts; the top byte is left out.
        std::printf ("Version   %d (%d.%d.%d)\n", version, (version >> 16) & 0xff, (version >> 8) & 0xff, version & 0xff);
        std::printf ("Unique id '%s'\n", fourCharacters (host.getUniqueId()).c_str());
        std::printf ("Audio     %d in / %d out, latency %d samples\n",
                     host.getNumInputs(), host.getNumOutputs(), host.getInitialDelay());
        std::printf ("Params    %d, programs %d (current: %d \"%s\")\n", host.getNumParameters(),
                     host.getNumPrograms(), host.getProgram(), host.getProgramName().c_str());
        std::printf ("Flags     editor %s, program chunks %s, synth %s, double precision %s\n",
                     host.hasEditor() ? "yes" : "no", host.hasProgramChunks() ? "yes" : "no",
                     host.isSynth() ? "yes" : "no", host.canDoubleReplacing() ? "yes" : "no");
        // `canDo` answers are printed raw; the legend gives 1 for yes and −1 for no.
        std::printf ("MIDI      receive %d, send %d (1 yes, -1 no)\n\n",
                     host.canDo ("receiveVstMidiEvent"), host.canDo ("sendVstMidiEvent"));
    }
}

int main (int argc, char** argv)
{
    // A path on the command line takes precedence over the built-in one.
    const std::string path = argc > 1 ? argv[1] : WOBBLOR_VST2_PATH;

    // "-h" and "--help" only count when given as an argument. Usage errors exit with 2, and load
    // or channel-count failures with 1.
    if (path.empty() || (argc > 1 && (path == "-h" || path == "--help")))
    {
        std::fprintf (stderr, "usage: wobblor-smoke [path-to-Wobblor2.so]\n");
        return 2;
    }

    VstHost host;

    if (! host.load (path))
    {
        std::fprintf (stderr, "wobblor-smoke: %s\n", host.getError().c_str());
        return 1;
    }

    // The buffers below are fixed at two channels, so only a stereo-in, stereo-out effect is run.
    if (host.getNumInputs() != 2 || host.getNumOutputs() != 2)
    {
        std::fprintf (stderr, "wobblor-smoke: expected a stereo effect, got %d in / %d out\n",
                      host.getNumInputs(), host.getNumOutputs());
        return 1;
    }

    printIdentity (host, path);

    // Sample rate, block size and transport are all set before `resume`, so processing starts with
    // them in place.
    host.setSampleRate (kSampleRate);
    host.setBlockSize (kBlockSize);

    VstHost::Transport transport;
    transport.tempo = 120.0;
    transport.playing = true;
    host.setTransport (transport);
    host.resume();

    const int samplesPerSecond = (int) kSampleRate;
    const int totalSamples = kSeconds * samplesPerSecond;

    std::vector<float> in (kBlockSize), outLeft (kBlockSize), outRight (kBlockSize);
    // The same buffer feeds both inputs, so the plug-in gets identical left and right input.
    float* inputs[] = { in.data(), in.data() };
    float* outputs[] = { outLeft.data(), outRight.data() };

    Level inputLevel[2], outputLevel[2];
    // Two entries per second, at index second × 2 + channel.
    std::vector<Level> secondLevel ((size_t) kSeconds * 2);
    long nonFinite = 0;

    for (int start = 0; start < totalSamples;)
    {
        // Blocks never straddle a second, so the table's rows are exact.
        const int second = start / samplesPerSecond;
        // Example: after 86 blocks the start is 44032 and 68 samples are left in second 0, so this
        // block is 68 long and the next one begins at exactly 44100.
        const int numSamples = std::min ({ kBlockSize, totalSamples - start, (second + 1) * samplesPerSecond - start });

        for (int i = 0; i < numSamples; ++i)
            in[(size_t) i] = kAmplitude * (float) std::sin (2.0 * M_PI * kFrequency * (start + i) / kSampleRate);

        host.processReplacing (inputs, outputs, numSamples);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (outputs[channel][i]))
                {
                    ++nonFinite;
                    outputs[channel][i] = 0.0f;
                }

            inputLevel[channel].add (inputs[channel], numSamples);
            outputLevel[channel].add (outputs[channel], numSamples);
            secondLevel[(size_t) (second * 2 + channel)].add (outputs[channel], numSamples);
        }

        start += numSamples;
    }

    host.suspend();

    std::printf ("%d s of %.0f Hz sine at %s dBFS, %.0f Hz, blocks of %d, 120 bpm playing\n\n",
                 kSeconds, kFrequency, toDecibels (kAmplitude).c_str(), kSampleRate, kBlockSize);
    std::printf ("channel   in RMS dBFS   in peak   out RMS dBFS   out peak\n");

    for (int channel = 0; channel < 2; ++channel)
        std::printf ("%-7s   %11s   %7.3f   %12s   %8.3f\n", channel == 0 ? "left" : "right",
                     toDecibels (inputLevel[channel].rms()).c_str(), inputLevel[channel].peak,
                     toDecibels (outputLevel[channel].rms()).c_str(), outputLevel[channel].peak);

    std::printf ("\nsecond   left RMS dBFS   right RMS dBFS\n");

    for (int second = 0; second < kSeconds; ++second)
        std::printf ("%d-%d      %13s   %14s\n", second, second + 1,
                     toDecibels (secondLevel[(size_t) (second * 2)].rms()).c_str(),
                     toDecibels (secondLevel[(size_t) (second * 2 + 1)].rms()).c_str());

    // Both tables are printed before the run is failed on non-finite output.
    if (nonFinite > 0)
    {
        std::fprintf (stderr, "\nwobblor-smoke: %ld output samples were not finite\n", nonFinite);
        return 1;
    }

    return 0;
}
