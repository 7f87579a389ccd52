#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The MIDI events of a render, placed on samples: notes from the command line and from a
// standard MIDI file. Events are sorted by time, note-offs before note-ons on the same
// sample.
class NoteSchedule
{
public:
    NoteSchedule (double rate, double tempo) : sampleRate (rate), bpm (tempo) {}

    void addNotes (const std::vector<RenderOptions::NoteSetting>& notes);

    // Throws RenderError if the file cannot be read.
    void addMidiFile (const juce::File& file);

    // Events in [start, start + numSamples), with positions relative to start.
    void fill (juce::MidiBuffer& buffer, juce::int64 start, int numSamples) const;

    struct Event
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    const std::vector<Event>& getEvents() const noexcept { return events; }

    // Note-ons at or after this sample (which will not be heard).
    int countNoteOnsFrom (juce::int64 sample) const;

private:
    juce::int64 sampleOfBeat (double beat) const noexcept;
    void sort();

    double sampleRate, bpm;
    std::vector<Event> events;
};
