#pragma once

#include "engine/midi/MidiDeviceLayer.h"

#include <atomic>
#include <future>
#include <memory>
#include <set>

using namespace wobblor;

// What every test sees unless it sets devices of its own: no MIDI devices at all, so no
// test scans the machine's ports and "Midi In" has the same steps on every machine.
struct NoMidiDevices : public MidiDeviceLayer
{
    juce::StringArray getInputNames() override { return {}; }
    std::unique_ptr<Port> openInput (int, juce::MidiInputCallback&) override { return nullptr; }
};

// Three input devices that exist only in memory. send() plays the open input's driver
// thread; an open can be made to fail or to hang.
struct FakeDevices : public MidiDeviceLayer
{
    struct FakePort : public Port
    {
        explicit FakePort (FakeDevices& d) : devices (d) {}
        ~FakePort() override { devices.receiver.store (nullptr); ++devices.closes; }
        FakeDevices& devices;
    };

    juce::StringArray getInputNames() override  { return { "Fake In A", "Fake In B", "Fake In C" }; }

    std::unique_ptr<Port> openInput (int index, juce::MidiInputCallback& callback) override
    {
        ++opens;

        if (hangOnOpen)
        {
            openEntered.set_value();
            openRelease.get_future().wait();
        }

        if (failing.count (index) != 0)
            return nullptr;

        openIndex = index;
        receiver.store (&callback);
        return std::make_unique<FakePort> (*this);
    }

    void send (const juce::MidiMessage& m)
    {
        if (auto* r = receiver.load())
            r->handleIncomingMidiMessage (nullptr, m);
    }

    std::set<int> failing;
    std::atomic<juce::MidiInputCallback*> receiver { nullptr };
    std::atomic<int> opens { 0 };
    std::atomic<int> closes { 0 };
    int openIndex = -1;
    bool hangOnOpen = false;
    std::promise<void> openEntered, openRelease;
};
