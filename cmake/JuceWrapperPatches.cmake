# JUCE 7.0.5's VST3 client wrapper, as built into our VST3 plug-in, with seven changes.
# Everything else is JUCE's own code, copied into the build tree and compiled in place of
# the module's wrapper unit. When JUCE itself does these things, delete this file and its
# call in CMakeLists.txt.
#
# 1. The audio thread allocated in every process call: the input remapping copied each
#    bus's channel mapping, vector included (juce_VST3Common.h). It takes a reference now.
# 2. Its MIDI buffer grew on the audio thread when many emulated controller changes came
#    in one block. It reserves room for every controller of every channel, several times.
# 3. After a program change the host kept showing the old values: only the program
#    parameter was reported, as an edit a host records. Now every value is read again and
#    the host gets one restart with changed values, from its run loop (7).
# 4. Reading the values again wrote each one back into the processor as a host change, so
#    a value another thread wrote in between was overwritten with an older one. They now
#    only update what the controller shows.
# 5. A program chosen through the host's "Program" parameter changed every value, but the
#    host heard of them only later, from the plug-in's own message thread; a host that
#    read them at once saw the old program's (pluginval's state restoration then failed).
#    The controller now reads them before the call returns; the host hears of them
#    afterwards (7). A restored state (setComponentState) is read the same way.
# 6. A host showed every value as a bare number: JUCE's wrapper has no text for a value of
#    a plug-in's own (legacy) parameters. It now asks the processor (ParameterTexts) for
#    the text of any value and for the value of typed text, which it may refuse.
# 7. Ardour 7.3 hung loading a preset: it holds a non-recursive lock around its program
#    and state calls that its restartComponent takes again, and the wrapper restarted it
#    from inside those calls (3, 5), or from the plug-in's own message thread, which races
#    the host. A restart now only sets pending flags; a timer in the host's Linux run loop
#    (IRunLoop, lent by the component handler or an open editor's frame, registered on the
#    thread that set the handler) sends them on the host's UI thread after its call
#    returned. Ardour 7.3 lends its loop only once our editor was created: until then it
#    is told when it next reads a value for showing (normalizedParamToPlain) on its UI
#    thread, which it does outside those calls; any value it reads back is right as soon
#    as its call returns. Other hosts without a loop (JUCE's own, pluginval), whose cached values need the
#    restart, get it as their program or state call returns, as before; Ardour (and
#    Mixbus) is told apart by the name it gives.
#
# Each replacement must match exactly once, so a JUCE with other sources stops the
# configuration here instead of building an unpatched wrapper.

function (_wobblor_patch_text text_var file before after)
    string (FIND "${${text_var}}" "${before}" first)
    string (FIND "${${text_var}}" "${before}" last REVERSE)

    if (first EQUAL -1 OR NOT first EQUAL last)
        message (FATAL_ERROR "The VST3 wrapper patch no longer fits ${file}; check it against this JUCE version.")
    endif ()

    string (REPLACE "${before}" "${after}" patched "${${text_var}}")
    set (${text_var} "${patched}" PARENT_SCOPE)
endfunction ()

# Rewriting an unchanged copy would rebuild the wrapper at every configuration.
function (_wobblor_write_if_changed path text)
    file (WRITE "${path}.new" "${text}")
    file (COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
    file (REMOVE "${path}.new")
endfunction ()


# Both wrappers keep a flag per parameter that the audio thread scans after every block
# to find what changed, and the scan walked every word of flags, also when nothing had
# changed: with our 1224 parameters it cost more than the block's own audio. The copy,
# renamed so that it never meets JUCE's own, keeps a summary bit per word of flags,
# raised after the word, so that a block with no change looks at a few summary words.
function (_wobblor_write_flag_cache out)
    set (header "juce_audio_processors/utilities/juce_FlagCache.h")
    file (READ "${JUCE_MODULES_DIR}/${header}" text)
    string (REPLACE "\r\n" "\n" text "${text}")

    _wobblor_patch_text (text "${header}"
        [=[        flags[flagIndex].fetch_or (moveToGroupPosition (bits, groupIndex), std::memory_order_acq_rel);
    }]=]
        [=[        flags[flagIndex].fetch_or (moveToGroupPosition (bits, groupIndex), std::memory_order_acq_rel);
        // Wobblor: after the word, so a scan that sees the summary bit sees the flags.
        summary[flagIndex / 32].fetch_or ((FlagType) 1 << (flagIndex % 32), std::memory_order_acq_rel);
    }]=])

    _wobblor_patch_text (text "${header}"
        [=[        for (size_t flagIndex = 0; flagIndex < flags.size(); ++flagIndex)
        {
            const auto prevFlags = flags[flagIndex].exchange (0, std::memory_order_acq_rel);
]=]
        [=[        // Wobblor: only the words whose summary bit is up. A bit raised again after
        // its word was taken only costs a look at an empty word next time.
        for (size_t summaryIndex = 0; summaryIndex < summary.size(); ++summaryIndex)
        {
          if (summary[summaryIndex].load (std::memory_order_relaxed) == 0)
              continue;

          auto marked = summary[summaryIndex].exchange (0, std::memory_order_acq_rel);

          for (; marked != 0; marked &= marked - 1)
          {
            const auto flagIndex = summaryIndex * 32 + (size_t) countTrailingZeros (marked);
            const auto prevFlags = flags[flagIndex].exchange (0, std::memory_order_acq_rel);
]=])

    _wobblor_patch_text (text "${header}"
        [=[                if (masked != 0)
                    callback ((flagIndex * groupsPerWord) + group, masked);
            }
        }
    }]=]
        [=[                if (masked != 0)
                    callback ((flagIndex * groupsPerWord) + group, masked);
            }
          }
        }
    }]=])

    _wobblor_patch_text (text "${header}"
        [=[    void clear()
    {
        std::fill (flags.begin(), flags.end(), 0);
    }]=]
        [=[    void clear()
    {
        std::fill (flags.begin(), flags.end(), 0);
        std::fill (summary.begin(), summary.end(), 0);
    }]=])

    _wobblor_patch_text (text "${header}"
        [=[        : flags (divCeil (items, groupsPerWord))
    {
        std::fill (flags.begin(), flags.end(), 0);
    }]=]
        [=[        : flags (divCeil (items, groupsPerWord)),
          summary (divCeil (flags.size(), 32))
    {
        std::fill (flags.begin(), flags.end(), 0);
        std::fill (summary.begin(), summary.end(), 0);
    }]=])

    _wobblor_patch_text (text "${header}"
        [=[    std::vector<std::atomic<FlagType>> flags;
};]=]
        [=[    static int countTrailingZeros (FlagType bits) noexcept { return __builtin_ctz (bits); }

    std::vector<std::atomic<FlagType>> flags;
    std::vector<std::atomic<FlagType>> summary;
};]=])

    string (REPLACE "class FlagCache" "class WobblorFlagCache" text "${text}")
    string (REPLACE "FlagCache() = default;" "WobblorFlagCache() = default;" text "${text}")
    string (REPLACE "explicit FlagCache (size_t items)" "explicit WobblorFlagCache (size_t items)" text "${text}")
    string (REPLACE "class FlaggedFloatCache" "class WobblorFlaggedFloatCache" text "${text}")
    string (REPLACE "FlaggedFloatCache() = default;" "WobblorFlaggedFloatCache() = default;" text "${text}")
    string (REPLACE "explicit FlaggedFloatCache (size_t sizeIn)" "explicit WobblorFlaggedFloatCache (size_t sizeIn)" text "${text}")
    string (REPLACE "FlagCache<requiredFlagBitsPerItem> flags;" "WobblorFlagCache<requiredFlagBitsPerItem> flags;" text "${text}")

    _wobblor_write_if_changed ("${out}/juce_audio_processors/utilities/wobblor_FlagCache.h" "${text}")
endfunction ()

function (wobblor_use_patched_vst3_wrapper target)
    set (modules "${JUCE_MODULES_DIR}")
    set (out "${CMAKE_BINARY_DIR}/juce-vst3")
    set (common "juce_audio_processors/format_types/juce_VST3Common.h")
    set (wrapper "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")

    # JUCE's files use CRLF; the patterns below are written with LF.
    _wobblor_write_flag_cache ("${out}")

    file (READ "${modules}/${common}" text)
    string (REPLACE "\r\n" "\n" text "${text}")
    _wobblor_patch_text (text "${common}"
        [=[    FlaggedFloatCache<1> floatCache;]=]
        [=[    WobblorFlaggedFloatCache<1> floatCache;   // Wobblor: with a summary of what changed]=])
    _wobblor_patch_text (text "${common}"
        [=[            const auto mapping = map[busIndex];]=]
        [=[            // Wobblor: a reference; a copy allocated its channel table in every process call.
            const auto& mapping = map[busIndex];]=])
    _wobblor_write_if_changed ("${out}/${common}" "${text}")

    file (READ "${modules}/${wrapper}" text)
    string (REPLACE "\r\n" "\n" text "${text}")

    _wobblor_patch_text (text "${wrapper}"
        [=[#include <juce_audio_processors/utilities/juce_FlagCache.h>]=]
        [=[#include <juce_audio_processors/utilities/wobblor_FlagCache.h>]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        midiBuffer.ensureSize (2048);
        midiBuffer.clear();

        bufferMapper.updateFromProcessor (p);]=]
        [=[        // Wobblor: room for every emulated controller of all 16 channels moving several
        // times in one block, so that the buffer never grows on the audio thread.
        midiBuffer.ensureSize (96 * 1024);
        midiBuffer.clear();

        bufferMapper.updateFromProcessor (p);]=])

    # The loop that setComponentState runs becomes a function the restart can call too.
    _wobblor_patch_text (text "${wrapper}"
        [=[        if (auto* pluginInstance = getPluginInstance())
        {
            for (auto vstParamId : audioProcessor->getParamIDs())
            {
                auto paramValue = [&]
                {
                    if (vstParamId == audioProcessor->getProgramParamID())
                        return EditController::plainParamToNormalized (audioProcessor->getProgramParamID(),
                                                                       pluginInstance->getCurrentProgram());

                    return (double) audioProcessor->getParamForVSTParamID (vstParamId)->getValue();
                }();

                setParamNormalized (vstParamId, paramValue);
            }
        }

        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);]=]
        [=[        // Wobblor: values read now, the host told later (see postRestartFromHostCall).
        syncParameterValuesFromProcessor();
        postRestartFromHostCall (Vst::kParamValuesChanged);]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    void setAudioProcessor (JuceAudioProcessor* audioProc)
    {]=]
        [=[    // Wobblor: every value the host shows, the program's included, read again.
    void syncParameterValuesFromProcessor()
    {
        if (auto* pluginInstance = getPluginInstance())
        {
            for (auto vstParamId : audioProcessor->getParamIDs())
            {
                auto paramValue = [&]
                {
                    if (vstParamId == audioProcessor->getProgramParamID())
                        return EditController::plainParamToNormalized (audioProcessor->getProgramParamID(),
                                                                       pluginInstance->getCurrentProgram());

                    return (double) audioProcessor->getParamForVSTParamID (vstParamId)->getValue();
                }();

                // Shown as read, never sent back to the processor as a host change.
                if (auto* param = dynamic_cast<Param*> (parameters.getParameter (vstParamId)))
                    param->setNormalizedWithoutCallback (paramValue);
                else if (auto* program = dynamic_cast<ProgramChangeParameter*> (parameters.getParameter (vstParamId)))
                    program->setNormalizedWithoutCallback (paramValue);
            }
        }
    }

    void setAudioProcessor (JuceAudioProcessor* audioProc)
    {]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    tresult PLUGIN_API setComponentState (IBStream* stream) override
    {]=]
        [=[    // Wobblor: a program chosen through the "Program" parameter changes every value; the
    // host reads them back as soon as this returns, and is told later (postRestartFromHostCall).
    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override
    {
        auto* instance = getPluginInstance();
        const auto programBefore = instance != nullptr ? instance->getCurrentProgram() : -1;
        const auto result = EditController::setParamNormalized (tag, value);

        if (instance != nullptr && audioProcessor != nullptr && tag == audioProcessor->getProgramParamID()
            && instance->getCurrentProgram() != programBefore)
        {
            syncParameterValuesFromProcessor();
            postRestartFromHostCall (Vst::kParamValuesChanged);
        }

        return result;
    }

    // Wobblor: a host that lends no run loop hears of a restart when it next reads a
    // value for showing on its UI thread. Ardour 7.3 (no editor open) reads values this
    // way only outside its program and state calls, whose lock its restartComponent takes.
    Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID tag, Vst::ParamValue valueNormalized) override
    {
        if (! hasRestartTimer() && pendingRestart.load() != 0 && std::this_thread::get_id() == hostUiThread)
            deliverPendingRestart();

        return EditController::normalizedParamToPlain (tag, valueNormalized);
    }

    tresult PLUGIN_API setComponentState (IBStream* stream) override
    {]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        bool setNormalized (Vst::ParamValue v) override
        {
            v = jlimit (0.0, 1.0, v);
]=]
        [=[        // Wobblor: the value the host shows, as read from the processor.
        void setNormalizedWithoutCallback (Vst::ParamValue v)   { valueNormalized = jlimit (0.0, 1.0, v); }

        bool setNormalized (Vst::ParamValue v) override
        {
            v = jlimit (0.0, 1.0, v);
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        bool setNormalized (Vst::ParamValue v) override
        {
            const auto programValue = getProgramValueFromNormalised (v);
]=]
        [=[        // Wobblor: the value the host shows, as read from the processor.
        void setNormalizedWithoutCallback (Vst::ParamValue v)   { valueNormalized = jlimit (0.0, 1.0, v); }

        bool setNormalized (Vst::ParamValue v) override
        {
            const auto programValue = getProgramValueFromNormalised (v);
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[            if (details.programChanged)
            {
                const auto programParameterId = audioProcessor->getProgramParamID();

                if (audioProcessor->getParamForVSTParamID (programParameterId) != nullptr)
                {
                    const auto currentProgram = pluginInstance->getCurrentProgram();
                    const auto paramValue = roundToInt (EditController::normalizedParamToPlain (programParameterId,
                                                                                                EditController::getParamNormalized (programParameterId)));

                    if (currentProgram != paramValue)
                    {
                        beginGesture (programParameterId);
                        paramChanged (audioProcessor->findCacheIndexForParamID (programParameterId),
                                      programParameterId,
                                      EditController::plainParamToNormalized (programParameterId, currentProgram));
                        endGesture (programParameterId);

                        flags |= Vst::kParamValuesChanged;
                    }
                }
            }]=]
        [=[            // Wobblor: a new program changes every value; they are read again on the
            // host's UI thread (this may run on any thread) and reported as one restart.
            if (details.programChanged)
                flags |= Vst::kParamValuesChanged | valuesNeedSyncFlag;]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        flags &= ~pluginShouldBeMarkedDirtyFlag;]=]
        [=[        if ((flags & valuesNeedSyncFlag) != 0)
            syncParameterValuesFromProcessor();

        flags &= ~(pluginShouldBeMarkedDirtyFlag | valuesNeedSyncFlag);]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    static constexpr auto pluginShouldBeMarkedDirtyFlag = 1 << 16;]=]
        [=[    static constexpr auto pluginShouldBeMarkedDirtyFlag = 1 << 16;
    static constexpr auto valuesNeedSyncFlag = 1 << 17;]=])

    # Restarts wait for the host's run loop (change 7).
    _wobblor_patch_text (text "${wrapper}"
        [=[        componentRestarter.restart (flags);]=]
        [=[        postRestart (flags);   // Wobblor: never the host from here]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    tresult PLUGIN_API terminate() override
    {
        if (auto* pluginInstance = getPluginInstance())
            pluginInstance->removeListener (this);]=]
        [=[    // Wobblor: the thread the host sets its handler on is its UI thread. A handler that
    // lends the host's run loop gets our restart timer in it.
    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
       #if JUCE_LINUX || JUCE_BSD
        if (restartTimer.wasLentBy (nullptr))
            restartTimer.unregister();
       #endif

        const auto result = EditController::setComponentHandler (handler);

        if (handler != nullptr)
        {
            hostUiThread = std::this_thread::get_id();
            restartsAsCallsReturn = ! isArdour (hostContext.get());

           #if JUCE_LINUX || JUCE_BSD
            // Not released, as JUCE's own lookup in a frame: Ardour gives it without a reference.
            Steinberg::Linux::IRunLoop* loop = nullptr;

            if (handler->queryInterface (Steinberg::Linux::IRunLoop::iid, (void**) &loop) == kResultOk)
                registerRestartTimer (loop, nullptr);
           #endif
        }

        return result;
    }

    tresult PLUGIN_API terminate() override
    {
       #if JUCE_LINUX || JUCE_BSD
        restartTimer.unregister();   // Wobblor: the host's loop must not call us any more
       #endif

        if (auto* pluginInstance = getPluginInstance())
            pluginInstance->removeListener (this);]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    ComponentRestarter componentRestarter { *this };
]=]
        [=[    ComponentRestarter componentRestarter { *this };

    // Wobblor: a restart waits here until the host's run loop calls our timer on its UI
    // thread, after its own call to us returned. Ardour 7.3 holds a non-recursive lock
    // around its program and state calls that its restartComponent takes again: a restart
    // from inside such a call hangs it, and one from a thread of ours races it.
    std::atomic<int32> pendingRestart { 0 };
    std::thread::id hostUiThread;          // the thread that set the component handler
    bool restartsAsCallsReturn = false;    // see postRestartFromHostCall

    void postRestart (int32 flags) noexcept
    {
        if (flags != 0)
            pendingRestart.fetch_or (flags);
    }

    void deliverPendingRestart()
    {
        if (pendingRestart.load() != 0)
            restartComponentOnMessageThread (pendingRestart.exchange (0));
    }

    bool hasRestartTimer() const noexcept
    {
       #if JUCE_LINUX || JUCE_BSD
        return restartTimer.isRegistered();
       #else
        return false;
       #endif
    }

    // A host that lends no run loop would never hear of a restart. One other than Ardour
    // (JUCE's own host, pluginval) hears of it as its program or state call returns, on
    // its UI thread, as from JUCE's wrapper; such hosts hold no lock around these calls.
    void postRestartFromHostCall (int32 flags)
    {
        postRestart (flags);

        if (restartsAsCallsReturn && ! hasRestartTimer() && std::this_thread::get_id() == hostUiThread)
            deliverPendingRestart();
    }

    static bool isArdour (FUnknown* context)
    {
        VSTComSmartPtr<Vst::IHostApplication> host;
        host.loadFrom (context);
        Vst::String128 name;

        if (host == nullptr || host->getName (name) != kResultOk)
            return false;

        const auto hostName = toString (name);
        return hostName.containsIgnoreCase ("Ardour") || hostName.containsIgnoreCase ("Mixbus");
    }

   #if JUCE_LINUX || JUCE_BSD
    // Our timer in a run loop the host lends, by its component handler or an editor's frame.
    struct RestartTimer final : public Steinberg::Linux::ITimerHandler
    {
        explicit RestartTimer (JuceVST3EditController& c) : controller (c) {}
        ~RestartTimer() { unregister(); }

        void registerWith (Steinberg::Linux::IRunLoop* newLoop, const void* newLender)
        {
            // Every 50 ms: a restart is late by at most that after the host's call.
            if (loop == nullptr && newLoop != nullptr && newLoop->registerTimer (this, 50) == kResultOk)
            {
                loop = newLoop;
                lender = newLender;
            }
        }

        void unregister()
        {
            if (loop != nullptr)
                loop->unregisterTimer (this);

            loop = nullptr;
            lender = nullptr;
        }

        bool isRegistered() const noexcept                     { return loop != nullptr; }
        bool wasLentBy (const void* candidate) const noexcept   { return loop != nullptr && lender == candidate; }

        void PLUGIN_API onTimer() override                       { controller.deliverPendingRestart(); }

        // A member of the controller, which unregisters it before it goes.
        uint32 PLUGIN_API addRef() override                      { return 1000; }
        uint32 PLUGIN_API release() override                     { return 1000; }

        tresult PLUGIN_API queryInterface (const TUID targetIID, void** obj) override
        {
            if (doUIDsMatch (targetIID, Steinberg::Linux::ITimerHandler_iid) || doUIDsMatch (targetIID, FUnknown_iid))
            {
                *obj = static_cast<Steinberg::Linux::ITimerHandler*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        JuceVST3EditController& controller;
        Steinberg::Linux::IRunLoop* loop = nullptr;
        const void* lender = nullptr;   // the view whose frame lent the loop, or null: the handler
    };

    RestartTimer restartTimer { *this };

    // Only on the host's UI thread, which its run loop calls us on.
    void registerRestartTimer (Steinberg::Linux::IRunLoop* loop, const void* lender)
    {
        if (std::this_thread::get_id() == hostUiThread)
            restartTimer.registerWith (loop, lender);
    }

    // A host may lend its run loop only to an open editor's frame (Ardour 7.3 does).
    void registerRestartTimerInFrame (IPlugFrame* frame, const void* view)
    {
        Steinberg::Linux::IRunLoop* loop = nullptr;

        if (frame != nullptr && frame->queryInterface (Steinberg::Linux::IRunLoop::iid, (void**) &loop) == kResultOk)
            registerRestartTimer (loop, view);
    }
   #endif
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[            eventHandler->registerHandlerForFrame (plugFrame);
]=]
        [=[            eventHandler->registerHandlerForFrame (plugFrame);
            owner->registerRestartTimerInFrame (plugFrame, this);   // Wobblor
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[            eventHandler->unregisterHandlerForFrame (plugFrame);
]=]
        [=[            eventHandler->unregisterHandlerForFrame (plugFrame);

            // Wobblor: the frame's loop may go with the view.
            if (owner->restartTimer.wasLentBy (this))
                owner->restartTimer.unregister();
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        void toString (Vst::ParamValue value, Vst::String128 result) const override
        {
            if (LegacyAudioParameter::isLegacy (&param))]=]
        [=[        // Wobblor: the processor's text of the value asked about (a host asks for any
        // value, not only the current one), and typed text read back through it.
        wobblor::ParameterTexts* getTexts (int& index) const
        {
            auto* instance = owner.getPluginInstance();
            auto* texts = dynamic_cast<wobblor::ParameterTexts*> (instance);

            if (texts != nullptr)
                index = LegacyAudioParameter::getParamIndex (*instance, &param);

            return index >= 0 ? texts : nullptr;
        }

        void toString (Vst::ParamValue value, Vst::String128 result) const override
        {
            int index = -1;

            if (auto* texts = getTexts (index))
                toString128 (result, texts->textOfValue (index, (float) jlimit (0.0, 1.0, value)));
            else if (LegacyAudioParameter::isLegacy (&param))]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        bool fromString (const Vst::TChar* text, Vst::ParamValue& outValueNormalized) const override
        {
            if (! LegacyAudioParameter::isLegacy (&param))]=]
        [=[        bool fromString (const Vst::TChar* text, Vst::ParamValue& outValueNormalized) const override
        {
            int index = -1;

            if (auto* texts = getTexts (index))
            {
                float value = 0.0f;

                if (! texts->valueOfText (index, getStringFromVstTChars (text), value))
                    return false;

                outValueNormalized = value;
                return true;
            }

            if (! LegacyAudioParameter::isLegacy (&param))]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[#include <juce_audio_processors/format_types/juce_VST3Common.h>
]=]
        [=[#include <juce_audio_processors/format_types/juce_VST3Common.h>
#include "engine/core/ParameterTexts.h"   // Wobblor
]=])

    _wobblor_write_if_changed ("${out}/${wrapper}" "${text}")

    # Compile the copy instead of the module's unit (which only includes the original), and
    # let the copy find JUCE's files beside the original and the patched header first.
    set_source_files_properties ("${modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
        PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources (${target} PRIVATE "${out}/${wrapper}")
    target_include_directories (${target} BEFORE PRIVATE "${out}" "${modules}/juce_audio_plugin_client/VST3")
endfunction ()

# JUCE 7.0.5's LV2 client wrapper, as built into our LV2 plug-in, with eight changes, made
# the same way as the VST3 wrapper's above:
#
# 1. The plug-in's description always named a maintainer's e-mail, "foaf:mbox <>" when
#    there is none, which hosts resolve to the bundle's own file and show as the address.
#    It is left out when there is no address.
# 2. The same summary of changed parameters as the VST3 wrapper's (see above).
# 3. Hosts showed stepped parameters as bare numbers. Their named steps are now listed as
#    choices (scale points), at exactly the values the plug-in stores for the steps.
# 4. The message ports were sized for the plug-in's parameter objects only, which our own
#    (legacy) parameters are not: room for about 113 value messages, while a program
#    change reports all 1224. A host then dropped the rest and kept showing old values.
#    They are now sized for every parameter.
# 5. Ardour sends time:frame, speed, bar, barBeat, beatUnit, beatsPerBar and beatsPerMinute,
#    never time:beat, JUCE's only source of the song position in quarters: the position
#    had none and a synced wave ran on its own count. The quarters now come from bar and
#    barBeat when there is no beat; a position sent later in the block is taken back to
#    the block's start; the play head tells the speed (HostTransportSpeed).
# 6. Ardour (7.3) writes the transport only into an atom input port that takes no MIDI,
#    or into one that takes MIDI when the track carries MIDI: on an audio track or bus our
#    one input port, which takes MIDI, got no position at all and a synced wave ran free.
#    A second atom input port, "time", takes time:Position alone; it is the last port, so
#    the others keep their indices, and it is optional, so hosts may leave it unconnected.
# 7. The side-chain: its ports were plain optional inputs, which hosts count as main
#    inputs, and one left unconnected (a null buffer) was read all the same. Inputs of any
#    bus after the main one are now marked lv2:isSideChain, so hosts offer them as a
#    side-chain, and an unconnected input plays silence.
# 8. Every block was copied from the host's input buffers into the wrapper's own and back
#    out to the host's output buffers. The main channels are now processed in place in
#    the output buffers: one copy, input to output, or none when the host gives an input
#    and its output one buffer. The side-chain, which the processor only reads, is read
#    in the host's input buffers. Should the host give an input the buffer of another
#    output, that input goes through the wrapper's own buffer as before.
function (wobblor_use_patched_lv2_wrapper target)
    set (modules "${JUCE_MODULES_DIR}")
    set (out "${CMAKE_BINARY_DIR}/juce-lv2")
    set (wrapper "juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")

    _wobblor_write_flag_cache ("${out}")

    file (READ "${modules}/${wrapper}" text)
    string (REPLACE "\r\n" "\n" text "${text}")

    _wobblor_patch_text (text "${wrapper}"
        [=[#include <juce_audio_processors/utilities/juce_FlagCache.h>]=]
        [=[#include <juce_audio_processors/utilities/wobblor_FlagCache.h>]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    FlaggedFloatCache<3> stateCache { (size_t) legacyParameters.getNumParameters() };]=]
        [=[    WobblorFlaggedFloatCache<3> stateCache { (size_t) legacyParameters.getNumParameters() };]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[              "\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"]=]
        [=[              << (String (JucePlugin_ManufacturerEmail).isEmpty()
                      ? String()   // Wobblor: no address, no mailbox
                      : "\t\tfoaf:mbox <mailto:" + String (JucePlugin_ManufacturerEmail) + "> ;\n") <<]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[            // Avoid writing out loads of scale points for parameters with lots of steps
            constexpr auto stepLimit = 1000;
            const auto numSteps = param.getNumSteps();

            if (param.isDiscrete() && 2 <= numSteps && numSteps < stepLimit)]=]
        [=[            // Wobblor: a stepped parameter's named steps as choices, at the values the
            // plug-in stores for them (step s of n as s / n, the last as 1), written so
            // that they read back as exactly those floats.
            auto* texts = dynamic_cast<wobblor::ParameterTexts*> (&proc);
            const auto index = LegacyAudioParameter::getParamIndex (proc, const_cast<AudioProcessorParameter*> (&param));
            const auto namedSteps = texts != nullptr && index >= 0 ? texts->namedStepCount (index) : 0;

            // Avoid writing out loads of scale points for parameters with lots of steps
            constexpr auto stepLimit = 1000;
            const auto numSteps = param.getNumSteps();

            if (namedSteps >= 2)
            {
                os << "\t ;\n"
                      "\tlv2:portProperty lv2:enumeration ;\n"
                      "\tlv2:scalePoint ";

                for (int i = 0; i < namedSteps; ++i)
                {
                    const auto value = i == namedSteps - 1 ? 1.0f : (float) i / (float) namedSteps;
                    const auto label = texts->textOfValue (index, value).replace ("\\", "\\\\").replace ("\"", "\\\"");

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << label << "\" ;\n"
                          "\t\trdf:value " << String (value, 10) << " ;\n"
                          "\t]";
                }
            }
            else if (param.isDiscrete() && 2 <= numSteps && numSteps < stepLimit)]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        const auto atomPortMinSize = proc.getParameters().size() * patchSetSizeBytes + additionalSize;]=]
        [=[        // Wobblor: every parameter, our own (legacy) ones included, may be reported at once.
        const auto atomPortMinSize = jmax (proc.getParameters().size(), legacyParameters.getNumParameters())
                                         * patchSetSizeBytes + additionalSize;]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[class PlayHead : public AudioPlayHead
{]=]
        [=[class PlayHead : public AudioPlayHead,
                 public wobblor::HostTransportSpeed   // Wobblor
{]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        const LV2_Atom* atomBeatsPerMinute = nullptr;
]=]
        [=[        const LV2_Atom* atomBeatsPerMinute = nullptr;
        const LV2_Atom* atomBarBeat        = nullptr;   // Wobblor
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[                                        { mLV2_TIME__beatsPerMinute,    &atomBeatsPerMinute },
]=]
        [=[                                        { mLV2_TIME__beatsPerMinute,    &atomBeatsPerMinute },
                                        { mLV2_TIME__barBeat,           &atomBarBeat },   // Wobblor
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        info->setPpqPosition (parser.parseNumericAtom<double> (atomBeat));
        info->setIsPlaying (parser.parseNumericAtom<float> (atomSpeed).orFallback (0.0f) != 0.0f);
        info->setBarCount (parser.parseNumericAtom<int64_t> (atomBar));

        if (const auto parsed = parser.parseNumericAtom<int64_t> (atomFrame))
        {
            info->setTimeInSamples (*parsed);
            info->setTimeInSeconds ((double) *parsed / sampleRate);
        }]=]
        [=[        // Wobblor: quarters from bar and barBeat (in beatUnit notes) when there is no
        // beat; all of it taken back from the event's frame to the block's start.
        speed = parser.parseNumericAtom<double> (atomSpeed).orFallback (0.0);
        const auto back = (double) event->time.frames * speed;
        const auto bar = parser.parseNumericAtom<double> (atomBar);
        const auto barBeat = parser.parseNumericAtom<double> (atomBarBeat);
        const auto bpm = parser.parseNumericAtom<double> (atomBeatsPerMinute);
        auto ppq = parser.parseNumericAtom<double> (atomBeat);

        if (! ppq.hasValue() && bar.hasValue() && barBeat.hasValue()
            && numerator.hasValue() && denominator.hasValue() && *denominator > 0)
        {
            const auto quartersPerBeat = 4.0 / (double) *denominator;
            const auto barStart = *bar * (double) *numerator * quartersPerBeat;
            ppq = barStart + *barBeat * quartersPerBeat;
            info->setPpqPositionOfLastBarStart (barStart);
        }

        if (ppq.hasValue() && bpm.hasValue() && back != 0.0)
            ppq = *ppq - back * *bpm / (60.0 * sampleRate);

        info->setPpqPosition (ppq);
        info->setIsPlaying (speed != 0.0);
        info->setBarCount (parser.parseNumericAtom<int64_t> (atomBar));

        if (const auto parsed = parser.parseNumericAtom<int64_t> (atomFrame))
        {
            const auto frame = *parsed - (int64_t) std::llround (back);
            info->setTimeInSamples (frame);
            info->setTimeInSeconds ((double) frame / sampleRate);
        }]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    Optional<PositionInfo> info;
    double sampleRate;
]=]
        [=[    Optional<PositionInfo> info;
    double sampleRate;
    double speed = 0.0;   // Wobblor: of the last position (time:speed)

public:
    double getHostTransportSpeed() const noexcept override { return speed; }

private:
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    X (LV2_TIME__bar)
   #undef X]=]
        [=[    X (LV2_TIME__bar)
    X (LV2_TIME__barBeat)   // Wobblor
   #undef X]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[enum class PortKind { seqInput, seqOutput, latencyOutput, freeWheelingInput, enabledInput };]=]
        [=[// Wobblor: timeInput last, so that every other port keeps its index.
enum class PortKind { seqInput, seqOutput, latencyOutput, freeWheelingInput, enabledInput, timeInput };]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        else if (port == indices.getPortIndexFor (PortKind::enabledInput))
        {
            enabled = static_cast<float*> (data);
        }]=]
        [=[        else if (port == indices.getPortIndexFor (PortKind::enabledInput))
        {
            enabled = static_cast<float*> (data);
        }
        else if (port == indices.getPortIndexFor (PortKind::timeInput))   // Wobblor
        {
            timeData = static_cast<const LV2_Atom_Sequence*> (data);
        }]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        if (inputData != nullptr && inputData->atom.type == mLV2_ATOM__Sequence)
            for (const auto* event : lv2_shared::SequenceIterator { lv2_shared::SequenceWithSize { inputData } })
                callback (event);]=]
        [=[        if (inputData != nullptr && inputData->atom.type == mLV2_ATOM__Sequence)
            for (const auto* event : lv2_shared::SequenceIterator { lv2_shared::SequenceWithSize { inputData } })
                callback (event);

        // Wobblor: the transport's own port, read last, so its position is the one kept.
        if (timeData != nullptr && timeData->atom.type == mLV2_ATOM__Sequence)
            for (const auto* event : lv2_shared::SequenceIterator { lv2_shared::SequenceWithSize { timeData } })
                callback (event);]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[    const LV2_Atom_Sequence* inputData = nullptr;
]=]
        [=[    const LV2_Atom_Sequence* inputData = nullptr;
    const LV2_Atom_Sequence* timeData = nullptr;   // Wobblor
]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[              "\t\tlv2:index " << indices.getPortIndexFor (PortKind::enabledInput) << " ;\n"
              "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
              "\t] ;\n"]=]
        [=[              "\t\tlv2:index " << indices.getPortIndexFor (PortKind::enabledInput) << " ;\n"
              "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
              // Wobblor: a port for the transport alone (see change 6).
              "\t] , [\n"
              "\t\ta lv2:InputPort , atom:AtomPort ;\n"
              "\t\tatom:bufferType atom:Sequence ;\n"
              "\t\tatom:supports time:Position ;\n"
              "\t\tlv2:index " << indices.getPortIndexFor (PortKind::timeInput) << " ;\n"
              "\t\tlv2:symbol \"time\" ;\n"
              "\t\tlv2:name \"Time\" ;\n"
              "\t\tlv2:portProperty lv2:connectionOptional ;\n"
              "\t] ;\n"]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[#include <juce_audio_processors/utilities/wobblor_FlagCache.h>]=]
        [=[#include <juce_audio_processors/utilities/wobblor_FlagCache.h>
#include "engine/core/HostTransportSpeed.h"   // Wobblor
#include "engine/core/ParameterTexts.h"   // Wobblor
#include "engine/dsp/SimdKernels.h"   // Wobblor]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[                        if (optionalBus)
                            os << "\t\tlv2:portProperty lv2:connectionOptional ;\n";]=]
        [=[                        if (optionalBus)
                            os << "\t\tlv2:portProperty lv2:connectionOptional ;\n";

                        // Wobblor: inputs after the main bus are the side-chain (change 7).
                        if (isInput && busIndex > 0)
                            os << "\t\tlv2:portProperty lv2:isSideChain ;\n";]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[        for (auto i = 0, end = processor->getTotalNumInputChannels(); i < end; ++i)
            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());]=]
        [=[        // Wobblor: the main channels are processed in place, in the host's output buffers
        // (change 8); channels without an output buffer (the side-chain) are seen first, in
        // case the host shares an input's buffer with an output. An optional input left
        // unconnected plays silence (change 7).
        const auto numIns = processor->getTotalNumInputChannels();
        const auto numOuts = processor->getTotalNumOutputChannels();
        const auto numAudio = jmin (audio.getNumChannels(), (int) std::size (wobblorChannels));
        const auto mainInPlace = wobblorCanProcessInPlace (numIns, numOuts, numAudio);

        for (auto pass = 0; pass < 2; ++pass)
        {
            for (auto i = 0; i < numAudio; ++i)
            {
                auto* output = mainInPlace && i < numOuts ? ports.getBufferForAudioOutput (i) : nullptr;

                if ((output != nullptr) != (pass == 1))
                    continue;

                wobblorChannels[i] = output != nullptr ? output : audio.getWritePointer (i);

                if (i >= numIns)
                    continue;

                // The processor only reads the channels it has no output for: those are
                // read where the host has them, unless an output shares the buffer.
                if (i >= numOuts && ports.getBufferForAudioInput (i) != nullptr
                    && ! wobblorIsAnOutput (ports.getBufferForAudioInput (i), numOuts))
                {
                    wobblorChannels[i] = const_cast<float*> (ports.getBufferForAudioInput (i));
                    continue;
                }

                if (const auto* input = ports.getBufferForAudioInput (i))
                {
                    if (input != wobblorChannels[i])
                        wobblor::SimdKernels::chosen().copy (input, wobblorChannels[i], (int) numSteps);
                }
                else
                {
                    FloatVectorOperations::clear (wobblorChannels[i], (int) numSteps);
                }
            }
        }

        AudioBuffer<float> channels (wobblorChannels, numAudio, (int) numSteps);]=])

    _wobblor_patch_text (text "${wrapper}"
        [=[                if (auto* param = processor->getBypassParameter())
                {
                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);
                    processor->processBlock (audio, midi);
                }
                else if (isEnabled)
                {
                    processor->processBlock (audio, midi);
                }
                else
                {
                    processor->processBlockBypassed (audio, midi);
                }
            }
        }

        for (auto i = 0, end = processor->getTotalNumOutputChannels(); i < end; ++i)
        {
            const auto src = audio.getReadPointer (i);
            const auto dst = ports.getBufferForAudioOutput (i);

            if (dst != nullptr)
                std::copy (src, src + numSteps, dst);
        }]=]
        [=[                if (auto* param = processor->getBypassParameter())
                {
                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);
                    processor->processBlock (channels, midi);
                }
                else if (isEnabled)
                {
                    processor->processBlock (channels, midi);
                }
                else
                {
                    processor->processBlockBypassed (channels, midi);
                }
            }
        }

        // Wobblor: only what was not processed in place is copied out (change 8).
        for (auto i = 0; i < jmin (numOuts, numAudio); ++i)
        {
            const auto src = channels.getReadPointer (i);
            const auto dst = ports.getBufferForAudioOutput (i);

            if (dst != nullptr && dst != src)
                wobblor::SimdKernels::chosen().copy (src, dst, (int) numSteps);
        }]=])

    # Change 8: whether the main channels can be processed in the output buffers: each main
    # input either has its own buffer or shares its own output's, never another output's.
    _wobblor_patch_text (text "${wrapper}"
        [=[    void run (uint32_t numSteps)
    {]=]
        [=[    bool wobblorCanProcessInPlace (int numIns, int numOuts, int numAudio) const noexcept
    {
        if (numAudio < jmax (numIns, numOuts))
            return false;

        for (auto i = 0; i < jmin (numIns, numOuts); ++i)
            for (auto o = 0; o < numOuts; ++o)
                if (o != i && ports.getBufferForAudioInput (i) != nullptr
                    && ports.getBufferForAudioInput (i) == ports.getBufferForAudioOutput (o))
                    return false;

        return true;
    }

    bool wobblorIsAnOutput (const float* buffer, int numOuts) const noexcept
    {
        for (auto o = 0; o < numOuts; ++o)
            if (ports.getBufferForAudioOutput (o) == buffer)
                return true;

        return false;
    }

    float* wobblorChannels[32] {};

    void run (uint32_t numSteps)
    {]=])

    _wobblor_write_if_changed ("${out}/${wrapper}" "${text}")

    set_source_files_properties ("${modules}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
        PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources (${target} PRIVATE "${out}/${wrapper}")
    target_include_directories (${target} BEFORE PRIVATE "${out}")
endfunction ()
