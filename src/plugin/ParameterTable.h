#pragma once

#include "engine/core/EngineModel.h"
#include "engine/core/ParameterCount.h"
#include "ValueFormatters.h"
#include "wavemodel/PointParameter.h"

#include <juce_core/juce_core.h>

#include <string_view>

namespace wobblor
{

// Every parameter hosts see, by index: its name, steps, where the engine keeps it, its value
// texts and the editor's default. Registration, the index constants, the host texts and the
// editor's knobs all read it. Hosts store automation and state by index, so a row never
// moves: a new parameter takes a reserved row (one without a name). The 1200 point
// parameters follow the named rows by one rule (PointParameter) instead of a row each.
namespace ParameterTable
{
// How a value reads as text, for hosts and the editor: the names of its steps, or a
// quantity with its unit; a parameter with neither shows a plain number.
struct Text
{
    juce::StringArray (*stepNames)() = nullptr;
    juce::String (*format) (float value) = nullptr;
    // Typed text, when no step name matched: false, with the value untouched, for none.
    bool (*read) (const juce::String& text, float& value) = nullptr;
};

struct Row
{
    const char* name = nullptr;   // none: a reserved slot, free for a new parameter
    int steps = 0;                // 0: continuous
    ParameterEntry& (*entry) (EngineModel&) = nullptr;
    Text text {};
    float editorDefault = -1.0f;   // where a double-click returns to; below 0: none
};

// "Midi In" has one step per MIDI input of the machine, which only the engine knows.
constexpr int kStepsOfThePorts = -1;

constexpr int kNumNamed = 24;
constexpr int kFirstWavePoint = kNumNamed;
static_assert (kFirstWavePoint + PointParameter::kCount == kNumParameters,
               "the named rows and the point parameters make up every parameter");

// Where the engine keeps a row's value.
template <ParameterEntry EngineModel::*member>
ParameterEntry& field (EngineModel& model) noexcept
{
    return model.*member;
}

inline ParameterEntry& midiInField (EngineModel& model) noexcept
{
    return *model.midiIn;
}

namespace F = ValueFormatters;

// clang-format off
// The named rows, index by index: name, steps, entry, { step names, text, reading }, default.
inline constexpr Row named[kNumNamed] = {
    /*  0 */ { "Loop Length", kNumLoopLengths, field<&EngineModel::loopLength>, { F::loopLengthSteps } },
    /*  1 */ { "Used Wave", kNumWaves, field<&EngineModel::usedWave>, { F::waveSteps, nullptr, F::readWaveNumber } },
    /*  2 */ { "Visible Wave", kNumWaves, field<&EngineModel::visibleWave>, { F::waveSteps, nullptr, F::readWaveNumber } },
    /*  3 */ {},
    /*  4 */ { "Speed Type", kNumSpeedTypes, field<&EngineModel::speedType>, { F::speedTypeSteps } },
    /*  5 */ { "Speed", 0, field<&EngineModel::speed>, { nullptr, F::speed, F::readSpeed }, 0.5f },
    /*  6 */ { "Phase", 0, field<&EngineModel::phase>, { nullptr, F::phase, F::readPhase }, 0.0f },
    /*  7 */ { "Trigger", kNumTriggerSources, field<&EngineModel::trigger>, { F::triggerSteps } },
    /*  8 */ { "Midi In", kStepsOfThePorts, midiInField },
    /*  9 */ { "Midi In Channel", kMidiChannelSteps, field<&EngineModel::midiInChannel>, { F::channelSteps } },
    /* 10 */ { "Midi In Octave", kMidiOctaveSteps, field<&EngineModel::midiInOctave>, { F::octaveSteps } },
    /* 11 */ { "Midi In Note", kMidiNoteSteps, field<&EngineModel::midiInNote>, { F::noteSteps } },
    /* 12 */ { "Detect", kNumDetectBands, field<&EngineModel::detect>, { F::detectSteps } },
    /* 13 */ { "Threshold", 0, field<&EngineModel::threshold>, { nullptr, F::threshold, F::readThreshold }, kThresholdDefault },
    /* 14 */ { "Oscilloscope Zoom", 0, field<&EngineModel::scopeZoom>, { nullptr, F::zoom, F::readZoom }, 5.0f / 13.0f },
    /* 15 */ { "Hold", 0, field<&EngineModel::hold>, { nullptr, F::hold, F::readHold }, kHoldDefault },
    /* 16 */ { "Mix", 0, field<&EngineModel::mix>, { nullptr, F::mix, F::readMix }, 1.0f },
    /* 17 */ { "Smooth", 0, field<&EngineModel::smooth>, { nullptr, F::smooth, F::readSmooth }, 0.0f },
    /* 18 */ { "Low Keep", 0, field<&EngineModel::lowKeep>, { nullptr, F::lowKeep, F::readLowKeep }, 0.0f },
    /* 19 */ {},
    /* 20 */ {},
    /* 21 */ {},
    /* 22 */ {},
    /* 23 */ {},
};
// clang-format on

// The index of a named row; a name not in the table does not compile where a constant needs it.
constexpr int indexOf (std::string_view name)
{
    for (int i = 0; i < kNumNamed; ++i)
        if (named[i].name != nullptr && name == named[i].name)
            return i;

    throw "no parameter of that name";
}

inline constexpr int kLoopLength = indexOf ("Loop Length");
inline constexpr int kUsedWave = indexOf ("Used Wave");
inline constexpr int kVisibleWave = indexOf ("Visible Wave");
inline constexpr int kSpeedType = indexOf ("Speed Type");
inline constexpr int kSpeed = indexOf ("Speed");
inline constexpr int kPhase = indexOf ("Phase");
inline constexpr int kMidiIn = indexOf ("Midi In");
inline constexpr int kMidiInChannel = indexOf ("Midi In Channel");
inline constexpr int kMidiInOctave = indexOf ("Midi In Octave");
inline constexpr int kMidiInNote = indexOf ("Midi In Note");
inline constexpr int kScopeZoom = indexOf ("Oscilloscope Zoom");
inline constexpr int kMix = indexOf ("Mix");
inline constexpr int kSmooth = indexOf ("Smooth");
inline constexpr int kTrigger = indexOf ("Trigger");
inline constexpr int kDetect = indexOf ("Detect");
inline constexpr int kThreshold = indexOf ("Threshold");
inline constexpr int kHold = indexOf ("Hold");
inline constexpr int kLowKeep = indexOf ("Low Keep");

// Any index's row: a named one, or the point rule's row of its field; an index outside
// every parameter has the empty row.
const Row& rowAt (int index) noexcept;
// The parameter's name as hosts show it ("Mix", "Wave3.12 Y"); empty for a reserved slot.
juce::String nameOf (int index);
// The entry the engine keeps the parameter in, or null for a reserved slot.
ParameterEntry* entryOf (EngineModel& model, int index) noexcept;
// The names of the parameter's steps; empty when it has none, or they are the machine's.
juce::StringArray stepNamesOf (int index);
// The editor's default of the parameter, if it has one.
bool editorDefault (int index, float& value) noexcept;
}   // namespace ParameterTable

}   // namespace wobblor
