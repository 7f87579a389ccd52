#include "WaveProcessor.h"
#include "../core/AudioProcessorBase.h"
#include "../core/EngineModel.h"
#include "../events/Event.h"
#include "../events/EventIds.h"

WaveProcessor::WaveProcessor (AudioProcessorBase& owner)
    : AudioProcessorMixin (owner)
{
    subscribe (kEventProgramLoaded);
}

WaveProcessor::~WaveProcessor() = default;

void WaveProcessor::respond (const Event& event)
{
    // A new program replaces every wave, so older edits can no longer be undone. This may
    // run on any thread: the message thread does the reset.
    if (event.id == kEventProgramLoaded)
        editorState.requestHistoryReset();
}

void WaveProcessor::prepareBlock (juce::AudioBuffer<float>&)
{
    updateWaves();
}

void WaveProcessor::addWaveParameters()
{
    // Slots 1..20 of every wave first, then slots 21..40: hosts know the parameters by
    // index, so this order is fixed.
    constexpr int half = kPointsPerWave / 2;

    for (int firstSlot = 0; firstSlot < kPointsPerWave; firstSlot += half)
    {
        for (int w = 0; w < kNumWaves; ++w)
        {
            for (int p = firstSlot; p < firstSlot + half; ++p)
            {
                auto& point = model->waves[w].points[p];
                const juce::String prefix = "Wave" + juce::String (w + 1) + "." + juce::String (p + 1) + " ";

                processor->registerParameter (point.x, prefix + "X", kParameterWavePoint);
                processor->registerParameter (point.y, prefix + "Y", kParameterWavePoint);
                processor->registerParameter (point.type, prefix + "Type", kParameterWavePoint);

                point.x.waveIndex = w;
                point.y.waveIndex = w;
                point.type.waveIndex = w;
            }
        }
    }

    editorState.firstPointParameter = model->waves[0].points[0].x.index;
}

void WaveProcessor::waveParameterChanged (int index)
{
    if (const auto* entry = processor->getParameterEntry (index))
        if (juce::isPositiveAndBelow (entry->waveIndex, kNumWaves) && waves[entry->waveIndex] != nullptr)
            waves[entry->waveIndex]->dirty = 1;
}

Wave* WaveProcessor::getWave (int index)
{
    return juce::isPositiveAndBelow (index, kNumWaves) ? waves[index].get() : nullptr;
}

void WaveProcessor::updateWaves()
{
    // The spline and the derived tables are built in two different updates, so that no
    // block carries both.
    for (auto& wave : waves)
    {
        if (wave == nullptr)
            continue;

        auto& w = *wave;

        if (w.dirty == 1 && w.buildStage == 0)
        {
            w.dirty = 0;
            w.buildControlList();

            if (w.controlCount > 0)
                w.renderFineTable();

            w.buildStage = 1;
        }
        else if (w.buildStage == 1)
        {
            if (w.controlCount == 0)
            {
                w.clearDisplayTable();
            }
            else
            {
                w.buildDerivedTables();
                const float* const level0 = w.record.levelTables.target;

                for (int k = 0; k < Wave::kDisplaySize; ++k)
                    w.displayTable[k].store (level0[k], std::memory_order_relaxed);
            }

            w.displayUpdated.store (1, std::memory_order_release);
            w.buildStage = 0;
        }
    }
}
