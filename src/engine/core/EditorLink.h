#pragma once

#include "EditorMailbox.h"
#include "engine/base/GuardedPointer.h"

namespace wobblor
{

class ParameterStore;
struct ParameterEntry;

// The open editor as the engine knows it: linked once it is built and unlinked before it
// goes (GuardedPointer); audio-side users reach it only through this.
class EditorLink : public GuardedPointer<EditorMailbox>
{
public:
    explicit EditorLink (const ParameterStore& parameters) noexcept : store (parameters) {}

    // The value or step the engine just applied, with the serial of its write.
    void postApplied (int index, const ParameterEntry& entry, int step, juce::uint32 serial);
    // Hands an opening editor every parameter's applied value, for its first paint.
    void postAll (EditorMailbox& editor) const;

private:
    const ParameterStore& store;
};

}   // namespace wobblor
