/*
 * Keeps bank requests in a ring that needs only a small lock. The owner word is that lock, and
 * each side takes it only to read or move the ends. A producer holds it from reserve through
 * bankFor to commit or cancel; the consumer's run holds it only while taking or retiring a batch.
 * The ends are plain counters, never wrapped, so tail minus head is the count kept.
 */
#include "DeferredRequests.h"

namespace wobblor
{

bool DeferredRequests::claim (int who) noexcept
{
    int expected = kNobody;
    return owner.compare_exchange_strong (expected, who, std::memory_order_acquire);
}

DeferredRequests::Request* DeferredRequests::reserve() noexcept
{
    // The consumer holds the ends only to move them; a producer holds them longer.
    for (;;)
    {
        // Retries while the consumer holds the ends; gives up at once when another producer does.
        if (claim (kProducer))
            break;

        if (owner.load (std::memory_order_relaxed) == kProducer)
            return nullptr;
    }

    const int t = tail.load (std::memory_order_relaxed);

    // Full at kCapacity kept: head 3 and tail 11 would reuse slot 3, which is still unread.
    if (t - head.load (std::memory_order_relaxed) >= kCapacity)
    {
        release();
        return nullptr;
    }

    auto& r = requests[t % kCapacity];
    // The slot comes from an earlier lap and may have been voided then.
    r.voided.store (false, std::memory_order_relaxed);
    r.immediate = false;
    return &r;
}

BankRecord& DeferredRequests::bankFor (Request& r) noexcept
{
    // At most one bank is being carried out; the other one is free or only kept, and a
    // newer bank makes a kept one void anyway.
    int busy = -1;

    for (int i = head.load (std::memory_order_relaxed); i != taken.load (std::memory_order_relaxed); ++i)
        if (requests[i % kCapacity].kind == Kind::bank)
            busy = requests[i % kCapacity].bankSlot;

    // Busy -1 or 1 picks slot 0; busy 0 picks slot 1.
    r.bankSlot = busy == 0 ? 1 : 0;
    return banks[r.bankSlot];
}

void DeferredRequests::commit (Request& r) noexcept
{
    const int t = tail.load (std::memory_order_relaxed);

    // Requests in [head, taken) are already being applied, so they stay valid.
    if (r.kind == Kind::bank)
        for (int i = taken.load (std::memory_order_relaxed); i != t; ++i)
            requests[i % kCapacity].voided.store (true, std::memory_order_release);

    tail.store (t + 1, std::memory_order_release);
    release();
}

void DeferredRequests::cancel() noexcept
{
    release();
}

const float* DeferredRequests::keptValues (int program) const noexcept
{
    const int h = head.load (std::memory_order_relaxed);

    // Newest first: the latest request that touches the program decides.
    for (int i = tail.load (std::memory_order_relaxed); i != h; --i)
    {
        const auto& r = requests[(i - 1) % kCapacity];

        if (r.voided.load (std::memory_order_relaxed))
            continue;

        switch (r.kind)
        {
            case Kind::bank:    return banks[r.bankSlot].presets[program].values;
            case Kind::preset:
            case Kind::values:  if (r.program == program) return r.preset.values; break;
            case Kind::load:    if (r.previous == program && r.previous != r.program) return r.preset.values; break;
            case Kind::rename:  break;
        }
    }

    return nullptr;
}

}   // namespace wobblor
