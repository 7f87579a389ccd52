#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A drum loop made for the tests: kicks (a falling sine) and snares (noise over a tone),
// both decaying, at known onsets, in silence or over a quiet floor.
struct DrumLoop
{
    std::vector<float> samples;
    std::vector<int> onsets;
};

inline DrumLoop makeDrumLoop (double sampleRate, double seconds, float floorLevel = 0.0f)
{
    constexpr double kPi = 3.14159265358979323846;
    DrumLoop loop;
    loop.samples.assign ((size_t) (seconds * sampleRate), floorLevel);

    // Uneven steps, so that no onset sits on a block boundary by chance.
    const double firstOnset = 0.113;
    const double step = 0.2487;
    uint32_t noise = 12345;

    for (int hit = 0; firstOnset + step * hit + 0.15 < seconds; ++hit)
    {
        const int onset = (int) std::lround ((firstOnset + step * hit) * sampleRate);
        const bool kick = hit % 2 == 0;
        loop.onsets.push_back (onset);
        double phase = 0.0;

        for (int k = 0; k < (int) (0.2 * sampleRate) && onset + k < (int) loop.samples.size(); ++k)
        {
            const double t = k / sampleRate;
            double v = 0.0;

            if (kick)
            {
                // 110 Hz falling to 50 Hz, 80 ms decay.
                phase += 2.0 * kPi * (50.0 + 60.0 * std::exp (-t / 0.03)) / sampleRate;
                v = 0.9 * std::sin (phase) * std::exp (-t / 0.08);
            }
            else
            {
                noise = noise * 1664525u + 1013904223u;
                const double white = (double) (noise >> 8) / (double) (1u << 24) * 2.0 - 1.0;
                v = (0.5 * white + 0.3 * std::sin (2.0 * kPi * 180.0 * t)) * std::exp (-t / 0.05);
            }

            loop.samples[(size_t) (onset + k)] += (float) v;
        }
    }

    return loop;
}
