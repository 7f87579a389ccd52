#pragma once

// Periodic GUI work, ticked by the editor's one 50 ms timer instead of a timer of its own.
class TimerSlave
{
public:
    virtual ~TimerSlave() = default;
    virtual void tick() = 0;
};
