#pragma once

#include "BenchSettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The part of the bench both plug-in APIs share, so their numbers compare: the test signal,
// the warm-up, the timing loop and what is printed.

// One plug-in instance with every port connected, as the timing loop drives it.
class BlockRunner
{
public:
    virtual ~BlockRunner() = default;

    // Runs numBlocks blocks of settings.blockSize frames back to back, inputs fed from
    // testSignalBlock.
    virtual void runBlocks (long numBlocks) = 0;

    // Peak of the outputs' last block: a silent or broken plug-in shows here.
    virtual float outputPeak() const = 0;
};

// Audio input `channel`'s test signal: one second plus a block, so any block is contiguous.
std::vector<float> makeTestSignal (int channel, const Settings& settings);

// Where the block starting at sample `position` begins in a test signal.
float* testSignalBlock (std::vector<float>& signal, uint64_t position, const Settings& settings);

float peakOf (const std::vector<std::vector<float>>& buffers);

// The --control settings a plug-in has an input control for.
std::vector<ControlSetting> controlsFor (const Settings& settings,
                                         const std::function<bool (const std::string&)>& hasInputControl);

// The line that opens a plug-in's results.
void printHeader (const std::string& plugin, const std::string& name, const std::vector<ControlSetting>& controls,
                  const Settings& settings);

// Warms an activated instance up, then times settings.repeat runs and prints each and a summary.
void timeRuns (BlockRunner& runner, const Settings& settings);
