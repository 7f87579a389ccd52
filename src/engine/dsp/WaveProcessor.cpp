#include "WaveProcessor.h"
#include "engine/core/AudioProcessorBase.h"
#include "engine/core/EngineModel.h"

namespace wobblor
{

WaveProcessor::WaveProcessor (AudioProcessorBase& owner) : AudioNode (owner), processor (&owner) {}

WaveProcessor::~WaveProcessor() = default;

void WaveProcessor::prepareBlock (juce::AudioBuffer<float>&)
{
    updateWaves();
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
    // The spline and the tables are built in one update and swapped in at the next, so
    // that no block carries all of it and the oscillator hears the new tables one update
    // after the change.
    for (auto& wave : waves)
    {
        if (wave == nullptr)
            continue;

        auto& w = *wave;
        const int offLock = w.offLockBuild.load (std::memory_order_acquire);

        if (offLock == Wave::kBuilding)
            continue;

        if (offLock == Wave::kBuilt)
            publishOffLockBuild (w);

        if (w.dirty == 1 && w.buildStage == 0 && processor->wholeEditsSettled())
            buildStageOne (w);
        else if (w.buildStage == 1)
            buildStageTwo (w);
    }
}

void WaveProcessor::buildStageOne (Wave& w)
{
    auto& scratch = *audioScratch;
    const int index = (int) (&w.record - model->waves);
    WavePoints points;

    w.dirty = 0;
    w.record.readPoints (points);
    Wave::buildControlList (points, scratch);

    // Whether the wave has points, and its rest value, count from now on; the tables
    // from the next update.
    if (scratch.controlCount > 0)
    {
        Wave::renderFineTable (scratch);
        w.buildDerivedTables (scratch.fine, w.record.spareLevels());
    }

    w.record.hasPoints = scratch.hasPoints;
    w.record.restValue = Wave::restValueOf (scratch.fine, scratch.hasPoints);
    spareBuilt[index] = scratch.controlCount > 0;
    w.buildStage = 1;
}

void WaveProcessor::buildStageTwo (Wave& w)
{
    const int index = (int) (&w.record - model->waves);

    if (spareBuilt[index])
    {
        w.record.swapLevels();
        w.showLevels (w.record.levels());
    }
    else
    {
        w.clearDisplayTable();
    }

    w.displayUpdated.store (1, std::memory_order_release);
    w.buildStage = 0;
}

bool WaveProcessor::claimIdleWork()
{
    bool claimed = false;

    for (auto& wave : waves)
    {
        if (wave == nullptr)
            continue;

        auto& w = *wave;

        // A wave the last block left half-built (its new tables waiting to be swapped
        // in) is finished here: no block may come for a long time.
        if (w.buildStage == 1)
            buildStageTwo (w);

        if (w.dirty == 1 && w.buildStage == 0 && w.offLockBuild.load (std::memory_order_relaxed) == Wave::kNoBuild)
        {
            w.record.readPoints (w.offLockPoints);
            w.dirty = 0;
            w.offLockBuild.store (Wave::kBuilding, std::memory_order_release);
            claimed = true;
        }
    }

    return claimed;
}

void WaveProcessor::doIdleWork()
{
    // Only the idle tick builds a claimed wave, and nothing else touches its spare tables
    // or its display until the build is published.
    auto& scratch = *idleScratch;

    for (int i = 0; i < kNumWaves; ++i)
    {
        auto* w = waves[i].get();

        if (w == nullptr || w->offLockBuild.load (std::memory_order_acquire) != Wave::kBuilding)
            continue;

        Wave::buildControlList (w->offLockPoints, scratch);

        if (scratch.controlCount > 0)
        {
            Wave::renderFineTable (scratch);
            w->buildDerivedTables (scratch.fine, w->record.spareLevels());
            w->showLevels (w->record.spareLevels());
        }
        else
        {
            w->clearDisplayTable();
        }

        w->offLockHasPoints = scratch.hasPoints;
        w->offLockRestValue = Wave::restValueOf (scratch.fine, scratch.hasPoints);
        offLockSpareBuilt[i] = scratch.controlCount > 0;
        w->displayUpdated.store (1, std::memory_order_release);
        w->offLockBuild.store (Wave::kBuilt, std::memory_order_release);
    }
}

void WaveProcessor::publishIdleWork()
{
    for (auto& wave : waves)
        if (wave != nullptr && wave->offLockBuild.load (std::memory_order_acquire) == Wave::kBuilt)
            publishOffLockBuild (*wave);
}

void WaveProcessor::publishOffLockBuild (Wave& w)
{
    // Points applied since the claim make the build stale: the wave is dirty again and
    // is simply rebuilt.
    if (w.dirty == 0)
    {
        w.record.hasPoints = w.offLockHasPoints;
        w.record.restValue = w.offLockRestValue;

        if (offLockSpareBuilt[&w.record - model->waves])
            w.record.swapLevels();
    }

    w.offLockBuild.store (Wave::kNoBuild, std::memory_order_release);
}

}   // namespace wobblor
