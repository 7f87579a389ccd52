/*
 * Runs a probe processor over single blocks of hand-built MIDI and checks where each block is cut
 * into rendered segments and when note events reach a recording tone between them. The tone and
 * the probe write into one shared log: "seg offset+length" for each segment the tone renders, and
 * "on"/"off" entries for each note call. Every expected log is therefore the exact interleaving of
 * rendering and events. For any other tone the probe records the song position at segment start
 * instead. The last tests cover the note filter and the note queue's limit.
 */
#include "support/ProcessorProbe.h"
#include "engine/dsp/ToneBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wobblor;

namespace
{
// A tone entered before the product's own, so it is the one that hears the notes.
struct RecordingTone : public ToneBase
{
    using ToneBase::ToneBase;

    // Calls the base first so its own note handling still runs, then logs note and velocity as "on
    // note/velocity".
    void noteOn (int n, int velocity, bool retrigger, int previous) override
    {
        ToneBase::noteOn (n, velocity, retrigger, previous);
        log->push_back ("on " + std::to_string (n) + "/" + std::to_string (velocity));
    }

    // Logs only the note number and skips the base; every expected note-off in the tests below
    // shows -1 here.
    void noteOff (int n, int) override { log->push_back ("off " + std::to_string (n)); }
    // Never reports finished and renders nothing; the tone exists only to log what reaches it.
    bool isFinished() override { return false; }
    void render (int) override {}

    std::vector<std::string>* log = nullptr;
};

struct NotesProbe : public ProcessorProbe
{
    NotesProbe()
    {
        // The tone logs into the probe's own vector, so segments and note calls land in one
        // sequence in call order.
        tone.log = &log;
        addTone (tone, 0);
    }

    void processTone (ToneBase& t, juce::AudioBuffer<float>& b, int offset, int n) override
    {
        // Identity by address: only the recording tone logs segments, while any other tone records
        // the song position at the start of its segment.
        if (&t == &tone)
            log.push_back ("seg " + std::to_string (offset) + "+" + std::to_string (n));
        else
            ppqOfSegments.push_back (context->ppqPosition);

        ProcessorProbe::processTone (t, b, offset, n);
    }

    void run (int numSamples, juce::MidiBuffer midi)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        processBlock (buffer, midi);
    }

    RecordingTone tone { *this };
    std::vector<std::string> log;
    std::vector<double> ppqOfSegments;
};

using Log = std::vector<std::string>;

juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer m;
    for (auto& [message, position] : events)
        m.addEvent (message, position);
    return m;
}

TEST (Notes, NoteInTheSecondSliceSplitsIt)
{
    NotesProbe p;
    p.run (1024, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 700 } }));
    // The 1024-sample block is cut into 512-sample slices; the note at 700 splits the second slice
    // into 512+188 before the note-on and 700+324 after it.
    EXPECT_EQ (p.log, (Log { "seg 0+512", "seg 512+188", "on 60/100", "seg 700+324" }));
}

TEST (Notes, EventsAtOnePositionApplyBackToBack)
{
    NotesProbe p;
    p.run (100, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                          { juce::MidiMessage::noteOn (2, 62, (juce::uint8) 90), 0 },
                          { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0), 50 } }));
    // Events at position 0 still get an empty 0+0 segment before them, and a note-on with velocity
    // 0 arrives as a note-off.
    EXPECT_EQ (p.log, (Log { "seg 0+0", "on 60/100", "on 62/90", "seg 0+50", "off -1", "seg 50+50" }));
}

TEST (Notes, AllNotesOffAndNoteOffReachTheToneAsNoteOff)
{
    NotesProbe p;
    p.run (64, midiOf ({ { juce::MidiMessage::controllerEvent (3, 123, 0), 10 },
                         { juce::MidiMessage::noteOff (1, 60), 20 },
                         { juce::MidiMessage::controllerEvent (3, 7, 100), 30 } }));
    // Controller 123 reaches the tone as a note-off, while controller 7 at 30 does not split the
    // last segment.
    EXPECT_EQ (p.log, (Log { "seg 0+10", "off -1", "seg 10+10", "off -1", "seg 20+44" }));
}

TEST (Notes, FilterLetsOnlyItsNoteStartButPassesNoteOffs)
{
    NotesProbe p;
    p.setNoteFilter (60);
    p.run (64, midiOf ({ { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 5 },
                         { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10 },
                         { juce::MidiMessage::noteOff (1, 61), 15 },
                         { juce::MidiMessage::noteOff (1, 60), 20 },
                         { juce::MidiMessage::controllerEvent (1, 123, 0), 30 } }));
    // With the filter on 60, neither event for note 61 cuts a segment or reaches the tone; the
    // note-off of 60 and controller 123 do both.
    EXPECT_EQ (p.log, (Log { "seg 0+10", "on 60/100", "seg 10+10", "off -1", "seg 20+10", "off -1", "seg 30+34" }));
}

TEST (Notes, SegmentSeesSongPositionOfItsStartAndSliceRestoresIt)
{
    NotesProbe p;
    p.prepareToPlay (44100.0, 512);
    p.run (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 441 } }));

    ASSERT_EQ (p.ppqOfSegments.size(), 2u);
    EXPECT_DOUBLE_EQ (p.ppqOfSegments[0], 0.0);
    // 441 samples at 44100 Hz are 0.01 s, which at the tempo of 120 assumed by the final check is
    // 0.02 quarters.
    EXPECT_NEAR (p.ppqOfSegments[1], 0.02, 1e-12);
    EXPECT_NEAR (p.context->ppqPosition, 512 * 120.0 / (44100.0 * 60.0), 1e-12) << "net move is the block";
}

TEST (Notes, EventsAtOrBeyondTheBlockEndApplyAtItsEndInOrder)
{
    NotesProbe p;
    p.run (100, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100 },
                          { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 5000 } }));
    // The event at 100 equals the block length and the one at 5000 lies past it; both follow the
    // only segment, in their given order.
    EXPECT_EQ (p.log, (Log { "seg 0+100", "on 60/100", "on 61/100" }));

    p.log.clear();
    p.run (0, midiOf ({ { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0 } }));
    EXPECT_EQ (p.log, (Log { "on 62/100" })) << "a 0-sample block renders nothing";

    p.log.clear();
    p.run (10, {});
    EXPECT_EQ (p.log, (Log { "seg 0+10" })) << "nothing left over";
}

TEST (Notes, QueueOverflowDropsTheExcess)
{
    NotesProbe p;
    juce::MidiBuffer midi;
    for (int i = 0; i < NoteQueue::kCapacity + 100; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i % 512);

    p.run (512, midi);
    // All events sit in one block, so exactly the 100 beyond kCapacity count as dropped, and the
    // queue is drained by the end of the block.
    EXPECT_EQ (p.getNoteQueue().getNumDropped(), 100);
    EXPECT_TRUE (p.getNoteQueue().isEmpty());
}
} // namespace
