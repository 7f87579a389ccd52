#include "AudioEditorBase.h"
#include "AudioControl.h"
#include "ImagePanel.h"
#include "MessageScreen.h"
#include "engine/core/AudioProcessorBase.h"
#include "engine/base/ParameterWord.h"

#include <WobblorImages.h>

namespace wobblor
{

using namespace ParameterWord;

AudioEditorBase::AudioEditorBase (AudioProcessorBase& p)
    : juce::AudioProcessorEditor (p), EditorEventEndpoint (&p.dispatcher), processor (&p), engineModel (p.model)
{
    for (auto& word : queued)
        word.store (0, std::memory_order_relaxed);

    background = new ImagePanel (this, WobblorImages::background_png, WobblorImages::background_pngSize, true);
    background->setVisible (true);
    addChildComponent (background);
    setBounds (getX(), getY(), background->getWidth(), background->getHeight());

    // Reached only through events; it lies above everything on the background.
    addChildComponent (new MessageScreen (this, getWidth(), getHeight()));
}

AudioEditorBase::~AudioEditorBase()
{
    detachFromProcessor();
    tickTimer.stop();
    dispatcher.stopTimer();

    // Newest first: the message screen, then the background with every widget on it;
    // the look and feel they use goes after them.
    while (getNumChildComponents() > 0)
        delete getChildComponent (getNumChildComponents() - 1);

    controlsByParameter.clear();
}

void AudioEditorBase::detachFromProcessor() noexcept
{
    if (processor->editorLink.peek() == this)
        processor->editorLink.set (nullptr);

    unlinkFromProcessor();
}

const juce::String& AudioEditorBase::startupTip()
{
    // The product's family name without its generation, then the release: "Wobblor 2.3.1".
    static const juce::String tip = juce::String (JucePlugin_Name).trimCharactersAtEnd ("0123456789") + " "
                                    + JucePlugin_VersionString + "\n\nClick the " + JucePlugin_Manufacturer
                                    + " logo for additional information.";
    return tip;
}

void AudioEditorBase::start()
{
    tickTimer.start (kTickMs);
    postMessage (startupTip());
}

void AudioEditorBase::timerCallback()
{
    drainParameterMailbox();
    tickAllClients();
}

//==============================================================================
void AudioEditorBase::addControl (int index, Control* control)
{
    controlsByParameter[index].push_back (control);
}

void AudioEditorBase::setControlsEnabled (int index, bool enabled)
{
    const auto it = controlsByParameter.find (index);

    if (it == controlsByParameter.end())
        return;

    for (auto* control : it->second)
        if (auto* c = control->getComponent())
            c->setEnabled (enabled);
}

// Newer than anything the processor has posted of the parameter so far, and as new as the
// post of the change we are about to make, which then is not delivered a second time.
static juce::uint32 serialOfOwnChange (const AudioProcessorBase& processor, int index) noexcept
{
    return (processor.getParameterSerial (index) | 1u) + 2u;
}

void AudioEditorBase::setParameterValue (int index, float value)
{
    storePending (index, false, fromFloat (value), serialOfOwnChange (*processor, index));
    deliverParameterValue (index, value);
    processor->changeParameter (index, value, true);
}

void AudioEditorBase::setParameterStep (int index, int step)
{
    storePending (index, true, (juce::uint32) step, serialOfOwnChange (*processor, index));
    deliverParameterStep (index, step);

    const auto* entry = processor->getParameterEntry (index);
    const int n = entry != nullptr && entry->numSteps > 0 ? entry->numSteps : 1;
    processor->changeParameter (index, valueOfStep (juce::jlimit (0, n - 1, step), n), true);
}

template <typename Call>
void AudioEditorBase::forEachAudioControl (int index, Call&& call)
{
    if (const auto it = controlsByParameter.find (index); it != controlsByParameter.end())
        for (auto* control : it->second)
            if (auto* audio = dynamic_cast<AudioControl*> (control))
                call (*audio);
}

void AudioEditorBase::deliverParameterValue (int index, float value)
{
    forEachAudioControl (index, [=] (AudioControl& c) { c.parameterValueChanged (index, value); });
    editorValueChanged (index, value);
}

void AudioEditorBase::deliverParameterStep (int index, int step)
{
    forEachAudioControl (index, [=] (AudioControl& c) { c.parameterStepChanged (index, step); });
    editorStepChanged (index, step);
}

void AudioEditorBase::beginParameterGesture (int index)
{
    processor->beginParameterChangeGesture (index);
}

void AudioEditorBase::endParameterGesture (int index)
{
    processor->endParameterChangeGesture (index);
}

//==============================================================================
bool AudioEditorBase::storePending (int index, bool isStep, juce::uint32 bits, juce::uint32 serial) noexcept
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return false;

    auto& entry = pendingParameters[index];
    // A parameter never changes kind, so every post stores the same flag.
    entry.isStep.store (isStep, std::memory_order_relaxed);
    // The processor's serials count in twos; the low bit only tells who wrote, so setting
    // it keeps their order and marks the entry as posted.
    serial |= 1u;
    auto old = entry.word.load (std::memory_order_relaxed);

    do
    {
        const auto held = serialOf (old);

        if ((held & 1u) != 0 && ! isNewer (serial, held))
            return false;
    }
    while (! entry.word.compare_exchange_weak (old, pack (serial, bits), std::memory_order_release,
                                               std::memory_order_relaxed));

    return true;
}

void AudioEditorBase::post (int index, bool isStep, juce::uint32 bits, juce::uint32 serial) noexcept
{
    // The bit goes up after the value is in place, so the tick that clears it reads at
    // least this value.
    if (storePending (index, isStep, bits, serial))
        queued[index / 64].fetch_or ((juce::uint64) 1 << (index % 64), std::memory_order_release);
}

void AudioEditorBase::postParameterStep (int index, int step, juce::uint32 serial)
{
    post (index, true, (juce::uint32) step, serial);
}

void AudioEditorBase::postParameterValue (int index, float value, juce::uint32 serial)
{
    post (index, false, fromFloat (value), serial);
}

void AudioEditorBase::drainParameterMailbox()
{
    // Each word is taken once per tick, so the work is bounded by the parameter count
    // however fast the producers post; a bit set again meanwhile waits for the next tick.
    for (int w = 0; w < kQueuedWords; ++w)
    {
        if (queued[w].load (std::memory_order_relaxed) == 0)
            continue;

        auto bits = queued[w].exchange (0, std::memory_order_acquire);

        while (bits != 0)
        {
            const int index = w * 64 + __builtin_ctzll (bits);
            bits &= bits - 1;

            const auto& entry = pendingParameters[index];
            const auto value = bitsOf (entry.word.load (std::memory_order_acquire));

            if (entry.isStep.load (std::memory_order_relaxed))
                deliverParameterStep (index, (int) value);
            else
                deliverParameterValue (index, toFloat (value));
        }
    }
}

}   // namespace wobblor
