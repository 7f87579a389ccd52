#pragma once

namespace wobblor
{

// The host transport's speed where a wrapper knows it: LV2's time:speed (0 stopped, 1
// playing, -1 backwards, any other factor a varispeed). JUCE's PositionInfo has no field
// for it; our patched LV2 wrapper's play head implements this (JuceWrapperPatches.cmake).
struct HostTransportSpeed
{
    virtual ~HostTransportSpeed() = default;
    virtual double getHostTransportSpeed() const noexcept = 0;
};

}   // namespace wobblor
