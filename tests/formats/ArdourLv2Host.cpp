// The LV2 side of a session as Ardour 7.3 runs it, on the system's lilv: the features and
// options it gives, its atom buffers, its bypass and free-wheeling ports, its presets and,
// above all, its time:Position objects. Ardour writes one at the start of a cycle only when
// the transport is discontinuous (the first cycle, a start, a stop, a locate, a tempo
// change), with frame, speed, barBeat, bar, beatUnit, beatsPerBar and beatsPerMinute and
// never time:beat; the song position is in bar and barBeat, rounded to 1920 ticks a beat.
// It writes it only into atom inputs that take time:Position and no MIDI, or also into
// one that takes MIDI when the track carries MIDI; on an audio track a MIDI input gets an
// empty buffer.
#include "ArdourLv2Host.h"
#include "lv2-bench/UridMap.h"   // the URID map of our lilv hosts

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
// Both constants feed positionAt; the bar length is fixed, so no meter change is modelled.
constexpr int64_t kTicksPerBeat = 1920;   // Temporal::ticks_per_beat
constexpr int kBeatsPerBar = 4;

// Ardour's LV2_Evbuf in atom mode: a sequence header followed by `capacity` bytes.
class EventBuffer
{
public:
    // Storage is the 16-byte sequence header plus capacity, rounded up to whole 8-byte words:
    // capacity 1024 gives (16 + 1024 + 7) / 8 = 130 words.
    EventBuffer (uint32_t capacityIn, LV2_URID chunkIn, LV2_URID sequenceIn)
        : storage ((sizeof (LV2_Atom_Sequence) + capacityIn + 7) / 8), capacity (capacityIn),
          chunk (chunkIn), sequenceType (sequenceIn)
    {
    }

    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }

    // lv2_evbuf_reset: an empty sequence to read, or the whole capacity as a chunk to write.
    void reset (bool input)
    {
        auto* seq = sequence();
        // An input gets a sequence holding only its 8-byte body header, meaning no events; an
        // output is offered as a Chunk sized to the full capacity, telling the plug-in how many
        // bytes it may write.
        if (input)
        {
            seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
            seq->atom.type = sequenceType;
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
        else
        {
            seq->atom.size = capacity;
            seq->atom.type = chunk;
        }
    }

    // lv2_evbuf_write at the end of the sequence; false when it does not fit.
    bool write (uint32_t frames, const LV2_Atom* atom)
    {
        auto* seq = sequence();
        // Room left is capacity less the 8-byte atom header and the current body; an event needs
        // its 16-byte header plus the payload. For example, an empty input (body 8) with capacity
        // 1024 has 1008 bytes left, so a 56-byte payload needing 72 fits.
        if (capacity - sizeof (LV2_Atom) - seq->atom.size < sizeof (LV2_Atom_Event) + atom->size)
            return false;

        // The event goes straight after the current body, whose size is counted from the start of
        // the body.
        auto* event = reinterpret_cast<LV2_Atom_Event*> (reinterpret_cast<char*> (&seq->body) + seq->atom.size);
        event->time.frames = frames;
        event->body = *atom;
        std::memcpy (event + 1, atom + 1, atom->size);
        // Padding to 8 bytes keeps the next event aligned, as atom sequences require.
        seq->atom.size += lv2_atom_pad_size ((uint32_t) sizeof (LV2_Atom_Event) + atom->size);
        return true;
    }

    uint32_t getCapacity() const { return capacity; }

private:
    std::vector<uint64_t> storage;   // 8-byte aligned, as atoms must be
    // Bytes the sequence atom may fill, its 8-byte header included, as write counts them.
    uint32_t capacity;
    LV2_URID chunk, sequenceType;
};

// The URIDs this host compares against or forges with, mapped once through the session's UridMap
// when the session is built.
struct Uris
{
    explicit Uris (UridMap& m)
        : atomChunk (m.toUrid (LV2_ATOM__Chunk)), atomSequence (m.toUrid (LV2_ATOM__Sequence)),
          atomObject (m.toUrid (LV2_ATOM__Object)), atomBlank (m.toUrid (LV2_ATOM__Blank)),
          atomFloat (m.toUrid (LV2_ATOM__Float)), atomInt (m.toUrid (LV2_ATOM__Int)),
          atomDouble (m.toUrid (LV2_ATOM__Double)), atomUrid (m.toUrid (LV2_ATOM__URID)),
          patchSet (m.toUrid (LV2_PATCH__Set)), patchProperty (m.toUrid (LV2_PATCH__property)),
          patchValue (m.toUrid (LV2_PATCH__value)), timePosition (m.toUrid (LV2_TIME__Position)),
          timeFrame (m.toUrid (LV2_TIME__frame)), timeSpeed (m.toUrid (LV2_TIME__speed)),
          timeBarBeat (m.toUrid (LV2_TIME__barBeat)), timeBar (m.toUrid (LV2_TIME__bar)),
          timeBeatUnit (m.toUrid (LV2_TIME__beatUnit)), timeBeatsPerBar (m.toUrid (LV2_TIME__beatsPerBar)),
          timeBeatsPerMinute (m.toUrid (LV2_TIME__beatsPerMinute))
    {
    }

    const LV2_URID atomChunk, atomSequence, atomObject, atomBlank, atomFloat, atomInt, atomDouble, atomUrid;
    const LV2_URID patchSet, patchProperty, patchValue;
    const LV2_URID timePosition, timeFrame, timeSpeed, timeBarBeat, timeBar, timeBeatUnit, timeBeatsPerBar,
        timeBeatsPerMinute;
};

// An atom port as LV2Plugin classifies it: PORT_MIDI, PORT_POSITION, PORT_PATCHMSG.
struct AtomPort
{
    std::string symbol;
    bool input = false, midi = false, position = false, patch = false;
    // Taken from rsz:minimumSize when it is given as an integer, with negatives clamped to 0;
    // otherwise 0.
    uint32_t minimumSize = 0;
    // Made in the second pass of connectPorts, with the one capacity that every atom port shares.
    std::unique_ptr<EventBuffer> buffer;
};

class Session final : public ArdourLv2Session
{
public:
    // uris is built from urids in the initialiser list, which works only because urids is declared
    // before uris.
    explicit Session (const ArdourSessionSettings& s) : settings (s), uris (urids) {}

    ~Session() override
    {
        // The instance is deactivated before it is freed, and the world is freed last because
        // plugin and its nodes belong to it.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        if (world != nullptr)
            lilv_world_free (world);
    }

    bool open (std::string& error)
    {
        // The search path must be set before lilv_world_load_all, which reads bundles from it.
        world = lilv_world_new();
        auto* path = lilv_new_string (world, settings.lv2Path.c_str());
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world);

        auto* uri = lilv_new_uri (world, settings.uri.c_str());
        // The plug-in returned belongs to the world and is not freed separately.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);

        if (plugin == nullptr)
        {
            // Each early return leaves what has been made so far to the destructor.
            error = "no plug-in " + settings.uri + " in " + settings.lv2Path;
            return false;
        }

        // Features must exist before both the requirement check and instantiation, which use
        // featureList.
        makeFeatures();

        if (! checkRequirements (error))
            return false;

        instance = lilv_plugin_instantiate (plugin, settings.sampleRate, featureList.data());
        if (instance == nullptr)
        {
            error = "instantiation failed";
            return false;
        }

        // Ports are connected before activation; connectPorts also rejects port layouts this host
        // does not serve.
        if (! connectPorts (error))
            return false;

        lilv_instance_activate (instance);
        return true;
    }

    bool loadPreset (const std::string& label, std::string& error) override
    {
        auto* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
        auto* rdfsLabel = lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label");
        auto* presets = lilv_plugin_get_related (plugin, presetClass);
        LilvNode* found = nullptr;

        // Each preset resource is loaded so its rdfs:label is known. The first preset whose first
        // label equals label wins, and later matches are ignored.
        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            lilv_world_load_resource (world, preset);

            if (auto* labels = lilv_world_find_nodes (world, preset, rdfsLabel, nullptr))
            {
                const auto* first = lilv_nodes_get_first (labels);
                // The match is duplicated because the node belongs to presets, which is freed
                // below.
                if (found == nullptr && first != nullptr && label == lilv_node_as_string (first))
                    found = lilv_node_duplicate (preset);

                lilv_nodes_free (labels);
            }
        }

        lilv_nodes_free (presets);
        lilv_node_free (rdfsLabel);
        lilv_node_free (presetClass);

        if (found == nullptr)
        {
            error = "no preset \"" + label + "\"";
            return false;
        }

        // The state is read from the already loaded world data, mapping URIs through the session's
        // map.
        auto* state = lilv_state_new_from_world (world, &urids.map, found);
        lilv_node_free (found);

        if (state == nullptr)
        {
            error = "the preset \"" + label + "\" has no state";
            return false;
        }

        // Ardour restores from its GUI thread while cycles run; here between two cycles.
        lilv_state_restore (state, instance, setPortValue, this, 0, nullptr);
        lilv_state_free (state);
        return true;
    }

    void setParameter (const std::string& property, float value) override
    {
        // Only queued here; the next runCycle writes the queued sets into the patch input and then
        // empties the queue.
        pendingSets.push_back ({ property, value });
    }

    // Has an effect only when the plug-in designates such a port; the plug-in reads the value at
    // its next run.
    void setEnabled (bool enabled) override { setDesignated (enabledPort, enabled); }
    void setFreeWheeling (bool freeWheeling) override { setDesignated (freeWheelingPort, freeWheeling); }

    ArdourCycle runCycle (const float* const* inputs, float* const* outputs, int64_t start, double speed) override
    {
        ArdourCycle cycle;
        const auto frames = (uint32_t) settings.blockSize;
        // end is where the transport will be after this cycle. With blockSize 512 from 0, speed 1
        // gives 512, speed 0.5 gives floor(256) = 256, and speed 0 stays at start.
        const int64_t end = start + (int64_t) std::floor ((double) frames * speed);

        // As LV2Plugin::connect_and_run: at zero during a pre-roll at zero, and a position
        // only where the transport is not where the last cycle said it would be.
        speed = end > 0 ? speed : 0.0;
        // The clamped start feeds the bar and beat, while the frame in the position keeps the raw
        // start.
        const int64_t start0 = std::max<int64_t> (0, start);

        // The last cycle predicted this one. After a call from 0 at speed 1 with 512 frames, a
        // call at 512 with speed 1 sends no position, while a call at 1024, or any change of
        // speed, sends one.
        cycle.positionSent = firstCycle || start != nextCycleStart || speed != nextCycleSpeed;
        if (cycle.positionSent)
            cycle.position = positionAt (start, start0, speed);

        for (auto& port : atomPorts)
        {
            // Every buffer is reset each cycle, so inputs start empty and outputs are offered
            // their full capacity again.
            port.buffer->reset (port.input);

            // A MIDI port is served from the track's MIDI buffers, which an audio track
            // lacks: it then gets a scratch buffer without the position.
            const bool served = port.input && port.position && (! port.midi || settings.midiTrack);
            // positionPorts counts the ports that got a position; it stays 0 when none was due.
            if (served && cycle.positionSent)
            {
                writePosition (*port.buffer, cycle.position);
                ++cycle.positionPorts;
            }
        }

        // Messages from the UI go last, into the port that takes patch messages.
        for (const auto& set : pendingSets)
            if (patchInput != nullptr)
                writePatchSet (*patchInput->buffer, set);
        // Cleared whether or not a patch input exists, so sets never carry over to a later cycle.
        pendingSets.clear();

        // The caller must give one channel per audio input with at least blockSize samples each;
        // side-chain inputs stay at zero.
        for (size_t c = 0; c < audioInputs.size(); ++c)
            std::copy (inputs[c], inputs[c] + frames, audioInputs[c].data());

        lilv_instance_run (instance, frames);

        for (size_t c = 0; c < audioOutputs.size(); ++c)
            std::copy (audioOutputs[c].begin(), audioOutputs[c].end(), outputs[c]);

        // Read after the run, from the output buffer the plug-in has just filled.
        readOutput (cycle);

        // Kept for the next cycle's discontinuity check; speed is the value after the pre-roll
        // adjustment above.
        nextCycleSpeed = speed;
        // For a start of 0 or more, start0 equals start, so the predicted start is simply end.
        nextCycleStart = end + (start - start0);
        firstCycle = false;
        return cycle;
    }

    // Returns 0 for an unknown symbol or for a port without an integer rsz:minimumSize.
    uint32_t minimumSize (const std::string& symbol) const override
    {
        for (const auto& port : atomPorts)
            if (port.symbol == symbol)
                return port.minimumSize;

        return 0;
    }

private:
    void makeFeatures()
    {
        // The options hold pointers to blockLength, minBlockLength, sampleRate and sequenceSize,
        // so these fields must stay in place for the instance's whole life.
        blockLength = settings.blockSize;
        sampleRate = (float) settings.sampleRate;
        const auto intType = urids.toUrid (LV2_ATOM__Int);

        // Ardour's: any cycle length from 1 to the engine's block size.
        const auto add = [&] (const char* key, LV2_URID type, uint32_t size, const void* value) {
            // Every option applies to the instance itself, with subject 0.
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.toUrid (key), size, type, value });
        };
        add (LV2_PARAMETERS__sampleRate, urids.toUrid (LV2_ATOM__Float), sizeof (float), &sampleRate);
        add (LV2_BUF_SIZE__minBlockLength, intType, sizeof (int32_t), &minBlockLength);
        add (LV2_BUF_SIZE__maxBlockLength, intType, sizeof (int32_t), &blockLength);
        add (LV2_BUF_SIZE__nominalBlockLength, intType, sizeof (int32_t), &blockLength);
        add (LV2_BUF_SIZE__sequenceSize, intType, sizeof (int32_t), &sequenceSize);
        // An all-zero option ends the list, as the options feature requires.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

        // boundedBlockLength carries no data; it only promises that cycles stay within the
        // advertised minimum and maximum block lengths.
        features = { { LV2_URID__map, &urids.map },
                     { LV2_URID__unmap, &urids.unmap },
                     { LV2_OPTIONS__options, options.data() },
                     { LV2_BUF_SIZE__boundedBlockLength, nullptr } };

        // featureList points into features, which is not resized afterwards; the trailing null
        // ends the list for lilv.
        for (auto& f : features)
            featureList.push_back (&f);

        featureList.push_back (nullptr);
    }

    bool checkRequirements (std::string& error)
    {
        // Walks all required features but reports only the first missing one; it also returns
        // false if error was already non-empty on entry.
        auto* required = lilv_plugin_get_required_features (plugin);

        LILV_FOREACH (nodes, i, required)
        {
            const std::string uri = lilv_node_as_uri (lilv_nodes_get (required, i));
            const bool provided = std::any_of (features.begin(), features.end(),
                                               [&] (const LV2_Feature& f) { return uri == f.URI; });
            if (! provided && error.empty())
                error = "requires " + uri;
        }

        lilv_nodes_free (required);
        return error.empty();
    }

    bool connectPorts (std::string& error)
    {
        auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* minimumSizeNode = lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize);
        auto* enabledNode = lilv_new_uri (world, LV2_CORE__enabled);
        auto* freeWheelingNode = lilv_new_uri (world, LV2_CORE__freeWheeling);
        auto* midiEventNode = lilv_new_uri (world, LV2_MIDI__MidiEvent);
        auto* positionNode = lilv_new_uri (world, LV2_TIME__Position);
        auto* patchMessageNode = lilv_new_uri (world, LV2_PATCH__Message);
        auto* sideChainNode = lilv_new_uri (world, LV2_CORE_PREFIX "isSideChain");

        // Works in two passes: the first finds the atom ports and the largest minimum size, since
        // every atom buffer gets that one capacity; the second connects all ports.
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> minimum (numPorts), maximum (numPorts), defaults (numPorts);
        // Ports without a default come back as NaN, which the control branch below turns into 0.
        lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
        // controls holds one float per port and is never resized later, so the addresses handed to
        // the instance stay valid.
        controls.assign (numPorts, 0.0f);
        // Reserving one slot per port keeps these outer vectors from reallocating while the
        // instance holds pointers into their channels.
        audioInputs.reserve (numPorts);
        audioOutputs.reserve (numPorts);
        sideChainInputs.reserve (numPorts);

        // First the atom ports: what they take, and their sizes.
        std::vector<int> atomIndexOfPort (numPorts, -1);
        uint32_t capacity = 0;

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            if (! lilv_port_is_a (plugin, port, atomClass))
                continue;

            AtomPort atom;
            atom.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            atom.input = lilv_port_is_a (plugin, port, inputClass);
            atom.midi = lilv_port_supports_event (plugin, port, midiEventNode);
            atom.position = lilv_port_supports_event (plugin, port, positionNode);
            atom.patch = lilv_port_supports_event (plugin, port, patchMessageNode);

            if (auto* node = lilv_port_get (plugin, port, minimumSizeNode))
            {
                if (lilv_node_is_int (node))
                    atom.minimumSize = (uint32_t) std::max (0, lilv_node_as_int (node));
                lilv_node_free (node);
            }

            capacity = std::max (capacity, atom.minimumSize);
            // atomPorts is appended to only in this pass, so the pointers taken into it in the
            // second pass stay valid.
            atomIndexOfPort[index] = (int) atomPorts.size();
            atomPorts.push_back (std::move (atom));
        }

        // Ardour gives every atom buffer the largest minimum; exactly that here, as a host
        // may give no more.
        sequenceSize = (int32_t) capacity;

        // A largest minimum under 1024 bytes fails the open, which includes a plug-in with no atom
        // port declaring a size.
        if (capacity < 1024)
            error = "the atom ports declare no usable rsz:minimumSize";

        // Stops at the first error, leaving any later ports unconnected.
        for (uint32_t index = 0; index < numPorts && error.empty(); ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);

            if (lilv_port_is_a (plugin, port, audioClass))
            {
                // Ardour keeps side-chain ports apart from the track's own inputs.
                const bool sideChain = isInput && lilv_port_has_property (plugin, port, sideChainNode);
                // Only inputs can be side-chain; an output with the property still lands in
                // audioOutputs.
                auto& list = sideChain ? sideChainInputs : isInput ? audioInputs : audioOutputs;
                list.emplace_back ((size_t) settings.blockSize, 0.0f);
                lilv_instance_connect_port (instance, index, list.back().data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controls[index]);
            }
            else if (atomIndexOfPort[index] >= 0)
            {
                auto& atom = atomPorts[(size_t) atomIndexOfPort[index]];
                atom.buffer = std::make_unique<EventBuffer> (capacity, uris.atomChunk, uris.atomSequence);
                lilv_instance_connect_port (instance, index, atom.buffer->sequence());

                // The last of each, as _patch_port_in_index and _patch_port_out_index.
                if (atom.patch)
                    (isInput ? patchInput : patchOutput) = &atom;
            }
            else
            {
                // Any other port class, a CV port for example, ends the open with this message.
                error = "port " + std::to_string (index) + " is of a type this host does not serve";
            }
        }

        // Only input ports count; the result is -1 when the plug-in designates none, which
        // setDesignated then ignores.
        const auto designated = [&] (const LilvNode* designation) {
            const auto* port = lilv_plugin_get_port_by_designation (plugin, inputClass, designation);
            return port != nullptr ? (int) lilv_port_get_index (plugin, port) : -1;
        };
        enabledPort = designated (enabledNode);
        freeWheelingPort = designated (freeWheelingNode);

        // open succeeds only with exactly two audio inputs, two audio outputs and patch-message
        // atom ports in both directions.
        if (error.empty() && (patchInput == nullptr || patchOutput == nullptr || audioInputs.size() != 2 || audioOutputs.size() != 2))
            error = "expected stereo audio and atom ports for patch messages in and out";

        // Runs even when an error is already set, putting the enabled port at 1 and free-wheeling
        // at 0 wherever they exist.
        setEnabled (true);
        setFreeWheeling (false);

        for (auto* node : { inputClass, audioClass, controlClass, atomClass, minimumSizeNode, enabledNode,
                            freeWheelingNode, midiEventNode, positionNode, patchMessageNode, sideChainNode })
            lilv_node_free (node);

        return error.empty();
    }

    void setDesignated (int port, bool on)
    {
        if (port >= 0)
            controls[(size_t) port] = on ? 1.0f : 0.0f;
    }

    // Temporal's BBT at a constant tempo from 0: quarters rounded to the nearest tick.
    ArdourPosition positionAt (int64_t frame, int64_t start0, double speed) const
    {
        const int64_t samplesPerMinute = 60 * (int64_t) settings.sampleRate;
        // At 48000 Hz and 120 BPM a minute is 2,880,000 samples. start0 96000 gives (96000 · 120 ·
        // 1920 + 1,440,000) / 2,880,000, which comes to 7680 ticks: 4 beats, so bar 1 and barBeat
        // 0. start0 1000 gives 80 ticks: bar 0, barBeat 80/1920 ≈ 0.042.
        const int64_t ticks = (start0 * settings.beatsPerMinute * kTicksPerBeat + samplesPerMinute / 2) / samplesPerMinute;
        const int64_t beats = ticks / kTicksPerBeat;

        ArdourPosition p;
        p.frame = frame;
        p.speed = (float) speed;
        // Bar and beat within the bar both count from 0 here.
        p.bar = beats / kBeatsPerBar;
        // bbt.beats - 1 + bbt.ticks / (float) ticks_per_beat
        p.barBeat = (int) (beats % kBeatsPerBar) + (float) (ticks % kTicksPerBeat) / (float) kTicksPerBeat;
        p.beatUnit = 4;
        p.beatsPerBar = (float) kBeatsPerBar;
        p.beatsPerMinute = (float) settings.beatsPerMinute;
        return p;
    }

    // One object forged in a small buffer of its own, then appended at `frame`.
    template <typename Properties>
    void writeObject (EventBuffer& target, uint32_t frame, LV2_URID type, Properties&& properties)
    {
        // The object is forged whole in this 256-byte local buffer and then copied. The result of
        // write is not checked, so an event that does not fit is left out of the sequence.
        alignas (8) uint8_t buffer[256];
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.map);
        lv2_atom_forge_set_buffer (&forge, buffer, sizeof (buffer));

        LV2_Atom_Forge_Frame object;
        // Object id 0 makes the object anonymous.
        lv2_atom_forge_object (&forge, &object, 0, type);
        properties (forge);
        lv2_atom_forge_pop (&forge, &object);

        target.write (frame, reinterpret_cast<const LV2_Atom*> (buffer));
    }

    // write_position, at frame 0.
    void writePosition (EventBuffer& target, const ArdourPosition& p)
    {
        // Frame and bar go out as Long, beatUnit as Int, and the remaining fields as Float.
        writeObject (target, 0, uris.timePosition, [&] (LV2_Atom_Forge& forge)
        {
            lv2_atom_forge_key (&forge, uris.timeFrame);
            lv2_atom_forge_long (&forge, p.frame);
            lv2_atom_forge_key (&forge, uris.timeSpeed);
            lv2_atom_forge_float (&forge, p.speed);
            lv2_atom_forge_key (&forge, uris.timeBarBeat);
            lv2_atom_forge_float (&forge, p.barBeat);
            lv2_atom_forge_key (&forge, uris.timeBar);
            lv2_atom_forge_long (&forge, p.bar);
            lv2_atom_forge_key (&forge, uris.timeBeatUnit);
            lv2_atom_forge_int (&forge, p.beatUnit);
            lv2_atom_forge_key (&forge, uris.timeBeatsPerBar);
            lv2_atom_forge_float (&forge, p.beatsPerBar);
            lv2_atom_forge_key (&forge, uris.timeBeatsPerMinute);
            lv2_atom_forge_float (&forge, p.beatsPerMinute);
        });
    }

    void writePatchSet (EventBuffer& target, const ArdourPatchSet& set)
    {
        // Placed at the last frame of the cycle: with blockSize 512 that is frame 511, so the set
        // follows any position written at frame 0.
        writeObject (target, (uint32_t) settings.blockSize - 1, uris.patchSet, [&] (LV2_Atom_Forge& forge)
        {
            lv2_atom_forge_key (&forge, uris.patchProperty);
            lv2_atom_forge_urid (&forge, urids.toUrid (set.property.c_str()));
            lv2_atom_forge_key (&forge, uris.patchValue);
            lv2_atom_forge_float (&forge, set.value);
        });
    }

    void readOutput (ArdourCycle& cycle)
    {
        // patchOutput is set whenever open succeeded, because connectPorts requires it.
        auto& output = *patchOutput->buffer;
        auto* seq = output.sequence();
        cycle.outputCapacity = output.getCapacity();
        // outputBytes counts the 8-byte atom header together with the body.
        cycle.outputBytes = (uint32_t) sizeof (LV2_Atom) + seq->atom.size;

        // A plug-in that wrote nothing may leave the chunk as it was offered.
        if (seq->atom.type != uris.atomSequence || seq->atom.size > output.getCapacity())
        {
            // Such output counts as empty: no bytes and no events.
            cycle.outputBytes = 0;
            return;
        }

        LV2_ATOM_SEQUENCE_FOREACH (seq, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            // Blank and Object are treated alike, and only patch:Set objects are decoded.
            const bool isObject = event->body.type == uris.atomObject || event->body.type == uris.atomBlank;

            if (! isObject || object->body.otype != uris.patchSet)
            {
                ++cycle.otherEvents;
                continue;
            }

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, uris.patchProperty, &property, uris.patchValue, &value, 0);

            ArdourPatchSet set;
            // property stays empty unless it is a URID the map can turn back into a URI; value is
            // NaN unless it is a Float.
            if (property != nullptr && property->type == uris.atomUrid)
                if (const auto* name = urids.toUri (reinterpret_cast<const LV2_Atom_URID*> (property)->body))
                    set.property = name;

            if (value != nullptr && value->type == uris.atomFloat)
                set.value = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            else
                set.value = NAN;

            cycle.patchSets.push_back (std::move (set));
        }
    }

    // Port values a preset may hold (this bundle's presets hold a program number only).
    static void setPortValue (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
    {
        // Called by lilv_state_restore once per stored port value; the symbol is looked up afresh
        // on each call.
        auto& self = *static_cast<Session*> (userData);
        auto* symbolNode = lilv_new_string (self.world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (self.plugin, symbolNode);
        lilv_node_free (symbolNode);

        // Symbols the plug-in does not have are skipped.
        if (port == nullptr)
            return;

        const auto index = lilv_port_get_index (self.plugin, port);
        // Float, Double and Int values of the matching size are stored as float in the port's
        // slot; any other type or size is ignored.
        if (type == self.uris.atomFloat && size == sizeof (float))
            std::memcpy (&self.controls[index], value, sizeof (float));
        else if (type == self.uris.atomDouble && size == sizeof (double))
            self.controls[index] = (float) *static_cast<const double*> (value);
        else if (type == self.uris.atomInt && size == sizeof (int32_t))
            self.controls[index] = (float) *static_cast<const int32_t*> (value);
    }

    const ArdourSessionSettings settings;
    UridMap urids;
    const Uris uris;

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    // The instance reads these through the options list, which is why they are fields and not
    // locals.
    int32_t blockLength = 0, minBlockLength = 1, sequenceSize = 0;
    float sampleRate = 0.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;

    std::vector<float> controls;
    std::vector<std::vector<float>> audioInputs, audioOutputs;
    std::vector<std::vector<float>> sideChainInputs;   // silent: no side-chain is routed here
    std::vector<AtomPort> atomPorts;
    // These point into atomPorts and stay null until connectPorts finds a patch port in that
    // direction.
    AtomPort* patchInput = nullptr;
    AtomPort* patchOutput = nullptr;
    std::vector<ArdourPatchSet> pendingSets;
    // Port indices found by connectPorts, or -1 when the plug-in designates no such port.
    int enabledPort = -1, freeWheelingPort = -1;

    // What the last cycle leads the host to expect of the next.
    bool firstCycle = true;
    int64_t nextCycleStart = 0;
    double nextCycleSpeed = 0.0;
};
} // namespace

extern "C" __attribute__ ((visibility ("default"))) ArdourLv2Session*
    wobblorOpenArdourLv2Session (const ArdourSessionSettings& settings, std::string& error)
{
    // On failure the unique_ptr deletes the session, and its destructor frees whatever open had
    // made; on success the caller owns the returned pointer.
    auto session = std::make_unique<Session> (settings);
    return session->open (error) ? session.release() : nullptr;
}
