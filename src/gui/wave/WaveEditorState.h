#pragma once

#include "WaveHistory.h"
#include "../../dsp/WavePoints.h"

#include <atomic>
#include <cstdint>

// The waves' editing state. It lives in the processor so that it outlives every editor
// window: rows, clipboard, toggles, histories and the links to each wave's display table.
//
// Threads: everything here belongs to the message thread, except what the links point
// at: the wave model writes the display tables and sets their flags on the audio side;
// both are atomics, read (and the flag cleared) by the view. A program load on any thread
// only raises the history-reset flag.
class WaveEditorState
{
public:
    // Mirror of the point parameters of every wave, kept by the view's parameter hooks.
    WavePoints rows[kNumWaves] {};

    WavePoints clipboard {};
    uint8_t clipboardFilled = 0;
    uint8_t stepsDrawing = 0;
    uint8_t showTriplets = 0;
    uint8_t snapToGrid = 0;
    uint8_t oscInputShown = 1;
    uint8_t oscOutputShown = 1;
    uint8_t oscLeftShown = 1;
    uint8_t oscRightShown = 1;

    // Per wave: one cycle of the curve (8192 values, -1..1) and its "refreshed" flag.
    const std::atomic<float>* displayTables[kNumWaves] {};
    std::atomic<uint8_t>* displayUpdated[kNumWaves] {};

    // Per wave and slot: the point's offset inside the selection rectangle.
    int32_t selectionOffsetX[kNumWaves][kPointsPerWave] {};
    int32_t selectionOffsetY[kNumWaves][kPointsPerWave] {};

    int firstPointParameter = -1;

    // A new program replaces every wave: earlier edits can no longer be undone. Programs
    // become current on host threads and the audio thread, the histories belong to the
    // message thread: the load only asks, and the message thread resets them before it
    // next touches one, so the two never meet.
    void requestHistoryReset() noexcept { historyResetRequested.store (true, std::memory_order_release); }

    // Message thread only.
    WaveHistory& history (int wave) noexcept
    {
        if (historyResetRequested.exchange (false, std::memory_order_acq_rel))
            for (auto& h : histories)
                h.reset();

        return histories[wave];
    }

private:
    WaveHistory histories[kNumWaves];
    std::atomic<bool> historyResetRequested { false };
};
