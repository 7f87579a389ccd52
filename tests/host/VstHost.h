#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AEffect;

// A minimal VST 2 host for tests and tools: loads one plug-in library, opens one
// instance and wraps the dispatcher. Meant to be driven from one thread, which plays
// the host's GUI and audio threads in turn; only the automation record is also
// written from the plug-in's own threads.
class VstHost
{
public:
    // The song position and play state that audioMasterGetTime reports.
    struct Transport
    {
        double tempo = 120.0;
        double ppqPosition = 0.0;
        double samplePosition = 0.0;
        int timeSigNumerator = 4;
        int timeSigDenominator = 4;
        bool playing = false;
        // Move the position on by each processed block while playing, as a DAW does.
        bool advanceWhenPlaying = true;
    };

    struct MidiEvent
    {
        int deltaFrames = 0;
        uint8_t status = 0, data1 = 0, data2 = 0;
    };

    struct AutomateCall
    {
        int index = 0;
        float value = 0.0f;
    };

    VstHost();
    ~VstHost();

    VstHost (const VstHost&) = delete;
    VstHost& operator= (const VstHost&) = delete;

    // dlopen()s the library, calls VSTPluginMain and sends effOpen. On failure
    // returns false, leaves nothing loaded and explains why in getError().
    bool load (const std::string& libraryPath);
    // Suspends if needed, sends effClose and unloads the library.
    void close();

    bool isLoaded() const { return effect != nullptr; }
    const std::string& getError() const { return error; }
    AEffect* getEffect() const { return effect; }

    intptr_t dispatch (int opcode, int index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    //==============================================================================
    void setSampleRate (double newRate);
    void setBlockSize (int newMaxBlockSize);
    double getSampleRate() const { return sampleRate; }
    int getBlockSize() const { return blockSize; }
    // effMainsChanged; the plug-in prepares for playback on resume.
    void resume();
    void suspend();
    bool isResumed() const { return resumed; }

    //==============================================================================
    std::string getEffectName();
    std::string getVendorString();
    std::string getProductString();
    int getVendorVersion();
    int32_t getUniqueId() const;
    int getNumInputs() const;
    int getNumOutputs() const;
    int getNumParameters() const;
    int getNumPrograms() const;
    int getInitialDelay() const;
    intptr_t getFlags() const;
    bool hasEditor() const;
    bool canReplacing() const;
    bool canDoubleReplacing() const;
    bool hasProgramChunks() const;
    bool isSynth() const;
    // effCanDo: 1 yes, -1 no, 0 unknown.
    int canDo (const std::string& feature);

    //==============================================================================
    std::string getParameterName (int index);
    std::string getParameterText (int index);
    std::string getParameterLabel (int index);
    float getParameter (int index) const;
    void setParameter (int index, float value);

    //==============================================================================
    int getProgram();
    void setProgram (int program);
    std::string getProgramName();
    std::string getProgramName (int program);
    void setProgramName (const std::string& name);

    //==============================================================================
    // effGetChunk / effSetChunk: the whole bank, or only the current program.
    std::vector<uint8_t> getChunk (bool programOnly = false);
    void setChunk (const std::vector<uint8_t>& data, bool programOnly = false);

    //==============================================================================
    // Queues events for the next block, which receives them through effProcessEvents
    // just before processReplacing; deltaFrames count from the start of that block.
    // Returns false if the block's queue (1024 events) would overflow.
    bool sendMidi (const std::vector<MidiEvent>& events);

    // processReplacing with one pointer per input and output channel.
    void processReplacing (float* const* inputs, float* const* outputs, int numSamples);
    // Channel-major buffers; inputs must have getNumInputs() channels of equal length,
    // outputs are resized to getNumOutputs() channels of that length.
    bool process (const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs);

    //==============================================================================
    // Call between blocks.
    void setTransport (const Transport& newTransport) { transport = newTransport; }
    const Transport& getTransport() const { return transport; }
    // Makes audioMasterGetCurrentProcessLevel report offline rendering.
    void setOfflineRendering (bool shouldBeOffline);

    // Every audioMasterAutomate since the last call, oldest first.
    std::vector<AutomateCall> takeAutomateCalls();

private:
    static intptr_t hostCallback (AEffect* effect, int opcode, int index, intptr_t value, void* ptr, float opt);
    intptr_t handleHostCall (int opcode, int index, intptr_t value, void* ptr, float opt);
    std::string getString (int opcode, int index = 0);
    void deliverPendingMidi();
    void fail (const std::string& message);

    void* library = nullptr;
    AEffect* effect = nullptr;
    std::string error;

    double sampleRate = 44100.0;
    int blockSize = 512;
    bool resumed = false;
    bool offline = false;

    Transport transport;
    std::vector<MidiEvent> pendingMidi;

    std::mutex automateLock;
    std::vector<AutomateCall> automateCalls;

    // SDK structs the plug-in reads through pointers we hand it (time info, events);
    // kept out of this header so that users need no VST 2 headers.
    struct SdkBuffers;
    std::unique_ptr<SdkBuffers> buffers;
};
