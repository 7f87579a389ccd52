#pragma once

#include "PresetBank.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace wobblor
{

// Bank requests a host made on one of its audio threads while another thread held the
// bank. The audio thread never waits for the bank: it keeps the request here, in the
// order the host made it, and whichever thread holds the bank next carries out every
// kept request before its own work (a holder also looks again once it has let go), so a
// later call, on any thread, always comes after it. What a host reads without the bank
// (the current program and the values) the audio thread changes at once when no other
// thread is writing the bank; otherwise its request is carried out in full, later.
//
// One producer at a time (an audio thread, claiming the producer side), one consumer at
// a time (the holder of the bank); a request is written only by its producer until it
// is committed, and only read after that.
class DeferredRequests
{
public:
    enum class Kind : uint8_t { bank, preset, values, load, rename };

    struct Request
    {
        Kind kind = Kind::load;
        // bank: the program made current; preset, values, rename: the program written;
        // load: the program made current.
        int program = 0;
        // load: the program that was current, whose live values it keeps.
        int previous = 0;
        // Whether the values and the current program changed already when it was made;
        // if not, they change when it is carried out, for each value only if nothing
        // wrote it since (its word is still `expected`).
        bool immediate = false;
        std::atomic<bool> voided { false };
        int bankSlot = 0;
        char name[kPresetNameBytes] {};
        // preset: the record; values, load: the live values of `previous`.
        PresetRecord preset {};
        uint64_t expected[kNumPresetValues] {};
    };

    static constexpr int kCapacity = 8;

    DeferredRequests() = default;
    DeferredRequests (const DeferredRequests&) = delete;
    DeferredRequests& operator= (const DeferredRequests&) = delete;

    //================================================================== producer
    // Claims the producer side and returns the next free request; null when another
    // thread is adding one at this moment or all are taken.
    Request* reserve() noexcept;
    // A whole bank for the reserved request, not used by any request being carried out.
    BankRecord& bankFor (Request& r) noexcept;
    // Publishes the reserved request and gives the producer side back. A whole bank
    // makes every request before it that is not yet being carried out void.
    void commit (Request& r) noexcept;
    // Gives the producer side back without a request.
    void cancel() noexcept;

    // Producer, with no thread writing the bank: the stored values of program p after
    // every kept request, or null when no kept request changes them.
    const float* keptValues (int program) const noexcept;

    //================================================================== consumer
    bool pending() const noexcept { return head.load (std::memory_order_acquire) != tail.load (std::memory_order_acquire); }

    // Under the bank: calls apply (const Request&, const BankRecord*) for each kept
    // request in order. Returns false when a producer is adding one at this moment (it
    // then carries it out itself if it can take the bank).
    template <typename Apply>
    bool run (Apply&& apply)
    {
        while (pending())
        {
            if (! claim (kConsumer))
                return false;

            const int start = head.load (std::memory_order_relaxed);
            const int end = tail.load (std::memory_order_relaxed);
            taken.store (end, std::memory_order_relaxed);
            release();

            for (int i = start; i != end; ++i)
            {
                auto& r = requests[i % kCapacity];

                if (! r.voided.load (std::memory_order_acquire))
                    apply (r, r.kind == Kind::bank ? &banks[r.bankSlot] : nullptr);
            }

            while (! claim (kConsumer)) {}   // a producer's hold is a few instructions

            head.store (end, std::memory_order_release);
            release();
        }

        return true;
    }

private:
    enum : int { kNobody, kProducer, kConsumer };

    bool claim (int who) noexcept;
    void release() noexcept { owner.store (kNobody, std::memory_order_release); }

    std::atomic<int> owner { kNobody };
    // Requests [head, tail) are kept; [head, taken) are being carried out. Counters, not
    // wrapped: the ring index is the counter modulo kCapacity.
    std::atomic<int> head { 0 }, tail { 0 }, taken { 0 };
    Request requests[kCapacity];
    BankRecord banks[2] {};
};

}   // namespace wobblor
