#include "EditorLink.h"
#include "ParameterStore.h"
#include "engine/base/ParameterWord.h"

namespace wobblor
{

using namespace ParameterWord;

void EditorLink::postApplied (int index, const ParameterEntry& entry, int step, juce::uint32 serial)
{
    const Use editor (*this);

    if (editor)
    {
        if (entry.isStepped())
            editor->postParameterStep (index, step, serial);
        else
            editor->postParameterValue (index, entry.value, serial);
    }
}

void EditorLink::postAll (EditorMailbox& editor) const
{
    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* entry = store.getEntry (i);

        if (entry == nullptr || entry->kind == kParameterReserved)
            continue;

        // The applied value with its serial: the mailbox keeps whichever post is newer,
        // so a block applying a change at this moment can never be undone by this.
        const auto word = store.getAppliedWord (i);

        if (entry->isStepped())
            editor.postParameterStep (i, (int) bitsOf (word), serialOf (word));
        else
            editor.postParameterValue (i, toFloat (bitsOf (word)), serialOf (word));
    }
}

}   // namespace wobblor
