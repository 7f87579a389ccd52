# Every source of the plug-in's shared static library, by folder.
set (WOBBLOR_SRC ${CMAKE_CURRENT_LIST_DIR})

set (WOBBLOR_SOURCES
    ${WOBBLOR_SRC}/core/AudioNode.cpp
    ${WOBBLOR_SRC}/core/AudioProcessorBase.cpp
    ${WOBBLOR_SRC}/core/AudioProcessorBaseParameters.cpp
    ${WOBBLOR_SRC}/core/AudioProcessorBasePrograms.cpp
    ${WOBBLOR_SRC}/core/AudioProcessorMixin.cpp
    ${WOBBLOR_SRC}/core/OwnedTimer.cpp
    ${WOBBLOR_SRC}/core/EngineContext.cpp
    ${WOBBLOR_SRC}/core/EngineModel.cpp
    ${WOBBLOR_SRC}/core/PresetBank.cpp
    ${WOBBLOR_SRC}/core/ProgramHandover.cpp
    ${WOBBLOR_SRC}/core/DeferredRequests.cpp

    ${WOBBLOR_SRC}/events/EventDispatcher.cpp
    ${WOBBLOR_SRC}/events/EventDispatcherAudio.cpp
    ${WOBBLOR_SRC}/events/EventDispatcherGui.cpp
    ${WOBBLOR_SRC}/events/EventHandler.cpp
    ${WOBBLOR_SRC}/events/EventPoster.cpp

    ${WOBBLOR_SRC}/midi/AudioProcessorNotesBase.cpp
    ${WOBBLOR_SRC}/midi/MidiDeviceLayer.cpp
    ${WOBBLOR_SRC}/midi/MidiInputCallback.cpp
    ${WOBBLOR_SRC}/midi/MidiPortsProcessor.cpp

    ${WOBBLOR_SRC}/dsp/ControlSmoother.cpp
    ${WOBBLOR_SRC}/dsp/OscilloscopeProcessor.cpp
    ${WOBBLOR_SRC}/dsp/Panner.cpp
    ${WOBBLOR_SRC}/dsp/ScopeHandover.cpp
    ${WOBBLOR_SRC}/dsp/ScopeTrace.cpp
    ${WOBBLOR_SRC}/dsp/ScopeTraceSet.cpp
    ${WOBBLOR_SRC}/dsp/Wave.cpp
    ${WOBBLOR_SRC}/dsp/WaveCubic.cpp
    ${WOBBLOR_SRC}/dsp/WaveCubicProcessor.cpp
    ${WOBBLOR_SRC}/dsp/WaveLfo.cpp
    ${WOBBLOR_SRC}/dsp/WaveProcessor.cpp
    ${WOBBLOR_SRC}/dsp/WaveRecord.cpp

    ${WOBBLOR_SRC}/gui/Artwork.cpp
    ${WOBBLOR_SRC}/gui/AudioControl.cpp
    ${WOBBLOR_SRC}/gui/AudioEditorBase.cpp
    ${WOBBLOR_SRC}/gui/AudioEditorHelpers.cpp
    ${WOBBLOR_SRC}/gui/Button.cpp
    ${WOBBLOR_SRC}/gui/ButtonWithParameter.cpp
    ${WOBBLOR_SRC}/gui/ButtonRow.cpp
    ${WOBBLOR_SRC}/gui/Control.cpp
    ${WOBBLOR_SRC}/gui/ControlEditor.cpp
    ${WOBBLOR_SRC}/gui/EditorSettings.cpp
    ${WOBBLOR_SRC}/gui/Font.cpp
    ${WOBBLOR_SRC}/gui/ImagePanel.cpp
    ${WOBBLOR_SRC}/gui/Knob.cpp
    ${WOBBLOR_SRC}/gui/Label.cpp
    ${WOBBLOR_SRC}/gui/Layout.cpp
    ${WOBBLOR_SRC}/gui/Menu.cpp
    ${WOBBLOR_SRC}/gui/MessageScreen.cpp
    ${WOBBLOR_SRC}/gui/MouseMovable.cpp
    ${WOBBLOR_SRC}/gui/ResizeHandle.cpp
    ${WOBBLOR_SRC}/gui/Pointer.cpp
    ${WOBBLOR_SRC}/gui/ScrollableText.cpp
    ${WOBBLOR_SRC}/gui/Splash.cpp
    ${WOBBLOR_SRC}/gui/SplashClickArea.cpp
    ${WOBBLOR_SRC}/gui/Switch.cpp
    ${WOBBLOR_SRC}/gui/TipClient.cpp

    ${WOBBLOR_SRC}/gui/wave/Selection.cpp
    ${WOBBLOR_SRC}/gui/wave/WaveControl.cpp
    ${WOBBLOR_SRC}/gui/wave/WaveControlPopup.cpp
    ${WOBBLOR_SRC}/gui/wave/WaveEdits.cpp
    ${WOBBLOR_SRC}/gui/wave/WaveHistory.cpp
    ${WOBBLOR_SRC}/gui/wave/WavePainter.cpp

    ${WOBBLOR_SRC}/plugin/AudioEditor.cpp
    ${WOBBLOR_SRC}/plugin/AudioProcessor.cpp
    ${WOBBLOR_SRC}/plugin/FactoryBank.cpp
    ${WOBBLOR_SRC}/plugin/ToneWobblor.cpp
    ${WOBBLOR_SRC}/plugin/ValueFormatters.cpp)
