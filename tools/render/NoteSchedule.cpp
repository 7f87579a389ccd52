/*
 * Turns command-line notes and standard MIDI files into one list of MIDI messages stamped with
 * samples, then serves it to a render block by block. Beats become samples at the fixed tempo and
 * rate given at construction. Each add re-sorts the whole list, which fill's binary search and the
 * note-off-first order depend on.
 */
#include "NoteSchedule.h"
#include "RenderError.h"

#include <algorithm>
#include <cmath>

juce::int64 NoteSchedule::sampleOfBeat (double beat) const noexcept
{
    // Example: beat 2 at 120 bpm and 48000 Hz is 2 × 0.5 s × 48000, sample 48000, rounded to the
    // nearest sample.
    return (juce::int64) std::llround (beat * 60.0 / bpm * sampleRate);
}

void NoteSchedule::addNotes (const std::vector<RenderOptions::NoteSetting>& notes)
{
    for (const auto& n : notes)
    {
        // Held for one beat, or until the same key is struck again.
        double offBeat = n.beat + 1.0;

        // Example: key 60 at beats 0 and 0.5 ends the first note at 0.5, on the same sample as the
        // second note-on. sort puts the off first, so the second note is not cut.
        for (const auto& other : notes)
            if (other.note == n.note && other.beat > n.beat && other.beat < offBeat)
                offBeat = other.beat;

        events.push_back ({ sampleOfBeat (n.beat), juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity) });
        events.push_back ({ sampleOfBeat (offBeat), juce::MidiMessage::noteOff (1, n.note) });
    }

    sort();
}

void NoteSchedule::addMidiFile (const juce::File& file)
{
    if (! file.existsAsFile())
        throw RenderError ("MIDI file not found: " + file.getFullPathName().toStdString());

    juce::FileInputStream stream (file);
    juce::MidiFile midi;

    if (! stream.openedOk())
        throw RenderError ("cannot read MIDI file " + file.getFullPathName().toStdString());

    int fileType = 0;

    if (! midi.readFrom (stream, true, &fileType))
        throw RenderError (file.getFullPathName().toStdString() + " is not a standard MIDI file");

    const short timeFormat = midi.getTimeFormat();

    // A non-positive time format is SMPTE timing, whose stamps become seconds here. A positive one
    // is ticks per quarter note, and those stamps stay in ticks.
    if (timeFormat <= 0)
        midi.convertTimestampTicksToSeconds();

    // Events of all tracks are merged into one list.
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto* track = midi.getTrack (t);

        for (const auto* holder : *track)
        {
            const auto& m = holder->message;

            // Channel messages only: tempo and other meta events mean nothing to a
            // render at a fixed tempo.
            if (m.isMetaEvent() || m.isSysEx() || m.getChannel() == 0)
                continue;

            // Ticks divided by ticks per quarter give beats at the tool's own tempo, so the file's
            // tempo is ignored. Example: 960 ticks at 480 per quarter is beat 2.
            const auto sample = timeFormat > 0 ? sampleOfBeat (m.getTimeStamp() / timeFormat)
                                               : (juce::int64) std::llround (m.getTimeStamp() * sampleRate);
            events.push_back ({ sample, m });
        }
    }

    sort();
}

void NoteSchedule::sort()
{
    // stable_sort keeps insertion order among events that share a sample and a kind.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
    {
        if (a.sample != b.sample)
            return a.sample < b.sample;

        return a.message.isNoteOff() && ! b.message.isNoteOff();
    });
}

void NoteSchedule::fill (juce::MidiBuffer& buffer, juce::int64 start, int numSamples) const
{
    buffer.clear();

    // Binary search for the first event at or after `start`, which relies on the sorted order.
    auto it = std::lower_bound (events.begin(), events.end(), start,
                                [] (const Event& e, juce::int64 s) { return e.sample < s; });

    for (; it != events.end() && it->sample < start + numSamples; ++it)
        buffer.addEvent (it->message, (int) (it->sample - start));
}

int NoteSchedule::countNoteOnsFrom (juce::int64 sample) const
{
    // A linear count over all events; it does not depend on the order.
    return (int) std::count_if (events.begin(), events.end(),
                                [sample] (const Event& e) { return e.sample >= sample && e.message.isNoteOn(); });
}
