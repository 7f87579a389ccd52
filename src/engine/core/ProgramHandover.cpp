#include "ProgramHandover.h"

namespace wobblor
{

void ProgramHandover::publish() noexcept
{
    // The filled slot goes to the middle, marked fresh; whatever was there is ours to fill.
    writing = middle.exchange (writing | kFresh, std::memory_order_acq_rel) & ~kFresh;
}

const ProgramHandover::Program* ProgramHandover::take() noexcept
{
    if ((middle.load (std::memory_order_relaxed) & kFresh) == 0)
        return nullptr;

    reading = middle.exchange (reading, std::memory_order_acq_rel) & ~kFresh;
    return &slots[reading];
}

}   // namespace wobblor
