#pragma once

#include "ControlEditor.h"
#include "Layout.h"
#include "../core/LockFreeQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

class AudioControl;
class AudioProcessorBase;
class Control;
class EngineModel;
class ImagePanel;

// Base of the plug-in's editor windows: the background every widget sits on, the message
// screen, the look and feel, the parameter binding in both directions and the one 50 ms
// timer that drives the whole GUI.
//
// The processor reaches an editor only while it is linked (AudioProcessorBase::editorLink):
// the processor links it once it is completely built, and the most-derived destructor
// unlinks it first (detachFromProcessor), so no other thread ever calls into a half-built
// or half-destroyed editor.
class AudioEditorBase : public juce::AudioProcessorEditor,
                        public juce::DragAndDropContainer,
                        public ControlEditor,
                        public juce::Timer
{
public:
    static constexpr int kNumParameters = 1224;
    static constexpr int kPendingRingSlots = 2225;   // holds at most 2224 queued indices
    static constexpr int kTickMs = 50;

    explicit AudioEditorBase (AudioProcessorBase& processor);
    ~AudioEditorBase() override;

    // Starts the tick and shows the start-up tip; the last step of a product editor's constructor.
    void start();

    // Stops every hand-over from the processor; waits for one still running.
    void detachFromProcessor() noexcept;

    //================================================================== binding, message thread
    void addControl (int index, Control* control);
    void setControlsEnabled (int index, bool enabled);
    void setParameterValue (int index, float value);
    void setParameterStep (int index, int step);
    void deliverParameterValue (int index, float value);
    void deliverParameterStep (int index, int step);
    void drainParameterMailbox();

    virtual void editorStepChanged (int, int) {}
    virtual void editorValueChanged (int, float) {}
    virtual void beginParameterGesture (int index);
    virtual void endParameterGesture (int index);

    //================================================================== any thread
    // Never block or allocate. The serial orders the posts of one parameter: an older one
    // never replaces a newer one, whichever thread posts last.
    virtual void postParameterStep (int index, int step, juce::uint32 serial);
    virtual void postParameterValue (int index, float value, juce::uint32 serial);
    virtual void setPlayPosition (float /*phase*/, float /*frequency*/) {}

    AudioProcessorBase* getProcessor() const noexcept  { return processor; }
    ImagePanel* getBackground() const noexcept         { return background; }
    Layout& getLayout() noexcept                       { return layout; }

    static const juce::String& startupTip();

protected:
    void timerCallback() override;

    AudioProcessorBase* processor;
    EngineModel* engineModel;
    std::map<int, std::vector<Control*>> controlsByParameter;
    ImagePanel* background = nullptr;

private:
    struct PendingParameter
    {
        std::atomic<juce::uint8> isStep { 0 };
        std::atomic<juce::uint64> word { 0 };   // serial and step or value bits
    };

    template <typename Call>
    void forEachAudioControl (int index, Call&& call);
    bool storePending (int index, bool isStep, juce::uint32 bits, juce::uint32 serial) noexcept;
    void post (int index, bool isStep, juce::uint32 bits, juce::uint32 serial) noexcept;

    PendingParameter pendingParameters[kNumParameters];
    // Any number of producers (audio thread, idle timer, host threads, createEditor), one
    // consumer (the tick); lock-free, and never allocates.
    LockFreeQueue<juce::int32, kPendingRingSlots - 1> pendingRing;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE (AudioEditorBase)
};
