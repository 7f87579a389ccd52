/*
 * Builds the built-in input. `make` sizes a stereo buffer to four beats per bar at the given tempo
 * and lays a held triad under its whole length. It then walks the eighth notes, adding kick, snare
 * and hat hits at each one, and finally scales the peak to 0.6. Snare and hat draw from one seeded
 * noise generator in a fixed order, so the samples depend only on the arguments. Any hit that
 * would run past the end of the buffer is cut off there.
 */
#include "TestSignal.h"

#include <cmath>
#include <cstdint>

namespace
{
    constexpr double kTwoPi = 6.283185307179586;

    // Small fixed generator, so the noise is the same on every machine and run.
    struct Noise
    {
        explicit Noise (uint32_t seed) : state (seed) {}

        float next() noexcept
        {
            // A 32-bit linear congruential step that wraps modulo 2^32. The top 24 bits, divided
            // by 2^23 and shifted down by 1, give a value in [−1, 1).
            state = state * 1664525u + 1013904223u;
            return (float) ((double) (state >> 8) / 8388608.0 - 1.0);
        }

        uint32_t state;
    };

    void addKick (juce::AudioBuffer<float>& out, int start, double sampleRate, float gain)
    {
        // 0.35 s, which is 15435 samples at 44100 Hz.
        const int length = (int) (0.35 * sampleRate);
        double phase = 0.0;

        for (int i = 0; i < length && start + i < out.getNumSamples(); ++i)
        {
            const double t = i / sampleRate;
            // The pitch falls from 130 Hz toward 45 Hz. Phase is accumulated rather than computed
            // from t, so the sweep has no jumps.
            const double frequency = 45.0 + 85.0 * std::exp (-t * 30.0);
            phase += kTwoPi * frequency / sampleRate;
            const float v = gain * (float) (std::sin (phase) * std::exp (-t * 9.0));

            for (int c = 0; c < out.getNumChannels(); ++c)
                out.addSample (c, start + i, v);
        }
    }

    void addSnare (juce::AudioBuffer<float>& out, int start, double sampleRate, float gain, Noise& noise)
    {
        const int length = (int) (0.22 * sampleRate);

        for (int i = 0; i < length && start + i < out.getNumSamples(); ++i)
        {
            const double t = i / sampleRate;
            const float tone = (float) (std::sin (kTwoPi * 185.0 * t) * std::exp (-t * 25.0));
            const float envelope = (float) std::exp (-t * 18.0);

            for (int c = 0; c < out.getNumChannels(); ++c)
                out.addSample (c, start + i, gain * (0.5f * tone + 0.6f * envelope * noise.next()));
        }
    }

    void addHat (juce::AudioBuffer<float>& out, int start, double sampleRate, float gain, Noise& noise)
    {
        const int length = (int) (0.05 * sampleRate);

        // The channel loop is the outer one, so each channel takes its own noise draws and the hat
        // differs between left and right.
        for (int c = 0; c < out.getNumChannels(); ++c)
        {
            float previous = 0.0f;

            for (int i = 0; i < length && start + i < out.getNumSamples(); ++i)
            {
                // First difference of the noise: a crude high-pass that leaves the hiss.
                const float n = noise.next();
                const float v = (n - previous) * 0.5f;
                previous = n;
                out.addSample (c, start + i, gain * v * (float) std::exp (-(i / sampleRate) * 70.0));
            }
        }
    }

    void addChord (juce::AudioBuffer<float>& out, double sampleRate, float gain)
    {
        // A minor triad (A3, C4, E4) of soft, slightly detuned triangles.
        const double frequencies[] = { 220.0, 261.63, 329.63 };
        const int n = out.getNumSamples();
        // A 20 ms ramp in and out (882 samples at 44100 Hz), or half the buffer if that is
        // shorter, keeps the chord's ends from clicking.
        const int fade = std::min (n / 2, (int) (0.02 * sampleRate));

        for (int i = 0; i < n; ++i)
        {
            const double t = i / sampleRate;
            double v = 0.0;

            for (double f : frequencies)
                for (double detune : { 0.998, 1.002 })
                {
                    const double x = std::fmod (t * f * detune, 1.0);
                    // `1 − 4|x − 0.5|` is a triangle going from −1 at x = 0 up to +1 at 0.5. Six
                    // of them (three notes, two detunings) are summed, hence the division by 6
                    // below.
                    v += 1.0 - 4.0 * std::abs (x - 0.5);
                }

            float g = gain;

            if (i < fade)
                g *= (float) i / (float) fade;
            else if (i >= n - fade)
                g *= (float) (n - 1 - i) / (float) fade;

            for (int c = 0; c < out.getNumChannels(); ++c)
                out.addSample (c, i, g * (float) (v / 6.0));
        }
    }
}

juce::AudioBuffer<float> TestSignal::make (double sampleRate, double bpm, int bars)
{
    // Example: 44100 Hz at 120 bpm gives 22050 samples per beat, so 4 bars (16 beats) make 352800
    // samples.
    const double samplesPerBeat = sampleRate * 60.0 / bpm;
    const int beats = bars * 4;
    const auto length = (int) std::ceil (beats * samplesPerBeat);

    juce::AudioBuffer<float> out (2, length);
    out.clear();

    Noise noise (0x5eed1234u);
    addChord (out, sampleRate, 0.12f);

    for (int eighth = 0; eighth < beats * 2; ++eighth)
    {
        // Each hit starts on the sample nearest its beat.
        const auto at = [&] (double beat) { return (int) std::lround (beat * samplesPerBeat); };
        const double beat = eighth * 0.5;
        const int inBar = eighth % 8;

        // Eighths 0, 4 and 5 put kicks on beats 1 and 3 and on the off-beat after 3, that last one
        // softer.
        if (inBar == 0 || inBar == 4 || inBar == 5)
            addKick (out, at (beat), sampleRate, inBar == 5 ? 0.45f : 0.6f);

        // Snares fall on beats 2 and 4.
        if (inBar == 2 || inBar == 6)
            addSnare (out, at (beat), sampleRate, 0.35f, noise);

        // A hat falls on every eighth, louder on the beat than off it.
        addHat (out, at (beat), sampleRate, inBar % 2 == 0 ? 0.25f : 0.15f, noise);
    }

    // Leave headroom: the panner can raise one side by 3 dB.
    const float peak = out.getMagnitude (0, length);

    // A buffer with no signal, such as one with zero bars, is left unscaled rather than divided by
    // zero.
    if (peak > 0.0f)
        out.applyGain (0.6f / peak);

    return out;
}
