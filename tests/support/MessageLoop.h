#pragma once

#include <chrono>
#include <thread>

namespace juce
{
// JUCE's own message loop step on Linux (juce_linux_Messaging.cpp); the tests have no
// modal loops to run it for them.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Runs this thread's message loop (the tests' message thread) until `done` says so;
// false if that took longer than `limit`.
template <typename Predicate>
bool dispatchMessagesUntil (Predicate&& done, std::chrono::milliseconds limit = std::chrono::milliseconds (20000))
{
    const auto end = std::chrono::steady_clock::now() + limit;

    while (! done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

// Runs it for a while.
inline void dispatchMessagesFor (std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    dispatchMessagesUntil ([end] { return std::chrono::steady_clock::now() >= end; }, time + time);
}
