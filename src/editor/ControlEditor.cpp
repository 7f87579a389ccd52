/*
 * Plays the same part as EditorEventEndpoint outside the wobblor namespace: it owns the editor
 * dispatcher, peers it both ways with the processor's, and ticks its registered slaves.
 */
#include "ControlEditor.h"
#include "engine/events/EventDispatcherAudio.h"

ControlEditor::ControlEditor (EventDispatcherAudio* audioSide)
    : EventHandler (nullptr), audioDispatcher (audioSide)
{
    // The dispatcher is a member, so the handler parts can point at it only now.
    responderDispatcher = &dispatcher;
    posterTarget = &dispatcher;

    if (audioDispatcher != nullptr)
    {
        dispatcher.setPeer (audioDispatcher);
        audioDispatcher->setPeer (&dispatcher);
    }
}

ControlEditor::~ControlEditor()
{
    // Unlinking first stops the processor's side handing over events before the slaves and the
    // timer go.
    unlinkFromProcessor();
    timerSlaves.clear();
    dispatcher.stopTimer();
}

void ControlEditor::unlinkFromProcessor() noexcept
{
    // Only a peer still pointing at this dispatcher is cleared, so a link set since by another
    // editor stays.
    if (audioDispatcher != nullptr && audioDispatcher->getPeer() == &dispatcher)
        audioDispatcher->setPeer (nullptr);

    dispatcher.setPeer (nullptr);
}

void ControlEditor::addTimerSlave (TimerSlave* slave)
{
    timerSlaves.push_back (slave);
}

void ControlEditor::tickTimerSlaves()
{
    for (auto* slave : timerSlaves)
        slave->tick();
}
