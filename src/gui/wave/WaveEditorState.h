#pragma once

#include "../../dsp/WavePoints.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The waves' editing state. It lives in the processor so that it outlives every editor
// window: rows, histories and the links to each wave's display table.
class WaveEditorState
{
public:
    WavePoints rows[kNumWaves] {};
    const float* displayTables[kNumWaves] {};
    std::atomic<uint8_t>* displayUpdated[kNumWaves] {};
    int firstPointParameter = -1;

    std::vector<WavePoints> undoHistory[kNumWaves];
    std::vector<WavePoints> redoHistory[kNumWaves];

    // A new program replaces every wave: earlier edits can no longer be undone.
    void clearHistories() noexcept
    {
        for (int w = 0; w < kNumWaves; ++w)
        {
            undoHistory[w].clear();
            redoHistory[w].clear();
        }
    }
};
