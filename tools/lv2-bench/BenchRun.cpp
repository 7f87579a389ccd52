/*
 * Builds the shared test signal, feeds it to the plug-in instance a block at a time, and times the
 * runs, so that LV2 and LADSPA results can be compared. Each audio input gets one buffer from
 * makeTestSignal, made once. Each block then reads from it through testSignalBlock, with no
 * copying. timeRuns drives a BlockRunner, first through a one-second warm-up and then through
 * settings.repeat timed runs. It prints each run's speed and ends with the output peak, which
 * shows a plug-in that produced nothing.
 */
#include "BenchRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kTestLevel = 0.5f;   // -6 dBFS, so gain stages have headroom
}   // namespace

// Two sines a fifth apart, one per input alternately. Whole cycles per second, so the
// signal repeats exactly every sampleRate samples.
std::vector<float> makeTestSignal (int channel, const Settings& settings)
{
    const double frequency = channel % 2 == 0 ? 220.0 : 330.0;
    // The extra blockSize samples let a block start at any offset below sampleRate and stay in
    // range: at 48000 Hz with 512-sample blocks, a block at offset 47900 reads up to index 48411
    // of 48512.
    std::vector<float> signal ((size_t) (settings.sampleRate + settings.blockSize));

    // Taking i modulo sampleRate makes the tail past one second repeat the first samples exactly,
    // so a block that runs across the wrap point in testSignalBlock has no seam.
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = kTestLevel
                    * (float) std::sin (2.0 * kPi * frequency * (double) (i % (size_t) settings.sampleRate)
                                        / settings.sampleRate);

    return signal;
}

float* testSignalBlock (std::vector<float>& signal, uint64_t position, const Settings& settings)
{
    // The offset is the position modulo one second: position 96256 at 48000 Hz starts at offset
    // 256. The signal must come from makeTestSignal with the same settings, and a block is at most
    // blockSize frames.
    return signal.data() + position % (uint64_t) settings.sampleRate;
}

float peakOf (const std::vector<std::vector<float>>& buffers)
{
    // Starts at zero, so empty buffers give a peak of 0.
    float peak = 0.0f;
    for (const auto& buffer : buffers)
        for (auto sample : buffer)
            peak = std::max (peak, std::abs (sample));

    return peak;
}

std::vector<ControlSetting> controlsFor (const Settings& settings,
                                         const std::function<bool (const std::string&)>& hasInputControl)
{
    std::vector<ControlSetting> found;
    // Keeps the order of settings.controls and asks hasInputControl once for each setting.
    for (const auto& control : settings.controls)
        if (hasInputControl (control.name))
            found.push_back (control);

    return found;
}

void printHeader (const std::string& plugin, const std::string& name, const std::vector<ControlSetting>& controls,
                  const Settings& settings)
{
    std::printf ("%s (%s): %d Hz, %d-sample blocks, %g s x %d", plugin.c_str(), name.c_str(), settings.sampleRate,
                 settings.blockSize, settings.seconds, settings.repeat);

    // Only with --control, so the line reads as it always did without.
    if (! settings.controls.empty())
    {
        std::printf (", controls set:");
        for (size_t i = 0; i < controls.size(); ++i)
            std::printf ("%s %s=%g", i == 0 ? "" : ",", controls[i].name.c_str(), (double) controls[i].value);

        if (controls.empty())
            std::printf (" none");
    }

    std::printf ("\n");
}

void timeRuns (BlockRunner& runner, const Settings& settings)
{
    const auto blocksFor = [&] (double seconds) {
        // Rounds up and never goes below one block: 20 s at 48000 Hz in 512-sample blocks is 1875
        // blocks, and 0.005 s is ceil(0.46875) = 1 block.
        return std::max (1L, (long) std::ceil (seconds * settings.sampleRate / settings.blockSize));
    };

    // Whole blocks only, so the audio timed is a whole number of blocks.
    const long timedBlocks = blocksFor (settings.seconds);
    // Uses the rounded block count, not settings.seconds. For 1 s in 512-sample blocks that is 94
    // blocks, or about 1.0027 s of audio.
    const double audioSeconds = (double) timedBlocks * settings.blockSize / settings.sampleRate;

    runner.runBlocks (blocksFor (1.0));   // warm-up: caches, lazy allocations, smoothing

    double minFactor = 0.0, maxFactor = 0.0;

    for (int rep = 0; rep < settings.repeat; ++rep)
    {
        const auto start = std::chrono::steady_clock::now();
        runner.runBlocks (timedBlocks);
        const auto end = std::chrono::steady_clock::now();

        const double wallSeconds = std::chrono::duration<double> (end - start).count();
        // A run too short for the clock to measure gives infinity instead of a division by zero.
        const double factor = wallSeconds > 0.0 ? audioSeconds / wallSeconds : INFINITY;
        const double nsPerBlock = wallSeconds * 1.0e9 / (double) timedBlocks;

        // The first run sets both the minimum and the maximum.
        minFactor = rep == 0 ? factor : std::min (minFactor, factor);
        maxFactor = rep == 0 ? factor : std::max (maxFactor, factor);
        std::printf ("  run %d: %10.1f x real time, %10.0f ns per block\n", rep + 1, factor, nsPerBlock);
        // Flushed so that each run's line shows while the next run is still going.
        std::fflush (stdout);
    }

    // The peak comes from the last timed block only.
    std::printf ("  min %.1f x, max %.1f x real time; output peak %.3f\n", minFactor, maxFactor, runner.outputPeak());
}
