#pragma once

#include "engine/core/AudioProcessorBase.h"
#include "NoteQueue.h"

#include <map>
#include <memory>

namespace wobblor
{

class OscilloscopeProcessor;
class ToneBase;
class WaveProcessor;

// Splits every slice at the block's note events so that notes act sample-accurately on
// the tones, and keeps the song position exact inside a slice.
class AudioProcessorNotesBase : public AudioProcessorBase
{
public:
    static constexpr int kProductToneKey = 64;

    explicit AudioProcessorNotesBase (const std::vector<uint8_t>& factoryBank);
    ~AudioProcessorNotesBase() override;

    void processMidi (juce::MidiBuffer& midi) override;
    void processSubBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, int offset, int numSamples) override;
    void endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    virtual void processTone (ToneBase& tone, juce::AudioBuffer<float>&, int offset, int numSamples) = 0;
    // The hits in the sound that restart the tone like a note-on, found in a slice before
    // it is rendered: their positions from its start, ascending, at most maxHits.
    virtual int findHits (juce::AudioBuffer<float>&, int /*offset*/, int /*numSamples*/, int* /*positions*/,
                          int /*maxHits*/)
    {
        return 0;
    }

    // A slice holds at most this many hits; the shortest hold allows far fewer.
    static constexpr int kMaxHitsPerSlice = 64;

    OscilloscopeProcessor* getOscilloscope() const noexcept { return oscilloscope.get(); }
    WaveProcessor* getWaveProcessor() const noexcept { return waveProcessor.get(); }
    void setWaveProcessor (WaveProcessor* p);
    void setOscilloscope (OscilloscopeProcessor* p);
    void addTone (ToneBase& tone, int key = kProductToneKey);

    void setNoteFilter (int note) noexcept   { noteFilter = note; }
    int getNoteFilter() const noexcept       { return noteFilter; }
    const NoteQueue& getNoteQueue() const noexcept { return noteQueue; }

protected:
    std::unique_ptr<WaveProcessor> waveProcessor;
    std::unique_ptr<OscilloscopeProcessor> oscilloscope;
    NoteQueue noteQueue;
    std::multimap<int, ToneBase*> activeTones;
    int noteFilter = -1;

private:
    void renderSegment (juce::AudioBuffer<float>&, juce::MidiBuffer&, int offset, int count);
    void applyNote (const NoteEvent& event);
    void applyHit (int position);
};

}   // namespace wobblor
