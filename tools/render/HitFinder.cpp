/*
 * Runs the engine's TriggerDetector over a source in blocks of 4096 samples and collects hit
 * positions as absolute sample numbers. One detector serves every block, so its state carries
 * across block edges.
 */
#include "HitFinder.h"

#include "engine/dsp/TriggerDetector.h"

std::vector<juce::int64> HitFinder::find (AudioInput& source, juce::int64 length, const Setting& setting)
{
    wobblor::TriggerDetector detector;
    detector.prepare (source.sampleRate);
    detector.setBand (setting.band);
    detector.setThreshold (setting.threshold);
    detector.setHold (setting.hold);

    constexpr int kBlock = 4096;
    juce::AudioBuffer<float> buffer (2, kBlock);
    std::vector<int> found (kBlock);
    std::vector<juce::int64> hits;

    for (juce::int64 start = 0; start < length; start += kBlock)
    {
        const int n = (int) juce::jmin ((juce::int64) kBlock, length - start);
        // Always two channels, so a mono source fills both; the last block may be shorter.
        source.read (buffer, 0, 2, start, n);
        const int count =
            detector.process (buffer.getReadPointer (0), buffer.getReadPointer (1), n, found.data(), kBlock);

        for (int i = 0; i < count; ++i)
            hits.push_back (start + found[(size_t) i]);
    }

    return hits;
}
