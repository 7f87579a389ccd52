#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Test signals and measurements on them.
namespace testsignals
{
constexpr double kTwoPi = 6.283185307179586;

inline std::vector<float> sine (double hz, double rate, int n, float amplitude = 0.5f)
{
    std::vector<float> out ((size_t) n);
    for (int i = 0; i < n; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (kTwoPi * hz * i / rate);
    return out;
}

// Pink noise (Paul Kellet's economy filter on white noise), peaks about ±0.5.
inline std::vector<float> pinkNoise (int n, uint32_t seed = 12345u)
{
    std::vector<float> out ((size_t) n);
    double b0 = 0, b1 = 0, b2 = 0;

    for (auto& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        const double white = (double) (seed >> 8) / 8388608.0 - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        v = (float) (0.1 * (b0 + b1 + b2 + white * 0.1848));
    }

    return out;
}

// The amplitude of the component at `hz` in x[from, from + n): the projection on a sine
// and a cosine, exact when n spans whole cycles of every component present.
inline double toneAmplitude (const float* x, int n, double hz, double rate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        re += x[i] * std::cos (kTwoPi * hz * i / rate);
        im += x[i] * std::sin (kTwoPi * hz * i / rate);
    }
    return 2.0 * std::sqrt (re * re + im * im) / n;
}

// The largest difference between neighbouring samples.
inline float largestStep (const std::vector<float>& x, size_t from = 0)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < x.size(); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}
}   // namespace testsignals
