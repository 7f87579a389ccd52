#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/IdleWork.h"
#include "engine/core/WaveTableBuilder.h"
#include "Wave.h"

#include <memory>

namespace wobblor
{

class AudioProcessorBase;

// Owns the ten waves, registers their point parameters and rebuilds their tables.
//
// On the audio thread a rebuild runs in two stages (updateWaves, from prepareBlock). While
// the host sends no audio the idle tick rebuilds instead, and then only the hand-overs
// hold the callback lock: it claims the waiting waves with their points, builds them
// without the lock, and the next holder of the lock (the idle tick or a block) swaps the
// new tables in.
class WaveProcessor : public WaveTableBuilder, public IdleWork, public AudioNode
{
public:
    explicit WaveProcessor (AudioProcessorBase& owner);
    ~WaveProcessor() override;

    void prepareBlock (juce::AudioBuffer<float>&) override;
    void waveParameterChanged (int index) override;
    Wave* getWave (int index);

    bool claimIdleWork() override;
    void doIdleWork() override;
    void publishIdleWork() override;

    // One step of the two-stage rebuild of every wave that needs it.
    void updateWaves();

    AudioProcessorBase* processor;

protected:
    std::unique_ptr<Wave> waves[kNumWaves];

private:
    void buildStageOne (Wave& wave);
    void buildStageTwo (Wave& wave);
    void publishOffLockBuild (Wave& wave);

    // One scratch area for the audio thread's rebuilds, one for the idle tick's.
    std::unique_ptr<Wave::Scratch> audioScratch { std::make_unique<Wave::Scratch>() };
    std::unique_ptr<Wave::Scratch> idleScratch { std::make_unique<Wave::Scratch>() };
    // Per wave: the spare tables hold a finished stage one (else the wave has no points).
    bool spareBuilt[kNumWaves] {};
    bool offLockSpareBuilt[kNumWaves] {};
};

}   // namespace wobblor
