#pragma once

#include "Control.h"

namespace wobblor
{

// A small lamp that flashes when the sound triggers: lit for the tick of a hit and the
// next one (about 100 ms at the editor's 50 ms tick), then dark until the next hit.
class TriggerLamp : public Control, public juce::Component
{
public:
    static constexpr int kSize = 8;
    static constexpr int kLitTicks = 2;

    explicit TriggerLamp (EditorEventEndpoint* owner);

    // Once a tick, from the meter that takes the hits.
    void tick (bool hit);
    bool isLit() const noexcept { return ticksLeft > 0; }

    void paint (juce::Graphics&) override;

private:
    int ticksLeft = 0;
};

}   // namespace wobblor
