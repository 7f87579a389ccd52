/*
 * A level meter shared between the audio thread and the editor. `post` keeps the highest level and
 * any hit since the last tick in two atomics. `tick` swaps them out and converts the level to dB.
 * It then moves the bar and the peak mark by their rise, fall and hold rules, repaints only on
 * change, and passes the hit on to the lamp. The threshold parameter's value arrives through
 * `valueChanged`; `paint` draws the bar split at that threshold's position.
 */
#include "TriggerMeter.h"
#include "AudioEditorBase.h"
#include "Palette.h"
#include "TriggerLamp.h"
#include "engine/dsp/TriggerDetector.h"

namespace wobblor
{

static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the audio thread must never wait on the meter");

TriggerMeter::TriggerMeter (AudioEditorBase* e, int thresholdIndex) : AudioControl (e, thresholdIndex)
{
    setSize (kWidth, kHeight);
    // The meter updates only on the editor's ticks; without this registration the bar would never
    // move.
    editor->addTickClient (this);
}

void TriggerMeter::setLamp (TriggerLamp* l)
{
    lamp = l;
}

void TriggerMeter::post (float level, bool hit) noexcept
{
    // One writer, and the tick that swaps in zero: a compare-and-swap keeps the higher one.
    auto held = pendingLevel.load (std::memory_order_relaxed);

    // On failure `compare_exchange_weak` reloads `held`, so the loop ends once the stored level is
    // already at least `level` or the swap succeeds. The larger of the two always survives.
    while (level > held && ! pendingLevel.compare_exchange_weak (held, level, std::memory_order_relaxed))
    {
    }

    // A hit is only ever raised here; `tick` is the one place that clears it, so no hit between
    // ticks is lost.
    if (hit)
        pendingHit.store (true, std::memory_order_relaxed);
}

void TriggerMeter::tick()
{
    // Each exchange takes the pending value and leaves it reset for the next interval.
    const float level = pendingLevel.exchange (0.0f, std::memory_order_relaxed);
    const bool hit = pendingHit.exchange (false, std::memory_order_relaxed);
    // A silent interval (level 0) maps to the floor of -60 dB rather than to minus infinity.
    const float db = juce::jlimit (kFloorDb, 0.0f, juce::Decibels::gainToDecibels (level, kFloorDb));

    const float oldLevel = levelDb, oldPeak = peakDb;
    // The bar jumps up at once but falls at most `kBarFallDb` a tick. Going from 0 dB to silence
    // takes 20 ticks.
    levelDb = juce::jmax (db, levelDb - kBarFallDb);

    // A new peak resets the hold count. Lower levels then add to it, and from the 11th lower tick
    // the mark falls 1.5 dB a tick, never below the floor.
    if (db >= peakDb)
    {
        peakDb = db;
        peakHeldTicks = 0;
    }
    else if (++peakHeldTicks > kPeakHoldTicks)
    {
        peakDb = juce::jmax (kFloorDb, peakDb - kPeakFallDb);
    }

    if (levelDb != oldLevel || peakDb != oldPeak)
        repaint();

    // `lamp` is a SafePointer, so a lamp deleted before the meter reads as null here.
    if (lamp != nullptr)
        lamp->tick (hit);
}

void TriggerMeter::valueChanged (float value)
{
    threshold = value;
    repaint();
}

float TriggerMeter::getThresholdDb() const noexcept
{
    // The stored parameter value is turned into dB by the detector's own rule, so the line sits
    // where the detector triggers.
    return TriggerDetector::thresholdDbOfValue (threshold);
}

float TriggerMeter::xOfDb (float db) const noexcept
{
    // The bar spans from pixel 1 to width minus 1. At width 70, -60 dB maps to 1, -30 dB to 35 and
    // 0 dB to 69.
    const float span = (float) getWidth() - 2.0f;
    return 1.0f + span * (juce::jlimit (kFloorDb, 0.0f, db) - kFloorDb) / -kFloorDb;
}

void TriggerMeter::paint (juce::Graphics& g)
{
    const bool on = isEnabled();
    const float w = (float) getWidth(), barTop = 1.0f, barHeight = 6.0f;

    // The well, as the menus' fields.
    g.setColour (juce::Colour (0xff141518));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, barHeight + 1.0f, 1.5f);
    g.setColour (juce::Colour (0xff3a3b41));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, barHeight + 1.0f, 1.5f, 1.0f);

    // Below the threshold grey; the part that triggers in the accent colour.
    const float lineX = xOfDb (getThresholdDb());
    const float levelX = xOfDb (levelDb);
    // A level at the floor draws no bar at all.
    if (levelDb > kFloorDb)
    {
        g.setColour (on ? juce::Colour (0xff8e8f95) : juce::Colour (0xff45464a));
        // The grey part stops at whichever comes first, the level or the threshold line.
        g.fillRect (1.0f, barTop, juce::jmin (levelX, lineX) - 1.0f, barHeight);

        if (levelX > lineX)
        {
            g.setColour (on ? Palette::colourAccent : Palette::colourAccentDark);
            g.fillRect (lineX, barTop, levelX - lineX, barHeight);
        }
    }

    if (peakDb > kFloorDb)
    {
        g.setColour (on ? Palette::colourValue : Palette::colourDisabled);
        // The peak mark is one pixel wide, drawn just left of the peak's position.
        g.fillRect (xOfDb (peakDb) - 1.0f, barTop, 1.0f, barHeight);
    }

    // Ticks every 12 dB under the well.
    g.setColour (juce::Colour (0xff55565c));
    // Ticks fall at -60, -48, -36, -24, -12 and 0 dB, six in all. The clamp keeps the first and
    // last tick inside the component.
    for (float db = kFloorDb; db <= 0.0f; db += 12.0f)
        g.fillRect (juce::jlimit (0.0f, w - 1.0f, xOfDb (db) - 0.5f), barHeight + 3.0f, 1.0f, 3.0f);

    // The threshold reaches past the well, so it reads against the ticks too.
    g.setColour (on ? Palette::colourText : Palette::colourDisabled);
    // The line is snapped to a whole pixel and runs the full height, across both the well and the
    // ticks.
    g.fillRect ((float) juce::roundToInt (lineX - 0.5f), 0.0f, 1.0f, (float) getHeight());
}

}   // namespace wobblor
