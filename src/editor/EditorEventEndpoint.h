#pragma once

#include "EditorTickClient.h"
#include "EventDispatcherGui.h"
#include "engine/events/EventHandler.h"

#include <vector>

namespace wobblor
{

class EventDispatcherAudio;

// The editor's event endpoint: owns the editor-side dispatcher, linked to the processor's
// for the editor's life, and the clients its tick drives.
class EditorEventEndpoint : public EventHandler
{
public:
    explicit EditorEventEndpoint (EventDispatcherAudio* audioSide);
    ~EditorEventEndpoint() override;

    void addTickClient (EditorTickClient* client);
    void tickAllClients();

    // Unlinks the processor's dispatcher from ours; waits for a post still handing over.
    void unlinkFromProcessor() noexcept;

    EventDispatcherAudio* audioDispatcher;
    EventDispatcherGui dispatcher;

private:
    std::vector<EditorTickClient*> tickClients;
};

}   // namespace wobblor
