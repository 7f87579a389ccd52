#pragma once

namespace wobblor
{

// Periodic GUI work, ticked by the editor's one 50 ms timer instead of a timer of its own.
class EditorTickClient
{
public:
    virtual ~EditorTickClient() = default;
    virtual void tick() = 0;
};

}   // namespace wobblor
