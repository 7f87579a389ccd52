#pragma once

namespace wobblor
{

// Work the idle tick does while the host sends no audio, in three steps: claim it under
// the callback lock (briefly), do it without the lock, and hand the result over under the
// lock again (briefly; a block does that too).
class IdleWork
{
public:
    virtual ~IdleWork() = default;

    // True when something was claimed.
    virtual bool claimIdleWork() = 0;
    virtual void doIdleWork() = 0;
    virtual void publishIdleWork() = 0;
};

}   // namespace wobblor
