#pragma once

// An LV2 host that runs the built bundle the way Ardour 7.3 does, on lilv. It lives in a
// module of its own (wobblor_ardour_lv2_host), loaded at run time, because JUCE's hosting
// library in the same test carries its own copy of lilv. No JUCE and no lilv types here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A time:Position object as Ardour writes it at the start of a cycle.
struct ArdourPosition
{
    int64_t frame = 0;
    float speed = 0.0f;
    float barBeat = 0.0f;   // beats within the bar, fraction included
    int64_t bar = 0;        // 0-based
    int32_t beatUnit = 4;
    float beatsPerBar = 4.0f;
    float beatsPerMinute = 120.0f;

    // The song position in quarter notes it states.
    double quarters() const
    {
        return ((double) bar * (double) beatsPerBar + (double) barBeat) * 4.0 / (double) beatUnit;
    }
};

// A patch:Set the plug-in wrote on its atom output port.
struct ArdourPatchSet
{
    std::string property;
    float value = 0.0f;
};

// What one cycle sent and got back.
struct ArdourCycle
{
    bool positionSent = false;   // a time:Position was due (and written where Ardour writes it)
    int positionPorts = 0;       // how many of the plug-in's atom inputs got it
    ArdourPosition position;
    std::vector<ArdourPatchSet> patchSets;
    int otherEvents = 0;
    uint32_t outputBytes = 0;      // the patch output sequence as the plug-in left it, header included
    uint32_t outputCapacity = 0;   // what the plug-in was offered there
};

class ArdourLv2Session
{
public:
    virtual ~ArdourLv2Session() = default;

    // Loads the preset with this label through the plug-in's state interface, as Ardour's
    // preset menu does (lilv_state_new_from_world, lilv_state_restore).
    virtual bool loadPreset (const std::string& label, std::string& error) = 0;

    // A value from Ardour's generic plug-in UI: a patch:Set of the parameter's property,
    // written into the next cycle's input at its last frame, as Ardour passes UI messages on.
    virtual void setParameter (const std::string& property, float value) = 0;

    // The lv2:enabled port (Ardour's bypass) and the lv2:freeWheeling port (export).
    virtual void setEnabled (bool enabled) = 0;
    virtual void setFreeWheeling (bool freeWheeling) = 0;

    // One process cycle of the session's block size. `start` is the transport sample at the
    // cycle's start, `speed` 0 (stopped) or 1 (rolling). Inputs and outputs: two channels.
    virtual ArdourCycle runCycle (const float* const* inputs, float* const* outputs, int64_t start, double speed) = 0;

    // The rsz:minimumSize the bundle declares for the atom port with this symbol (0 if none).
    virtual uint32_t minimumSize (const std::string& symbol) const = 0;
};

struct ArdourSessionSettings
{
    std::string lv2Path;   // the folder that holds the bundle
    std::string uri;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int beatsPerMinute = 120;   // 4/4 throughout
    bool midiTrack = false;     // an audio track (or bus) carries no MIDI
};

// The module's one entry point; null and a reason when the plug-in can't be run.
using OpenArdourLv2Session = ArdourLv2Session* (*) (const ArdourSessionSettings&, std::string& error);
#define WOBBLOR_OPEN_ARDOUR_SESSION "wobblorOpenArdourLv2Session"
