#pragma once

#include "engine/events/Event.h"
#include "engine/events/EventHandler.h"

#include <string>
#include <vector>

using namespace wobblor;

// Writes what it hears into a shared log, tagged with its own name.
struct LoggingListener : public EventHandler
{
    LoggingListener (EventDispatcher& d, std::string tag, std::vector<std::string>& out)
        : EventHandler (&d), name (std::move (tag)), log (out)
    {
    }

    void respond (const Event& e) override
    {
        log.push_back (name + ":" + std::to_string (e.id)
                       + (e.getString().isEmpty() ? "" : "=" + e.getString().toStdString()));
    }

    std::string name;
    std::vector<std::string>& log;
};
