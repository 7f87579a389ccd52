/*
 * Turns incoming MIDI note-ons, note-offs and all-notes-off into timed events in a queue, then
 * renders each sub-block in slices cut at those events, so a note takes effect at its own sample.
 * processMidi fills the queue, processSubBlock renders up to each event and applies it, and
 * endBlock applies what is left. Each slice runs the oscilloscope, the tone hooks and every
 * registered tone over the same span of the buffer.
 */
#include "AudioProcessorNotesBase.h"
#include "../dsp/OscilloscopeProcessor.h"
#include "../dsp/ToneBase.h"

AudioProcessorNotesBase::AudioProcessorNotesBase() = default;

AudioProcessorNotesBase::~AudioProcessorNotesBase()
{
    // The tone pointers are cleared before the oscilloscope goes; the tones themselves were only
    // registered by address and are not deleted here.
    activeTones.clear();
    oscilloscope.reset();
}

void AudioProcessorNotesBase::setOscilloscope (OscilloscopeProcessor* p)
{
    oscilloscope.reset (p);
}

void AudioProcessorNotesBase::addTone (ToneBase& tone, int key)
{
    activeTones.emplace (key, &tone);
}

void AudioProcessorNotesBase::processMidi (juce::MidiBuffer& midi)
{
    // Events at or past the block's end stay queued until endBlock applies them.
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        const int position = juce::jmax (0, metadata.samplePosition);
        // A filter of -1 lets every note through, otherwise only that one note number passes;
        // controller 123 below ignores the filter.
        const bool passes = noteFilter == -1 || noteFilter == message.getNoteNumber();

        // With true, a note-on of velocity 0 counts as a note-off, and isNoteOn(false) then never
        // sees it as a note-on.
        if (message.isNoteOff (true))
        {
            if (passes)
                noteQueue.push ({ position, message.getNoteNumber(), kNoteOff, 0 });
        }
        else if (message.isNoteOn (false))
        {
            if (passes)
                noteQueue.push ({ position, message.getNoteNumber(), kNoteOn, message.getVelocity() });
        }
        else if (message.isController() && message.getControllerNumber() == 123)
        {
            noteQueue.push ({ position, 0, kAllNotesOff, 0 });
        }
    }
}

void AudioProcessorNotesBase::processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                               int offset, int n)
{
    int f = 0;

    // Example with n = 64 and events at 10, 10 and 30: slices 0–10, 10–30 and 30–64 are rendered,
    // and both events at 10 are applied together before the second slice.
    while (! noteQueue.isEmpty() && noteQueue.front().samplePosition < n)
    {
        const int g = noteQueue.front().samplePosition;
        renderSegment (buffer, midi, offset + f, g - f);

        while (! noteQueue.isEmpty() && noteQueue.front().samplePosition == g)
        {
            applyNote (noteQueue.front());
            noteQueue.popFront();
        }

        advanceTransport (g - f);
        f = g;
    }

    renderSegment (buffer, midi, offset + f, n - f);

    // The segment advances add up to f, and this takes them back, so the sub-block as a whole
    // leaves the transport where it found it.
    if (f != 0)
        advanceTransport (-f);

    noteQueue.shiftPositions (n);
}

void AudioProcessorNotesBase::endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Events that lay at or beyond the block's end (or came with an empty block) take
    // effect now, in order, rather than overrunning a slice.
    while (! noteQueue.isEmpty())
    {
        applyNote (noteQueue.front());
        noteQueue.popFront();
    }
}

void AudioProcessorNotesBase::renderSegment (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                             int offset, int count)
{
    if (oscilloscope != nullptr)
        oscilloscope->beginSegment (buffer, offset, count);

    beginTones (count);

    for (auto& [key, tone] : activeTones)
        processTone (*tone, buffer, offset, count);

    endTones (buffer, midi, offset, count);

    if (oscilloscope != nullptr)
        oscilloscope->endSegment (buffer, midi, offset, count);
}

void AudioProcessorNotesBase::applyNote (const NoteEvent& event)
{
    if (activeTones.empty())
        return;

    // Only the first entry of activeTones ever receives notes.
    auto* tone = activeTones.begin()->second;

    if (event.noteKind == kNoteOn)
    {
        if (oscilloscope != nullptr)
            oscilloscope->noteStarted (event);

        tone->noteOn (event.note, event.velocity, true, -1);
    }
    else
    {
        // Every event that is not a note-on, all-notes-off included, releases the tone this same
        // way.
        tone->noteOff (-1, 0);
    }
}
