#include "AudioProcessorNotesBase.h"
#include "engine/dsp/OscilloscopeProcessor.h"
#include "engine/dsp/ToneBase.h"
#include "engine/dsp/WaveProcessor.h"

namespace wobblor
{

AudioProcessorNotesBase::AudioProcessorNotesBase (const std::vector<uint8_t>& factoryBank)
    : AudioProcessorBase (factoryBank)
{
}

AudioProcessorNotesBase::~AudioProcessorNotesBase()
{
    // Stopped before the waves go, should the derived processor not have stopped it.
    idleWorker.timer.stop();
    activeTones.clear();
    oscilloscope.reset();
    useWaves (nullptr, nullptr);
    waveProcessor.reset();
}

void AudioProcessorNotesBase::setWaveProcessor (WaveProcessor* p)
{
    waveProcessor.reset (p);
    useWaves (p, p);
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
    // Events at or past the block's end stay queued until endBlock applies them. The raw
    // bytes are read in place: building a juce::MidiMessage would allocate for SysEx.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;

        const auto* bytes = metadata.data;
        const int status = bytes[0] & 0xf0;
        const int note = bytes[1];
        const int velocity = bytes[2];
        const int position = juce::jmax (0, metadata.samplePosition);
        const bool passes = noteFilter == -1 || noteFilter == note;

        if (status == 0x80 || (status == 0x90 && velocity == 0))
        {
            if (passes)
                noteQueue.push ({ position, note, kNoteOff, 0 });
        }
        else if (status == 0x90)
        {
            if (passes)
                noteQueue.push ({ position, note, kNoteOn, velocity });
        }
        else if (status == 0xb0 && note == 123)
        {
            noteQueue.push ({ position, 0, kAllNotesOff, 0 });
        }
    }
}

void AudioProcessorNotesBase::processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                               int offset, int n)
{
    int hits[kMaxHitsPerSlice];
    const int numHits = findHits (buffer, offset, n, hits, kMaxHitsPerSlice);
    int h = 0;
    int f = 0;

    for (;;)
    {
        // The next note or hit in this slice, whichever comes first.
        const int noteAt =
            ! noteQueue.isEmpty() && noteQueue.front().samplePosition < n ? noteQueue.front().samplePosition : n;
        const int g = h < numHits && hits[h] < noteAt ? hits[h] : noteAt;

        if (g >= n)
            break;

        renderSegment (buffer, midi, offset + f, g - f);

        while (! noteQueue.isEmpty() && noteQueue.front().samplePosition == g)
        {
            applyNote (noteQueue.front());
            noteQueue.popFront();
        }

        for (; h < numHits && hits[h] == g; ++h)
            applyHit (g);

        advanceTransport (g - f);
        f = g;
    }

    renderSegment (buffer, midi, offset + f, n - f);

    if (f != 0)
        advanceTransport (-f);

    noteQueue.shiftPositions (n);
}

void AudioProcessorNotesBase::endBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Events that lay at or beyond the block's end (or came with an empty block) take
    // effect now, in order, rather than overrunning a slice.
    while (! noteQueue.isEmpty())
    {
        applyNote (noteQueue.front());
        noteQueue.popFront();
    }

    // After the notes, so the view also gets what a note-on's reset left.
    if (oscilloscope != nullptr)
        oscilloscope->endBlock (buffer, midi);
}

void AudioProcessorNotesBase::renderSegment (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                             int offset, int count)
{
    if (oscilloscope != nullptr)
        oscilloscope->beginSegment (buffer, offset, count);

    for (auto& [key, tone] : activeTones)
        processTone (*tone, buffer, offset, count);

    if (oscilloscope != nullptr)
        oscilloscope->endSegment (buffer, midi, offset, count);
}

void AudioProcessorNotesBase::applyHit (int position)
{
    if (activeTones.empty())
        return;

    auto* tone = activeTones.begin()->second;

    if (oscilloscope != nullptr)
        oscilloscope->noteStarted ({ position, tone->note, kNoteOn, 127 });

    tone->retrigger();
}

void AudioProcessorNotesBase::applyNote (const NoteEvent& event)
{
    if (activeTones.empty())
        return;

    auto* tone = activeTones.begin()->second;

    if (event.noteKind == kNoteOn)
    {
        if (oscilloscope != nullptr)
            oscilloscope->noteStarted (event);

        tone->noteOn (event.note, event.velocity, true, -1);
    }
    else
    {
        tone->noteOff (-1, 0);
    }
}

}   // namespace wobblor
