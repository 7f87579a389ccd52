#include "MidiDeviceLayer.h"

#include <atomic>
#include <mutex>

namespace wobblor
{

namespace
{
std::atomic<MidiDeviceLayer*> overrideLayer { nullptr };

// JUCE's ALSA client behind every device call is a process-wide object that is not safe
// to create, use and destroy from several threads at once, and hosts build instances on
// any thread. Every driver call goes through this lock; none is made on the audio thread.
std::mutex& driverLock()
{
    static std::mutex m;
    return m;
}

// Lists are taken once, so that a device's place in them stays its "Midi In" step.
class SystemMidiDeviceLayer : public MidiDeviceLayer
{
public:
    SystemMidiDeviceLayer()
    {
        const std::lock_guard<std::mutex> lock (driverLock());
        inputs = juce::MidiInput::getAvailableDevices();
    }

    juce::StringArray getInputNames() override   { return namesOf (inputs); }

    std::unique_ptr<Port> openInput (int index, juce::MidiInputCallback& receiver) override
    {
        if (! juce::isPositiveAndBelow (index, inputs.size()))
            return nullptr;

        const std::lock_guard<std::mutex> lock (driverLock());
        auto device = juce::MidiInput::openDevice (inputs.getReference (index).identifier, &receiver);

        if (device == nullptr)
            return nullptr;

        device->start();
        return std::make_unique<InputPort> (std::move (device));
    }

private:
    struct InputPort : public Port
    {
        explicit InputPort (std::unique_ptr<juce::MidiInput> d) : device (std::move (d)) {}
        ~InputPort() override
        {
            const std::lock_guard<std::mutex> lock (driverLock());
            device->stop();
            device.reset();
        }
        std::unique_ptr<juce::MidiInput> device;
    };

    static juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::StringArray names;

        for (const auto& d : devices)
            names.add (d.name);

        return names;
    }

    juce::Array<juce::MidiDeviceInfo> inputs;
};

// Hands out the override without taking it over.
class BorrowedMidiDeviceLayer : public MidiDeviceLayer
{
public:
    explicit BorrowedMidiDeviceLayer (MidiDeviceLayer& l) noexcept : layer (l) {}

    juce::StringArray getInputNames() override   { return layer.getInputNames(); }

    std::unique_ptr<Port> openInput (int index, juce::MidiInputCallback& receiver) override
    {
        return layer.openInput (index, receiver);
    }

private:
    MidiDeviceLayer& layer;
};
} // namespace

std::unique_ptr<MidiDeviceLayer> MidiDeviceLayer::create()
{
    if (auto* layer = overrideLayer.load())
        return std::make_unique<BorrowedMidiDeviceLayer> (*layer);

    return std::make_unique<SystemMidiDeviceLayer>();
}

MidiDeviceLayer* MidiDeviceLayer::setOverride (MidiDeviceLayer* layer) noexcept
{
    return overrideLayer.exchange (layer);
}

}   // namespace wobblor
