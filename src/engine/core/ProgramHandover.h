#pragma once

#include <atomic>
#include <cstdint>

namespace wobblor
{

// Hands a whole program (every parameter's value with the serial of its write) from the
// thread that loads it to the engine in one piece, so that no block ever plays half of
// one. A triple buffer: the writer fills its own slot and swaps it with the middle one,
// the reader swaps the middle one with its own when it is newer. Neither side waits, and a
// reader that is late simply gets the newest program. One writer at a time (the program
// loads exclude one another), one reader at a time (the drain, under the callback lock).
class ProgramHandover
{
public:
    static constexpr int kNumValues = 1224;

    struct Program
    {
        float values[kNumValues];
        uint32_t serials[kNumValues];
    };

    ProgramHandover() noexcept = default;
    ProgramHandover (const ProgramHandover&) = delete;
    ProgramHandover& operator= (const ProgramHandover&) = delete;

    // Writer: the slot to fill, then publish().
    Program& slotToFill() noexcept { return slots[writing]; }
    void publish() noexcept;

    // Reader: the newest program published since the last take, or null.
    const Program* take() noexcept;

private:
    static constexpr int kFresh = 4;   // beside the slot index in `middle`

    Program slots[3] {};
    int writing = 0;
    int reading = 2;
    std::atomic<int> middle { 1 };
};

}   // namespace wobblor
