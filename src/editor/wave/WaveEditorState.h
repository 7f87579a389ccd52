#pragma once

#include "wavemodel/WaveHistory.h"
#include "wavemodel/WavePoints.h"

#include <atomic>
#include <cstdint>

namespace wobblor
{

// The waves' editing state that outlives every editor window: the rows, the clipboard,
// the toggles and the histories, and the links to each wave's display table. The product
// keeps it for the life of the plug-in; an editor window works on it while it is open.
//
// Threads: everything here belongs to the message thread, except what the links point
// at: the engine's wave rebuilds (WaveProcessor, on the audio thread or the idle tick)
// write the display tables and set their flags; both are atomics, read (and the flag
// cleared) by the view. A program load on any thread
// only raises the history-reset flag.
class WaveEditorState
{
public:
    // Mirror of the point parameters of every wave, kept by the view's parameter hooks.
    WavePoints rows[kNumWaves] {};

    WavePoints clipboard {};
    bool clipboardFilled = false;
    bool stepsDrawing = false;
    bool showTriplets = false;
    bool snapToGrid = false;
    bool oscInputShown = true;
    bool oscOutputShown = true;
    bool oscLeftShown = true;
    bool oscRightShown = true;

    // Per wave: one cycle of the curve (8192 values, -1..1) and its "refreshed" flag.
    const std::atomic<float>* displayTables[kNumWaves] {};
    std::atomic<uint8_t>* displayUpdated[kNumWaves] {};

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

}   // namespace wobblor
