#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Reads typed values from a fuzzer's input. Past the end every read yields zero, so a
// target never has to check lengths; it stops when atEnd() says so.
class FuzzInput
{
public:
    FuzzInput (const uint8_t* d, size_t n) noexcept : data (d), size (n) {}

    bool atEnd() const noexcept { return pos >= size; }
    size_t remaining() const noexcept { return atEnd() ? 0 : size - pos; }
    const uint8_t* current() const noexcept { return data + pos; }
    void skip (size_t n) noexcept { pos = n < remaining() ? pos + n : size; }

    uint8_t byte() noexcept { return atEnd() ? 0 : data[pos++]; }

    uint16_t u16() noexcept { return (uint16_t) (byte() | (byte() << 8)); }

    uint32_t u32() noexcept { return (uint32_t) u16() | ((uint32_t) u16() << 16); }

    int32_t i32() noexcept
    {
        const uint32_t u = u32();
        int32_t v;
        std::memcpy (&v, &u, sizeof v);
        return v;
    }

    float rawFloat() noexcept
    {
        const uint32_t u = u32();
        float v;
        std::memcpy (&v, &u, sizeof v);
        return v;
    }

    // A value a misbehaving host might send: mostly the awkward ones, sometimes any bit
    // pattern, sometimes an ordinary value in range.
    float hostValue() noexcept
    {
        static const float special[] = {
            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
            std::numeric_limits<float>::denorm_min(), -0.0f, 0.0f, 1.0f, -1.0f, 2.0f,
            0.99999994f, 1.0000001f, 1e-30f, 1e30f
        };
        const uint8_t kind = byte();

        if (kind < 96)
            return special[kind % (sizeof (special) / sizeof (special[0]))];

        if (kind < 160)
            return rawFloat();

        return (float) u16() / 65535.0f;
    }

    // A parameter index: mostly valid ones, sometimes anything at all.
    int parameterIndex (int count) noexcept
    {
        const uint8_t kind = byte();

        if (kind < 224)
            return (int) (u16() % (uint16_t) count);

        return i32();
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// A failed check: report it and abort, which libFuzzer records as a crash with the input.
#define FUZZ_CHECK(condition, ...)                                               \
    do {                                                                         \
        if (! (condition))                                                       \
        {                                                                        \
            std::fprintf (stderr, "FUZZ_CHECK failed at %s:%d: %s\n  ",          \
                          __FILE__, __LINE__, #condition);                       \
            std::fprintf (stderr, __VA_ARGS__);                                  \
            std::fprintf (stderr, "\n");                                         \
            std::abort();                                                        \
        }                                                                        \
    } while (false)
