#pragma once

#include "FuzzInput.h"
#include "support/ProcessorProbe.h"
#include "engine/events/EventHandler.h"
#include "engine/events/EventIds.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>

using namespace wobblor;

// libFuzzer's entry, defined by each fuzzer.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Collects the texts the processor posts for the tip area.
struct PostedMessages : public EventHandler
{
    explicit PostedMessages (AudioProcessorBase& p) : EventHandler (&p.dispatcher) { subscribe (kEventTip); }

    void respond (const Event& e) override { texts.add (e.getString()); }

    juce::StringArray texts;
};

// One processor for the whole fuzzing run: building one costs far more than an input,
// and a long-lived instance also finds state that leaks from one input into the next.
// It is never destroyed: the dispatcher keeps a pointer to the message log for good.
struct FuzzFixture
{
    static FuzzFixture& get()
    {
        static FuzzFixture* fixture = new FuzzFixture();
        return *fixture;
    }

    FuzzFixture()
    {
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (44100.0, kMaxBlock);
        processor->prepareToPlay (44100.0, kMaxBlock);
        processor->expireAllHolds();
    }

    // The same transport at the start of every input, so that runs reproduce.
    void resetTransport()
    {
        playHead.answers = true;
        playHead.playing = true;
        playHead.bpm = 120.0;
        playHead.ppq = 0.0;
        playHead.seconds = 0.0;
    }

    // Renders one block of a finite test signal (plus, if given, samples from the input)
    // and checks that nothing but finite samples comes out.
    void render (int numSamples, juce::MidiBuffer& midi, FuzzInput* signal = nullptr)
    {
        buffer.setSize (2, numSamples, false, false, true);

        for (int c = 0; c < 2; ++c)
        {
            auto* s = buffer.getWritePointer (c);

            for (int i = 0; i < numSamples; ++i)
            {
                phase += 0.01f + 0.003f * (float) c;
                s[i] = signal != nullptr && ! signal->atEnd() ? (float) (int16_t) signal->u16() / 32768.0f
                                                              : 0.8f * std::sin (phase);
            }
        }

        {
            const juce::ScopedLock lock (processor->getCallbackLock());
            processor->processBlock (buffer, midi);
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                FUZZ_CHECK (std::isfinite (buffer.getSample (c, i)),
                            "channel %d sample %d of %d is %g", c, i, numSamples, (double) buffer.getSample (c, i));
    }

    // Every value the host can read back, and every applied entry, is finite and in range.
    void checkParameters()
    {
        for (int i = 0; i < kNumParameters; ++i)
        {
            const float v = processor->getParameter (i);
            FUZZ_CHECK (std::isfinite (v) && v >= 0.0f && v <= 1.0f, "parameter %d reads %g", i, (double) v);

            const auto* entry = processor->getParameterEntry (i);

            if (entry != nullptr && entry->kind != kParameterReserved)
                FUZZ_CHECK (std::isfinite (*entry->target), "parameter %d applied as %g", i, (double) *entry->target);
        }
    }

    static constexpr int kMaxBlock = 4096;

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::unique_ptr<ProcessorProbe> processor = std::make_unique<ProcessorProbe>();
    PostedMessages messages { *processor };
    FakePlayHead playHead;
    juce::AudioBuffer<float> buffer { 2, kMaxBlock };
    float phase = 0.0f;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
