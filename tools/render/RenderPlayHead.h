#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The transport of an offline render: a fixed tempo in 4/4, the song starting at sample 0
// and playing throughout. Header-only so that tests can drive a processor with exactly
// the positions the tool reports to a plug-in.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double sampleRateIn, double bpmIn) noexcept
        : sampleRate (sampleRateIn), bpm (bpmIn) {}

    // Where the next block starts.
    void setPosition (juce::int64 samplePosition, bool isPlaying) noexcept
    {
        position = samplePosition;
        playing = isPlaying;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        // Seconds as the plug-in formats rebuild them (samples / rate), so that every
        // format and a direct call see the very same numbers.
        const double seconds = (double) position / sampleRate;
        const double ppq = seconds * bpm / 60.0;
        const auto bar = (juce::int64) std::floor (ppq / kBeatsPerBar);

        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { kBeatsPerBar, 4 });
        info.setTimeInSamples (position);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart ((double) (bar * kBeatsPerBar));
        info.setBarCount (bar);
        info.setIsPlaying (playing);
        return info;
    }

    static constexpr int kBeatsPerBar = 4;

private:
    double sampleRate;
    double bpm;
    juce::int64 position = 0;
    bool playing = true;
};
