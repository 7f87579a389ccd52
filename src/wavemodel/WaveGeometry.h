#pragma once

#include <algorithm>

namespace wobblor
{

// Where a wave lands in the view, in logical coordinates: time along x (the cycle's
// 8192 units between the two time margins), value along y (1 at the value margin, 0 at
// the far one). The vertical view transposes these onto the screen.
struct WaveGeometry
{
    static constexpr int kCycle = 8192;
    static constexpr int kMaxX = kCycle - 1;

    int timeMargin = 26;
    int valueMargin = 11;
    int timeLength = 632;
    int valueLength = 273;

    int timeExtent() const noexcept  { return timeLength - 2 * timeMargin; }
    int valueExtent() const noexcept { return valueLength - 2 * valueMargin; }

    float timePixelOf (int x) const noexcept
    {
        return (float) timeMargin + (float) timeExtent() * (float) x / (float) kCycle;
    }

    float valuePixelOf (float y) const noexcept
    {
        return (float) valueMargin + (1.0f - y) * (float) valueExtent();
    }

    // Not limited: a pixel in a margin gives an x outside the cycle.
    int xOfTimePixel (int p) const noexcept { return ((p - timeMargin) * kCycle) / timeExtent(); }

    float timeFractionOf (int p) const noexcept
    {
        return std::clamp ((float) (p - timeMargin) / (float) timeExtent(), 0.0f, 1.0f);
    }

    static int xOfFraction (float f) noexcept { return std::min (kMaxX, (int) (f * (float) kCycle)); }

    float valueOfValuePixel (int p) const noexcept
    {
        return std::clamp (1.0f + (float) (valueMargin - p) / (float) valueExtent(), 0.0f, 1.0f);
    }

    // A display-table value (-1..1), centred with integer halvings: 136 - 125 t at 273 and 11.
    float valuePixelOfTable (float t) const noexcept
    {
        return (float) (valueLength / 2) - (float) (valueExtent() / 2) * t;
    }
};

}   // namespace wobblor
