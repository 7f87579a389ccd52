/*
 * Tests how the processor takes MIDI from an input device as well as from the host. The fixture
 * builds a ProcessorProbe while FakeDevices stands in for the system's devices. It then drives the
 * "Midi In" and channel parameters and services device requests on the test thread. Device
 * messages wait in the callback until processMidi merges them into the host buffer at sample 0,
 * and with a device open the block's end empties that buffer. Open failures come back as
 * message-screen events caught by ScreenListener. Later tests run blocks on other threads to check
 * that opening never stalls audio, that overflow drops whole messages, that merging allocates
 * nothing, and that the hand-over survives a flood.
 */
#include "support/AllocationCounter.h"
#include "support/FakeMidiDevices.h"
#include "support/ProcessorProbe.h"
#include "engine/dsp/WaveLfo.h"
#include "engine/events/EventHandler.h"
#include "engine/events/EventIds.h"
#include "engine/midi/MidiDeviceLayer.h"
#include "engine/midi/MidiPortsProcessor.h"
#include "plugin/ToneWobblor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace wobblor;

// Silences deprecated-declaration warnings from here down to the matching end macro at the foot of
// the file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Hears the message-screen events the processor posts.
struct ScreenListener : public EventHandler
{
    // Subscribes in the constructor, so every message-screen post made after construction is
    // recorded in arrival order.
    explicit ScreenListener (EventDispatcher& d) : EventHandler (&d) { subscribe (kEventMessageScreen); }
    void respond (const Event& e) override { texts.push_back (e.getString()); }
    std::vector<juce::String> texts;
};

// Copies each event's position and message out in iteration order, so a snapshot survives the
// buffer being rewritten or cleared.
std::vector<std::pair<int, juce::MidiMessage>> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<std::pair<int, juce::MidiMessage>> out;
    for (const auto m : midi)
        out.emplace_back (m.samplePosition, m.getMessage());
    return out;
}

// Compares sizes first so memcmp never reads past the shorter message; a byte match also catches a
// changed channel or status, not just a changed note.
bool sameBytes (const juce::MidiMessage& a, const juce::MidiMessage& b)
{
    return a.getRawDataSize() == b.getRawDataSize()
        && std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) == 0;
}

struct MidiPorts : public ::testing::Test
{
    FakeDevices devices;
    std::unique_ptr<ScreenListener> screen;   // outlives the processor that posts to it
    std::unique_ptr<ProcessorProbe> p;

    MidiPorts()
    {
        // The fake is installed only while the probe is built, and the previous override is
        // restored at once. The tests still see opens on devices afterwards, so the probe keeps
        // the layer it was built with.
        auto* previous = MidiDeviceLayer::setOverride (&devices);
        p = std::make_unique<ProcessorProbe>();
        MidiDeviceLayer::setOverride (previous);
        // Made after the probe because it needs the probe's dispatcher.
        screen = std::make_unique<ScreenListener> (p->dispatcher);
    }

    // The probe hands back a base reference; the cast assumes its concrete type.
    MidiPortsProcessor& ports() { return static_cast<MidiPortsProcessor&> (*p->getMidiPortsProcessor()); }

    // As the drain applies it, on this thread; the device follows at the next service.
    void requestDevice (int step) { p->applyParameter (ParameterTable::kMidiIn, valueOfStep (step, 4)); }
    // Four steps: 0 is no device and 1 to 3 are the three fake inputs, so step 2 opens index 1.
    // Servicing straight away makes the open happen before the call returns.
    void selectDevice (int step)   { requestDevice (step); ports().serviceDeviceRequests(); }
    // Seventeen steps: 0 lets every channel through, 1 to 16 pick one channel.
    void setChannel (int channel) { p->applyParameter (ParameterTable::kMidiInChannel, valueOfStep (channel, 17)); }

    // Runs the whole processBlock on a cleared stereo buffer, not just the MIDI stage.
    void process (juce::MidiBuffer& midi, int numSamples = 512)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        p->processBlock (buffer, midi);
    }
};

TEST_F (MidiPorts, DeviceListFixesTheStepsOfMidiIn)
{
    // Three device names plus the "none" step give the four steps checked next.
    EXPECT_EQ (ports().getMidiInputNames(), juce::StringArray ({ "Fake In A", "Fake In B", "Fake In C" }));
    EXPECT_EQ (p->getParameterEntry (ParameterTable::kMidiIn)->numSteps, 4);
    // The table entry is the model's own midiIn object, not a copy.
    EXPECT_EQ (p->getParameterEntry (ParameterTable::kMidiIn), p->model->midiIn.get());
    EXPECT_TRUE (ports().hasNoMidiInput());
    // Building the processor opens nothing until a request is serviced.
    EXPECT_EQ (devices.opens, 0);
}

// "Midi In" 0: no device, and the host's MIDI passes unchanged whatever the channel.
TEST_F (MidiPorts, HostMidiUntouchedWithoutDevice)
{
    selectDevice (1);
    setChannel (0);
    devices.send (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100));
    // Closing the device also discards the note sent while it was open: the block below sees only
    // the host's two events.
    selectDevice (0);
    EXPECT_EQ (devices.closes, 1);
    EXPECT_TRUE (ports().hasNoMidiInput());
    // The channel filter applies only to device messages, so a channel-4 host note survives a
    // channel-3 setting.
    setChannel (3);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (4, 50, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::midiClock(), 20);
    const auto before = eventsOf (midi);

    process (midi);

    const auto after = eventsOf (midi);
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (after[i].first, before[i].first);
        EXPECT_TRUE (sameBytes (after[i].second, before[i].second));
    }

    EXPECT_EQ (p->getTone().note, 50) << "a channel-4 host note still plays";
}

// Device messages are filtered by channel and land at sample 0, after any host event at 0
// and before later ones. The block's end empties the host buffer.
TEST_F (MidiPorts, ChannelFilterAndSampleZero)
{
    selectDevice (2);
    ASSERT_FALSE (ports().hasNoMidiInput());
    EXPECT_EQ (devices.openIndex, 1);

    const juce::MidiMessage sent[] = {
        juce::MidiMessage::noteOn (3, 61, (juce::uint8) 100),
        juce::MidiMessage::noteOn (4, 62, (juce::uint8) 100),
        juce::MidiMessage::midiClock(),
        juce::MidiMessage::songPositionPointer (16),
        juce::MidiMessage::createSysExMessage ("\x01\x02", 2),
        juce::MidiMessage::controllerEvent (3, 7, 64),
    };

    // Indexes into sent. Channel 0 passes all six, including clock, song position and sysex.
    // Channel 3 passes only the channel-3 note and controller (0 and 5), and channel 4 passes only
    // note 1. Channels 16 and 1 match nothing, and no channel setting other than 0 lets the system
    // messages through.
    const struct { int channel; std::vector<int> passed; } cases[] = {
        { 0, { 0, 1, 2, 3, 4, 5 } }, { 3, { 0, 5 } }, { 4, { 1 } }, { 16, {} }, { 1, {} },
    };

    for (const auto& c : cases)
    {
        setChannel (c.channel);
        for (const auto& m : sent)
            devices.send (m);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 1), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 1), 100);
        // Only the merge stage runs here, so the buffer is inspected before anything consumes it.
        ports().processMidi (midi);

        const auto got = eventsOf (midi);
        // The two extra events are the host notes at samples 0 and 100.
        ASSERT_EQ (got.size(), c.passed.size() + 2) << "channel " << c.channel;
        EXPECT_EQ (got.front().second.getNoteNumber(), 40);
        EXPECT_EQ (got.back().first, 100);
        EXPECT_EQ (got.back().second.getNoteNumber(), 41);

        for (size_t i = 0; i < c.passed.size(); ++i)
        {
            // Passed device messages occupy slots 1 to n, all at sample 0, in the order they were
            // sent.
            EXPECT_EQ (got[i + 1].first, 0);
            EXPECT_TRUE (sameBytes (got[i + 1].second, sent[c.passed[i]])) << "channel " << c.channel << " #" << i;
        }

        juce::AudioBuffer<float> buffer (2, 1);
        ports().endBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
    }
}

// The whole block: a device note retriggers the oscillator at sample 0 of the next block,
// host notes still play, and the host buffer comes back empty.
TEST_F (MidiPorts, DeviceNotesPlayFromTheNextBlock)
{
    // Seven speed types; the retriggering hertz mode makes each note-on restart the LFO, which the
    // phase check below relies on.
    p->applyParameter (ParameterTable::kSpeedType, valueOfStep (WaveLfo::kHertzRetrig, 7));
    selectDevice (1);
    setChannel (0);

    juce::MidiBuffer midi;
    process (midi);
    // Sent between blocks, the note waits in the callback until the next block merges it.
    devices.send (juce::MidiMessage::noteOn (2, 70, (juce::uint8) 100));
    EXPECT_NE (p->getTone().note, 70) << "not before the next block";

    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 5);
    process (midi);
    EXPECT_EQ (p->getTone().note, 70);
    // Restarted at sample 0 and then advanced a full 512-sample block at an assumed 44100 Hz. At 5
    // Hz, for example, that gives 5 × 512 / 44100 ≈ 0.058.
    EXPECT_NEAR (p->getTone().lfo->phase, p->getTone().lfo->frequency * 512.0 / 44100.0, 1e-9) << "restarted at sample 0";
    EXPECT_TRUE (midi.isEmpty());

    devices.send (juce::MidiMessage::noteOn (2, 71, (juce::uint8) 100));
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 300);
    process (midi);
    // The device note lands at sample 0 and the host note at 300, so the host's note is the last
    // played.
    EXPECT_EQ (p->getTone().note, 45) << "the host's note comes after the device's";
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (MidiPorts, OctaveAndNoteGiveTheFilter)
{
    // Octave 0 means no filter (-1). Otherwise the filter is (octave − 1) × 12 + note: 5/9 gives 4
    // × 12 + 9 = 57, and 10/11 gives 119. The table accepts 11/8 as 128 but treats 11/9 (129) as
    // out of range.
    const struct { int octave; int note; int filter; } cases[] = {
        { 0, 9, -1 }, { 5, 9, 57 }, { 11, 9, -1 }, { 1, 0, 0 }, { 11, 8, 128 }, { 10, 11, 119 }, { 0, 0, -1 },
    };

    for (const auto& c : cases)
    {
        p->applyParameter (ParameterTable::kMidiInOctave, valueOfStep (c.octave, 12));
        p->applyParameter (ParameterTable::kMidiInNote, valueOfStep (c.note, 12));
        EXPECT_EQ (p->getNoteFilter(), c.filter) << c.octave << "/" << c.note;
    }
}

// A device that cannot be opened, or a step past the list, shows the error once per
// attempt and leaves MIDI on the host.
TEST_F (MidiPorts, FailingDeviceShowsTheErrorAndStaysOnHost)
{
    const juce::String error ("Error\nCannot open this MIDI port. Please choose another MIDI port.");
    // Index 2 is the device that step 3 opens.
    devices.failing = { 2 };

    selectDevice (3);
    ASSERT_EQ (screen->texts.size(), 1u);
    EXPECT_EQ (screen->texts[0], error);
    EXPECT_TRUE (screen->texts[0].containsChar ('\n'));
    EXPECT_TRUE (ports().hasNoMidiInput());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 3);
    process (midi);
    // With no device open the host buffer is not emptied.
    EXPECT_EQ (midi.getNumEvents(), 1) << "host MIDI is left alone";

    // Step 9 is beyond the four steps; it still posts the error but, as the open count shows,
    // never calls the driver.
    ports().steppedParameterChanged (ParameterTable::kMidiIn, 9);
    ports().serviceDeviceRequests();
    ASSERT_EQ (screen->texts.size(), 2u);
    EXPECT_EQ (screen->texts[1], error);
    EXPECT_EQ (devices.opens, 1) << "a step past the list never reaches the driver";

    selectDevice (1);
    EXPECT_FALSE (ports().hasNoMidiInput());
    // A successful open posts nothing.
    EXPECT_EQ (screen->texts.size(), 2u);
}

// Requests made since the last service collapse into the latest.
TEST_F (MidiPorts, OnlyTheLatestRequestIsCarriedOut)
{
    requestDevice (1);
    requestDevice (2);
    requestDevice (3);
    // One service carries out only step 3 (index 2); the earlier two requests never open anything.
    ports().serviceDeviceRequests();
    EXPECT_EQ (devices.opens, 1);
    EXPECT_EQ (devices.openIndex, 2);

    ports().serviceDeviceRequests();
    EXPECT_EQ (devices.opens, 1) << "nothing new to do";
}

// The audio thread never calls into the driver: it only records the request, and a
// service that hangs in the driver does not hold audio up.
TEST_F (MidiPorts, OpeningNeverRunsOnTheAudioThread)
{
    p->expireAllHolds();
    // Goes through setParameter rather than applyParameter, so the change reaches the ports from
    // inside the block on the audio thread.
    p->setParameter (ParameterTable::kMidiIn, valueOfStep (1, 4));

    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        // Holds the callback lock the way a host's audio callback would.
        const juce::ScopedLock lock (p->getCallbackLock());
        process (midi);
    });
    audio.join();

    EXPECT_EQ (devices.opens, 0);
    EXPECT_TRUE (ports().hasNoMidiInput());

    // The fake's open now blocks until openRelease is set, and openEntered signals that the
    // service thread is inside it.
    devices.hangOnOpen = true;
    auto entered = devices.openEntered.get_future();
    std::thread service ([&] { ports().serviceDeviceRequests(); });
    entered.wait();

    // These 50 blocks run while the service sits in the driver; they can only finish if nothing on
    // the audio path waits for that open.
    auto blocks = std::async (std::launch::async, [&]
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < 50; ++i)
        {
            const juce::ScopedLock lock (p->getCallbackLock());
            process (midi);
        }
    });

    // Generous: the blocks need a few milliseconds; a stalled audio thread never ends.
    const bool finished = blocks.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
    // Released after the timed wait whether or not the blocks finished, so the service thread can
    // always be joined.
    devices.openRelease.set_value();
    service.join();
    blocks.wait();

    EXPECT_TRUE (finished) << "audio waited for the driver";
    EXPECT_FALSE (ports().hasNoMidiInput());
}

// A full ring drops the newest messages whole; what was kept arrives in order.
TEST_F (MidiPorts, OverflowDropsWholeMessagesInOrder)
{
    selectDevice (1);
    setChannel (0);
    constexpr int kSent = 1500;

    // Pitch-wheel values 0 to 1499 mark each message's place, so order and gaps show up below.
    for (int i = 0; i < kSent; ++i)
        devices.send (juce::MidiMessage::pitchWheel (1, i));

    // A 40-byte sysex framed by start and end bytes, sent after the ring is already full.
    std::vector<uint8_t> big (40, 0x11);
    big.front() = 0xf0;
    big.back() = 0xf7;
    devices.send (juce::MidiMessage (big.data(), (int) big.size()));

    juce::MidiBuffer midi;
    ports().processMidi (midi);
    const auto got = eventsOf (midi);

    // The first kCapacity pitch wheels are kept, values 0 up to kCapacity − 1 in order.
    ASSERT_EQ (got.size(), MidiInputCallback::kCapacity);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ (got[i].second.getPitchWheelValue(), (int) i);

    // Every pitch wheel past capacity counts as one drop, and the sysex adds exactly one more: it
    // is dropped whole, not cut to fit.
    EXPECT_EQ (ports().getCallback().getDroppedCount(), (uint64_t) (kSent - (int) MidiInputCallback::kCapacity + 1));
    juce::AudioBuffer<float> buffer (2, 1);
    ports().endBlock (buffer, midi);

    devices.send (juce::MidiMessage::pitchWheel (1, 7));
    ports().processMidi (midi);
    ASSERT_EQ (midi.getNumEvents(), 1) << "room again once taken";
    ports().endBlock (buffer, midi);
}

// Merging device messages into the host's buffer never touches the heap.
TEST_F (MidiPorts, MergingAllocatesNothing)
{
    selectDevice (1);
    setChannel (0);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Reserves the buffer so adding events in the block does not grow it.
    midi.ensureSize (2048);   // as the plug-in wrappers do
    // One warm-up block before counting starts.
    process (midi);

    long allocations = 0;
    for (int round = 0; round < 20; ++round)
    {
        for (int i = 0; i < 200; ++i)
            devices.send (juce::MidiMessage::noteOn (1 + i % 16, 30 + i % 60, (juce::uint8) (1 + i % 127)));

        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), round * 20);
        buffer.clear();
        const long before = AllocationCounter::count();
        {
            AllocationCounter::Scope scope;
            p->processBlock (buffer, midi);
        }
        allocations += AllocationCounter::count() - before;
        EXPECT_TRUE (midi.isEmpty());
    }

    EXPECT_EQ (allocations, 0);
}

// A real ALSA sequencer port, where the machine has one.
TEST (MidiPortsAlsa, VirtualPortReachesTheProcessor)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "no ALSA sequencer on this machine";

    const juce::String name ("Wobblor Test Port");
    // A virtual output port shows up as an input device named after it.
    auto port = juce::MidiOutput::createNewDevice (name);
    if (port == nullptr)
        GTEST_SKIP() << "cannot create a virtual port";

    // The system's devices, for once.
    auto* previous = MidiDeviceLayer::setOverride (nullptr);
    ProcessorProbe p;
    MidiDeviceLayer::setOverride (previous);
    auto& ports = static_cast<MidiPortsProcessor&> (*p.getMidiPortsProcessor());
    const int index = ports.getMidiInputNames().indexOf (name);
    ASSERT_GE (index, 0);

    const int numSteps = p.getParameterEntry (ParameterTable::kMidiIn)->numSteps;
    p.applyParameter (ParameterTable::kMidiInChannel, 0.0f);
    // Step index + 1 because step 0 means no device; the step count comes from the entry since the
    // system's list length varies.
    p.applyParameter (ParameterTable::kMidiIn, valueOfStep (index + 1, numSteps));
    ports.serviceDeviceRequests();
    ASSERT_FALSE (ports.hasNoMidiInput());

    port->sendMessageNow (juce::MidiMessage::noteOn (1, 66, (juce::uint8) 100));

    // Polls for up to 200 × 10 ms for the sequencer to deliver the note.
    for (int i = 0; i < 200 && ! ports.getCallback().hasPending(); ++i)
        juce::Thread::sleep (10);

    juce::MidiBuffer midi;
    ports.processMidi (midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 66);
    juce::AudioBuffer<float> buffer (2, 1);
    ports.endBlock (buffer, midi);
}

// A driver thread floods channel 3 and 4 messages while the audio thread takes them:
// every message arrives whole, in order, only from channel 3, and none is lost except
// those counted as dropped. Then devices are switched while the flood and the blocks go
// on. Run under ThreadSanitizer to prove the hand-over.
TEST (ThreadStress, MidiPortFlood)
{
    FakeDevices devices;
    auto* previous = MidiDeviceLayer::setOverride (&devices);
    ProcessorProbe p;
    MidiDeviceLayer::setOverride (previous);
    auto& ports = static_cast<MidiPortsProcessor&> (*p.getMidiPortsProcessor());

    p.applyParameter (ParameterTable::kMidiIn, valueOfStep (1, 4));
    // Channel 3, so the channel-4 half of the flood is filtered out.
    p.applyParameter (ParameterTable::kMidiInChannel, valueOfStep (3, 17));
    ports.serviceDeviceRequests();
    ASSERT_FALSE (ports.hasNoMidiInput());

    constexpr int kMessages = 60000;
    std::atomic<bool> producing { true };

    std::thread driver ([&]
    {
        for (int i = 0; i < kMessages; ++i)
        {
            // Values wrap at the 14-bit pitch-wheel range, 16384.
            devices.send (juce::MidiMessage::pitchWheel (3, i & 0x3fff));
            devices.send (juce::MidiMessage::pitchWheel (4, i & 0x3fff));
        }
        producing = false;
    });

    long received = 0;
    int last = -1;
    bool wellFormed = true;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // The producer clears the flag only after its last send, so once it is false hasPending covers
    // whatever is still queued.
    while (producing || ports.getCallback().hasPending())
    {
        ports.processMidi (midi);

        for (const auto m : midi)
        {
            const auto message = m.getMessage();
            const int value = message.isPitchWheel() ? message.getPitchWheelValue() : -1;
            // Every kept message must sit at sample 0, be a channel-3 pitch wheel, and differ from
            // the previous value modulo 16384; a repeat would show a message delivered twice.
            wellFormed = wellFormed && m.samplePosition == 0 && message.getChannel() == 3
                      && value >= 0 && (last < 0 || ((value - last) & 0x3fff) != 0);
            last = value;
            ++received;
        }

        ports.endBlock (buffer, midi);
    }

    driver.join();
    EXPECT_TRUE (wellFormed);
    // Each of the 60000 channel-3 messages is either received or counted as dropped.
    EXPECT_EQ (received + (long) ports.getCallback().getDroppedCount(), (long) kMessages);
    EXPECT_GT (received, 0);

    // Now with whole blocks on an audio thread, and device switches on this thread.
    producing = true;
    std::atomic<bool> audioRunning { true };

    std::thread flood ([&]
    {
        for (int i = 0; producing; ++i)
            devices.send (juce::MidiMessage::noteOn (3, i % 128, (juce::uint8) 100));
    });

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> b (2, 128);
        juce::MidiBuffer m;
        m.ensureSize (2048);
        while (audioRunning)
        {
            b.clear();
            const juce::ScopedLock lock (p.getCallbackLock());
            // Takes the callback lock per block, as a host would, while this thread keeps
            // servicing requests.
            p.processBlock (b, m);
        }
    });

    for (int k = 0; k < 300; ++k)
    {
        // Cycles through steps 0 to 3. Step 0 closes whatever is open, so every non-zero step is a
        // real change and opens a device.
        ports.steppedParameterChanged (ParameterTable::kMidiIn, k % 4);
        ports.serviceDeviceRequests();
        std::this_thread::yield();
    }

    producing = false;
    flood.join();
    audioRunning = false;
    audio.join();
    // The one open from the first phase plus 225 from the switches: 75 each of steps 1, 2 and 3
    // out of the 300 requests.
    EXPECT_EQ (devices.opens, 1 + 225);
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
