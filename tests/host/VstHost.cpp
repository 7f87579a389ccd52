/*
 * Loads a VST 2 plug-in library with dlopen, creates its AEffect through VSTPluginMain and drives
 * it through the effect's dispatcher and function pointers. Use follows load, then optionally
 * resume, then processReplacing or process per block; close suspends if needed, sends effClose and
 * unloads. Queued MIDI and the time info for audioMasterGetTime are written into SDK-layout
 * structs kept in a heap-held SdkBuffers, so pointers given to the plug-in outlive the call that
 * hands them out. The static hostCallback finds the owning VstHost through a thread-local during
 * loading and through AEffect::user afterwards.
 */
#include "VstHost.h"

#include <pluginterfaces/fst/aeffectx.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

// hostCallback is declared with intptr_t, so &VstHost::hostCallback converts to
// audioMasterCallback only if VstIntPtr is the same type.
static_assert (std::is_same_v<VstIntPtr, intptr_t>, "the host callback's signature must match audioMasterCallback");

namespace
{
    using PluginEntry = AEffect* (*) (audioMasterCallback);

    // The plug-in calls back from inside VSTPluginMain, before we could tag its AEffect.
    thread_local VstHost* hostBeingLoaded = nullptr;

    // Generous: JUCE writes up to 33 bytes for a parameter name and 65 for the
    // effect, vendor and product strings, more than the SDK's nominal limits.
    constexpr size_t kStringBufferSize = 256;

    // sendMidi refuses anything beyond this count, which keeps deliverPendingMidi inside the fixed
    // arrays of SdkBuffers.
    constexpr int kMaxMidiEventsPerBlock = 1024;
}

// Heap-allocated once per host, so the addresses handed to the plug-in stay fixed for the host's
// lifetime.
struct VstHost::SdkBuffers
{
    // Reused by every audioMasterGetTime; the pointer returned there stays valid until the next
    // such call overwrites it.
    VstTimeInfo timeInfo {};

    VstMidiEvent midiEvents[kMaxMidiEventsPerBlock] {};

    // VstEvents ends in a flexible array of event pointers; this is the same layout with room.
    struct EventList
    {
        int numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxMidiEventsPerBlock];
    } eventList {};

    // The plug-in reads &eventList as a VstEvents, so the pointer array must start at the same
    // offset as in the SDK struct.
    static_assert (offsetof (EventList, events) == offsetof (VstEvents, events), "VstEvents layout");
};

VstHost::VstHost() : buffers (std::make_unique<SdkBuffers>()) {}

VstHost::~VstHost()
{
    close();
}

//==============================================================================
bool VstHost::load (const std::string& libraryPath)
{
    // Loading again first releases any instance and library already held.
    close();
    error.clear();

    // RTLD_NOW resolves every symbol here, so an unresolved one fails the load rather than a later
    // call.
    library = dlopen (libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        const char* reason = dlerror();
        fail ("cannot load \"" + libraryPath + "\": " + (reason != nullptr ? reason : "unknown error"));
        return false;
    }

    auto entry = reinterpret_cast<PluginEntry> (dlsym (library, "VSTPluginMain"));

    if (entry == nullptr)
    {
        fail ("\"" + libraryPath + "\" does not export VSTPluginMain");
        return false;
    }

    // Set around the entry call only; once it returns, callbacks find the host through
    // created->user instead.
    hostBeingLoaded = this;
    AEffect* created = entry (&VstHost::hostCallback);
    hostBeingLoaded = nullptr;

    if (created == nullptr)
    {
        fail ("VSTPluginMain of \"" + libraryPath + "\" returned no effect");
        return false;
    }

    if (created->magic != kEffectMagic)
    {
        // Not something we may call into; unloading is all we can do.
        fail ("\"" + libraryPath + "\" returned an object without the VST 2 effect magic");
        return false;
    }

    // Tagging the effect is what lets hostCallback route later calls to this host.
    created->user = this;
    effect = created;

    // The plug-in receives the host's current rate and block size right after opening, the
    // defaults unless set before load.
    dispatch (effOpen);
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (effSetBlockSize, 0, blockSize);
    return true;
}

void VstHost::close()
{
    if (effect != nullptr)
    {
        if (resumed)
            suspend();

        // The plug-in deletes itself here; the AEffect is gone afterwards.
        dispatch (effClose);
        effect = nullptr;
    }

    if (library != nullptr)
    {
        // Unloading comes after effClose, since the plug-in's code must still be mapped while it
        // deletes itself.
        dlclose (library);
        library = nullptr;
    }

    pendingMidi.clear();
}

// Failure paths in load never set effect, so unloading the library is all that needs undoing.
void VstHost::fail (const std::string& message)
{
    error = message;

    if (library != nullptr)
    {
        dlclose (library);
        library = nullptr;
    }
}

intptr_t VstHost::dispatch (int opcode, int index, intptr_t value, void* ptr, float opt)
{
    // With no effect every dispatch yields 0, so queries before load or after close return zeros
    // and empty results.
    return effect != nullptr ? effect->dispatcher (effect, opcode, index, value, ptr, opt) : 0;
}

//==============================================================================
void VstHost::setSampleRate (double newRate)
{
    sampleRate = newRate;
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) newRate);
}

void VstHost::setBlockSize (int newMaxBlockSize)
{
    blockSize = newMaxBlockSize;
    dispatch (effSetBlockSize, 0, newMaxBlockSize);
}

void VstHost::resume()
{
    dispatch (effMainsChanged, 0, 1);
    // resumed stays false without an effect, so close never sends a suspend to nothing.
    resumed = effect != nullptr;
}

void VstHost::suspend()
{
    dispatch (effMainsChanged, 0, 0);
    resumed = false;
}

//==============================================================================
std::string VstHost::getString (int opcode, int index)
{
    char text[kStringBufferSize] = {};
    dispatch (opcode, index, 0, text);
    // Forcing the last byte to zero bounds the string even if the plug-in fills all 256 bytes
    // without a terminator.
    text[kStringBufferSize - 1] = 0;
    return text;
}

std::string VstHost::getEffectName()     { return getString (effGetEffectName); }
std::string VstHost::getVendorString()   { return getString (effGetVendorString); }
std::string VstHost::getProductString()  { return getString (effGetProductString); }
int VstHost::getVendorVersion()          { return (int) dispatch (effGetVendorVersion); }

int32_t VstHost::getUniqueId() const     { return effect != nullptr ? effect->uniqueID : 0; }
int VstHost::getNumInputs() const        { return effect != nullptr ? effect->numInputs : 0; }
int VstHost::getNumOutputs() const       { return effect != nullptr ? effect->numOutputs : 0; }
int VstHost::getNumParameters() const    { return effect != nullptr ? effect->numParams : 0; }
int VstHost::getNumPrograms() const      { return effect != nullptr ? effect->numPrograms : 0; }
int VstHost::getInitialDelay() const     { return effect != nullptr ? effect->initialDelay : 0; }
intptr_t VstHost::getFlags() const       { return effect != nullptr ? effect->flags : 0; }

bool VstHost::hasEditor() const          { return (getFlags() & effFlagsHasEditor) != 0; }
bool VstHost::canReplacing() const       { return (getFlags() & effFlagsCanReplacing) != 0; }
bool VstHost::canDoubleReplacing() const { return (getFlags() & effFlagsCanDoubleReplacing) != 0; }
bool VstHost::hasProgramChunks() const   { return (getFlags() & effFlagsProgramChunks) != 0; }
bool VstHost::isSynth() const            { return (getFlags() & effFlagsIsSynth) != 0; }

int VstHost::canDo (const std::string& feature)
{
    return (int) dispatch (effCanDo, 0, 0, const_cast<char*> (feature.c_str()));
}

//==============================================================================
std::string VstHost::getParameterName (int index)  { return getString (effGetParamName, index); }
std::string VstHost::getParameterText (int index)  { return getString (effGetParamDisplay, index); }
std::string VstHost::getParameterLabel (int index) { return getString (effGetParamLabel, index); }

float VstHost::getParameter (int index) const
{
    return effect != nullptr ? effect->getParameter (effect, index) : 0.0f;
}

void VstHost::setParameter (int index, float value)
{
    if (effect != nullptr)
        effect->setParameter (effect, index, value);
}

//==============================================================================
int VstHost::getProgram()                         { return (int) dispatch (effGetProgram); }
void VstHost::setProgram (int program)            { dispatch (effSetProgram, 0, program); }
std::string VstHost::getProgramName()             { return getString (effGetProgramName); }
std::string VstHost::getProgramName (int program) { return getString (effGetProgramNameIndexed, program); }

void VstHost::setProgramName (const std::string& name)
{
    dispatch (effSetProgramName, 0, 0, const_cast<char*> (name.c_str()));
}

//==============================================================================
std::vector<uint8_t> VstHost::getChunk (bool programOnly)
{
    void* data = nullptr;
    // The plug-in keeps ownership of the data; the bytes are copied out, and a size of 0 or less,
    // or a null pointer, gives an empty vector.
    const auto size = dispatch (effGetChunk, programOnly ? 1 : 0, 0, &data);

    if (size <= 0 || data == nullptr)
        return {};

    const auto* bytes = static_cast<const uint8_t*> (data);
    return { bytes, bytes + size };
}

void VstHost::setChunk (const std::vector<uint8_t>& data, bool programOnly)
{
    // The size travels in the value argument and the bytes in ptr; index 1 selects the current
    // program only.
    dispatch (effSetChunk, programOnly ? 1 : 0, (intptr_t) data.size(), const_cast<uint8_t*> (data.data()));
}

//==============================================================================
bool VstHost::sendMidi (const std::vector<MidiEvent>& events)
{
    // All or nothing: with 1000 events pending, adding 30 would make 1030 > 1024, so none are
    // queued.
    if (pendingMidi.size() + events.size() > (size_t) kMaxMidiEventsPerBlock)
        return false;

    pendingMidi.insert (pendingMidi.end(), events.begin(), events.end());
    return true;
}

void VstHost::deliverPendingMidi()
{
    if (pendingMidi.empty())
        return;

    auto& list = buffers->eventList;
    list.numEvents = (int) pendingMidi.size();

    for (size_t i = 0; i < pendingMidi.size(); ++i)
    {
        auto& e = buffers->midiEvents[i];
        // Each event is rebuilt from zero, so fields not set below are zero rather than left from
        // an earlier block.
        e = {};
        e.type = kVstMidiType;
        e.byteSize = (int) sizeof (VstMidiEvent);
        e.deltaFrames = pendingMidi[i].deltaFrames;
        e.midiData[0] = pendingMidi[i].status;
        e.midiData[1] = pendingMidi[i].data1;
        e.midiData[2] = pendingMidi[i].data2;
        list.events[i] = reinterpret_cast<VstEvent*> (&e);
    }

    dispatch (effProcessEvents, 0, 0, &list);
}

void VstHost::processReplacing (float* const* inputs, float* const* outputs, int numSamples)
{
    // Without an effect or a processReplacing function the queued MIDI stays pending.
    if (effect == nullptr || effect->processReplacing == nullptr)
        return;

    // As in a DAW, a block's events arrive just before the block; they stay valid through it.
    deliverPendingMidi();
    effect->processReplacing (effect, const_cast<float**> (inputs), const_cast<float**> (outputs), numSamples);
    // Clearing after the block delivers each event exactly once.
    pendingMidi.clear();

    if (transport.playing && transport.advanceWhenPlaying)
    {
        transport.samplePosition += numSamples;
        // For example 512 samples at 48000 Hz and 120 BPM move the song on by 512 / 48000 * 120 /
        // 60 ≈ 0.0213 quarter notes.
        transport.ppqPosition += numSamples / sampleRate * transport.tempo / 60.0;
    }
}

bool VstHost::process (const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs)
{
    // The channel count must match the plug-in's inputs exactly; otherwise nothing is processed
    // and outputs are left untouched.
    if (effect == nullptr || (int) inputs.size() != getNumInputs())
        return false;

    const size_t numSamples = inputs.empty() ? 0 : inputs[0].size();

    for (auto& channel : inputs)
        if (channel.size() != numSamples)
            return false;

    // Never hand out null channel pointers, not even for an empty block.
    std::vector<std::vector<float>> in (inputs.size(), std::vector<float> (numSamples + 1, 0.0f));
    std::vector<float*> inPointers, outPointers;

    for (size_t c = 0; c < inputs.size(); ++c)
    {
        // The caller's inputs are const, yet the plug-in gets non-const pointers, so it works on
        // these copies.
        std::copy (inputs[c].begin(), inputs[c].end(), in[c].begin());
        inPointers.push_back (in[c].data());
    }

    // Outputs start zeroed and one sample longer, then are trimmed back to numSamples once the
    // block is done.
    outputs.assign ((size_t) getNumOutputs(), std::vector<float> (numSamples + 1, 0.0f));

    for (auto& channel : outputs)
        outPointers.push_back (channel.data());

    processReplacing (inPointers.data(), outPointers.data(), (int) numSamples);

    for (auto& channel : outputs)
        channel.resize (numSamples);

    return true;
}

//==============================================================================
void VstHost::setOfflineRendering (bool shouldBeOffline)
{
    offline = shouldBeOffline;
}

std::vector<VstHost::AutomateCall> VstHost::takeAutomateCalls()
{
    const std::lock_guard<std::mutex> lock (automateLock);
    std::vector<AutomateCall> taken;
    // Swapping under the lock hands over everything recorded so far; calls arriving afterwards
    // land in the emptied vector for the next take.
    taken.swap (automateCalls);
    return taken;
}

//==============================================================================
intptr_t VstHost::hostCallback (AEffect* effect, int opcode, int index, intptr_t value, void* ptr, float opt)
{
    // Answered before any lookup, so it works even when no host can be found.
    if (opcode == audioMasterVersion)
        return kVstVersion;

    // While loading, the AEffect's user field is not ours yet.
    auto* host = hostBeingLoaded != nullptr ? hostBeingLoaded
                                            : (effect != nullptr ? static_cast<VstHost*> (effect->user) : nullptr);

    // A callback that reaches no host gets 0.
    return host != nullptr ? host->handleHostCall (opcode, index, value, ptr, opt) : 0;
}

intptr_t VstHost::handleHostCall (int opcode, int index, intptr_t, void* ptr, float opt)
{
    switch (opcode)
    {
        case audioMasterAutomate:
        {
            // Arrives from the plug-in's GUI or timer threads as well as ours.
            const std::lock_guard<std::mutex> lock (automateLock);
            automateCalls.push_back ({ index, opt });
            return 0;
        }

        case audioMasterGetTime:
        {
            auto& info = buffers->timeInfo;
            info = {};
            info.samplePos = transport.samplePosition;
            info.sampleRate = sampleRate;
            info.ppqPos = transport.ppqPosition;
            info.tempo = transport.tempo;
            info.timeSigNumerator = transport.timeSigNumerator;
            info.timeSigDenominator = transport.timeSigDenominator;

            // With 3/4 time, a bar is 3 * 4 / 4 = 3 quarters; at ppq 7.5 the bar starts at floor
            // (2.5) * 3 = 6.
            const double quartersPerBar = transport.timeSigNumerator * 4.0 / transport.timeSigDenominator;
            info.barStartPos = std::floor (transport.ppqPosition / quartersPerBar) * quartersPerBar;

            info.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid
                       | (transport.playing ? kVstTransportPlaying : 0);
            // The plug-in gets a pointer into SdkBuffers, which outlives this call.
            return (intptr_t) &info;
        }

        case audioMasterGetSampleRate:
            // The rate is returned truncated to a whole number.
            return (intptr_t) sampleRate;

        case audioMasterGetBlockSize:
            return blockSize;

        case audioMasterGetCurrentProcessLevel:
            return offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;

        case audioMasterCanDo:
        {
            const char* feature = static_cast<const char*> (ptr);

            // Only these three features are claimed; a null or other feature string gets 0.
            for (const char* supported : { "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo" })
                if (feature != nullptr && std::strcmp (feature, supported) == 0)
                    return 1;

            return 0;
        }

        default:
            return 0;
    }
}
