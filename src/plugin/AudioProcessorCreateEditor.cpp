// The one place where the processor meets its editor window: everything else of the
// processor is the audio side, which knows an open editor only as an EditorMailbox.
#include "AudioEditor.h"
#include "AudioProcessor.h"

namespace wobblor
{

juce::AudioProcessorEditor* AudioProcessor::createEditor()
{
    // Linked only now that it is completely built; every value after the link, each post
    // ordered by its serial, so a block applying a change meanwhile is never undone.
    auto* editor = new AudioEditor (*this);
    editorLink.set (editor);
    postAllParameters (*editor);
    return editor;
}

}   // namespace wobblor
