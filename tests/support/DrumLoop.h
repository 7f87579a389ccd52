#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A drum loop with hits at known samples, for the audio trigger's tests: kicks (decaying
// 60 Hz sines, peak 0.8) and snares (decaying noise, peak 0.5) in turn, 0.3 s apart from
// 0.1 s on, over a constant `floor` far under any threshold the tests use. With the
// floor the input is rarely near zero, so out / in shows the gain a plug-in applies.
struct DrumLoop
{
    std::vector<float> samples;
    std::vector<int> hits;   // where each drum starts

    DrumLoop (double sampleRate, double seconds, float floor = 0.01f) : samples ((size_t) (sampleRate * seconds), floor)
    {
        const auto length = (int) samples.size();
        const auto spacing = (int) (0.3 * sampleRate);
        const auto decay = 0.03 * sampleRate;
        std::uint32_t noise = 0x12345678u;

        for (int start = (int) (0.1 * sampleRate), k = 0; start + spacing / 2 < length; start += spacing, ++k)
        {
            hits.push_back (start);

            for (int i = 0; i < spacing / 2 && start + i < length; ++i)
            {
                const double envelope = std::exp (-i / decay);
                noise = noise * 1664525u + 1013904223u;
                const double white = (double) (noise >> 8) / (double) (1u << 23) - 1.0;
                const double drum = k % 2 == 0 ? 0.8 * std::sin (2.0 * M_PI * 60.0 * i / sampleRate) : 0.5 * white;
                samples[(size_t) (start + i)] += (float) (envelope * drum);
            }
        }
    }
};
