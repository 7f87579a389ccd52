#pragma once

#include "EditorEventEndpoint.h"
#include "Layout.h"
#include "engine/base/OwnedTimer.h"
#include "engine/core/EditorMailbox.h"
#include "engine/core/ParameterCount.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace wobblor
{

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
                        public EditorEventEndpoint,
                        public EditorMailbox
{
public:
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
    // Never block or allocate, and never lose a post. The serial orders the posts of one
    // parameter: an older one never replaces a newer one, whichever thread posts last.
    void postParameterStep (int index, int step, juce::uint32 serial) override;
    void postParameterValue (int index, float value, juce::uint32 serial) override;
    void setPlayPosition (float /*phase*/, float /*frequency*/) override {}

    AudioProcessorBase* getProcessor() const noexcept  { return processor; }
    ImagePanel* getBackground() const noexcept         { return background; }
    Layout& getLayout() noexcept                       { return layout; }

    static const juce::String& startupTip();

protected:
    void timerCallback();

    AudioProcessorBase* processor;
    EngineModel* engineModel;
    std::map<int, std::vector<Control*>> controlsByParameter;
    ImagePanel* background = nullptr;

private:
    struct PendingParameter
    {
        std::atomic<bool> isStep { false };
        // Serial and step or value bits. Posted serials are stored with their low bit set,
        // so a serial with it clear means "nothing posted yet" and loses to any post.
        std::atomic<juce::uint64> word { 0 };
    };

    static constexpr int kQueuedWords = (kNumParameters + 63) / 64;

    template <typename Call>
    void forEachAudioControl (int index, Call&& call);
    bool storePending (int index, bool isStep, juce::uint32 bits, juce::uint32 serial) noexcept;
    void post (int index, bool isStep, juce::uint32 bits, juce::uint32 serial) noexcept;

    PendingParameter pendingParameters[kNumParameters];
    // One "queued" bit per parameter: any number of producers (audio thread, idle timer,
    // host threads, createEditor) set it after storing the value; the tick clears a word
    // before it reads the values behind it. It cannot fill up, so no post is ever lost,
    // and a tick delivers each parameter at most once.
    std::atomic<juce::uint64> queued[kQueuedWords];
    Layout layout;
    // Stopped safely whatever the thread that destroys the editor.
    OwnedTimer tickTimer { [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE (AudioEditorBase)
};

}   // namespace wobblor
