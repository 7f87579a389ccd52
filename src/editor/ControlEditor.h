#pragma once

#include "TimerSlave.h"
#include "EventDispatcherGui.h"
#include "engine/events/EventHandler.h"

#include <vector>

class EventDispatcherAudio;

// The editor's event endpoint: owns the editor-side dispatcher, linked to the processor's
// for the editor's life, and the timer slaves the editor ticks.
class ControlEditor : public EventHandler
{
public:
    explicit ControlEditor (EventDispatcherAudio* audioSide);
    ~ControlEditor() override;

    void addTimerSlave (TimerSlave* slave);
    void tickTimerSlaves();

    // Unlinks the processor's dispatcher from ours; waits for a post still handing over.
    void unlinkFromProcessor() noexcept;

    EventDispatcherAudio* audioDispatcher;
    EventDispatcherGui dispatcher;

private:
    std::vector<TimerSlave*> timerSlaves;
};
