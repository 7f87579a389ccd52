// wobblor-lv2-bench [--rate 48000] [--block 512] [--seconds 20] [--repeat 3]
//                   [--control NAME=VALUE]... PLUGIN [PLUGIN...]
// Times LV2 plug-ins found through LV2_PATH the way lilv's lv2bench does, but gives them
// what a JUCE LV2 needs from its host: urid:map and unmap, options with the block lengths
// and sample rate, and bufsz:boundedBlockLength. A PLUGIN of the form ladspa:PATH:LABEL is
// a LADSPA plug-in instead, timed beside the LV2 ones with the same signal and loop (see
// BenchRun.h). --control sets an input control, by LV2 symbol or LADSPA port name, on
// every plug-in that has it. Prints the x real-time factor and the mean time per block of
// each repetition. Exits 1 if a plug-in failed, 2 on bad usage.

#include <lilv/lilv.h>

#include "BenchRun.h"
#include "BenchSettings.h"
#include "LadspaBench.h"
#include "UridMap.h"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr size_t kAtomBufferBytes = 64 * 1024;

// The features handed to every plug-in, with the option values they point at.
class HostFeatures
{
public:
    HostFeatures (UridMap& urids, const Settings& settings)
        : blockLength (settings.blockSize), sampleRate ((float) settings.sampleRate)
    {
        const auto intType = urids.toUrid (LV2_ATOM__Int);

        // Every run call gets exactly blockLength frames, so all three lengths agree.
        addOption (urids.toUrid (LV2_BUF_SIZE__maxBlockLength), intType, sizeof (int32_t), &blockLength);
        addOption (urids.toUrid (LV2_BUF_SIZE__minBlockLength), intType, sizeof (int32_t), &blockLength);
        addOption (urids.toUrid (LV2_BUF_SIZE__nominalBlockLength), intType, sizeof (int32_t), &blockLength);
        addOption (urids.toUrid (LV2_PARAMETERS__sampleRate), urids.toUrid (LV2_ATOM__Float), sizeof (float),
                   &sampleRate);
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });   // the end marker is the null value

        features = { { LV2_URID__map, &urids.map },
                     { LV2_URID__unmap, &urids.unmap },
                     { LV2_OPTIONS__options, options.data() },
                     { LV2_BUF_SIZE__boundedBlockLength, nullptr } };

        for (auto& feature : features)
            featureList.push_back (&feature);

        featureList.push_back (nullptr);

        for (const auto& feature : features)
            provided.insert (feature.URI);

        // Properties of the plug-in rather than services of the host: this host never
        // shares buffers between ports and always runs its blocks back to back.
        provided.insert (LV2_CORE__inPlaceBroken);
        provided.insert (LV2_CORE__isLive);
        provided.insert (LV2_CORE__hardRTCapable);
    }

    HostFeatures (const HostFeatures&) = delete;
    HostFeatures& operator= (const HostFeatures&) = delete;

    const LV2_Feature* const* list() const { return featureList.data(); }
    bool provides (const std::string& uri) const { return provided.count (uri) != 0; }

    bool hasOption (LV2_URID key) const
    {
        return std::any_of (options.begin(), options.end(),
                            [key] (const auto& o) { return o.value != nullptr && o.key == key; });
    }

private:
    void addOption (LV2_URID key, LV2_URID type, uint32_t size, const void* value)
    {
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, key, size, type, value });
    }

    int32_t blockLength;
    float sampleRate;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    std::set<std::string> provided;
};

// URI nodes this host asks lilv about, created once.
struct Nodes
{
    explicit Nodes (LilvWorld* world)
        : inputPort (lilv_new_uri (world, LV2_CORE__InputPort)),
          outputPort (lilv_new_uri (world, LV2_CORE__OutputPort)),
          audioPort (lilv_new_uri (world, LV2_CORE__AudioPort)),
          controlPort (lilv_new_uri (world, LV2_CORE__ControlPort)),
          cvPort (lilv_new_uri (world, LV2_CORE__CVPort)),
          atomPort (lilv_new_uri (world, LV2_ATOM__AtomPort)),
          connectionOptional (lilv_new_uri (world, LV2_CORE__connectionOptional)),
          freeWheeling (lilv_new_uri (world, LV2_CORE__freeWheeling)),
          enabled (lilv_new_uri (world, LV2_CORE__enabled)),
          sampleRate (lilv_new_uri (world, LV2_PARAMETERS__sampleRate)),
          minimumSize (lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize)),
          requiredOption (lilv_new_uri (world, LV2_OPTIONS__requiredOption))
    {
    }

    ~Nodes()
    {
        for (auto* node : { inputPort, outputPort, audioPort, controlPort, cvPort, atomPort, connectionOptional,
                            freeWheeling, enabled, sampleRate, minimumSize, requiredOption })
            lilv_node_free (node);
    }

    Nodes (const Nodes&) = delete;
    Nodes& operator= (const Nodes&) = delete;

    LilvNode* inputPort;
    LilvNode* outputPort;
    LilvNode* audioPort;
    LilvNode* controlPort;
    LilvNode* cvPort;
    LilvNode* atomPort;
    LilvNode* connectionOptional;
    LilvNode* freeWheeling;
    LilvNode* enabled;
    LilvNode* sampleRate;
    LilvNode* minimumSize;
    LilvNode* requiredOption;
};

// An atom sequence buffer, 8-byte aligned as atoms must be.
struct AtomBuffer
{
    explicit AtomBuffer (size_t bytes) : storage ((bytes + 7) / 8) {}

    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
    uint32_t capacity() const { return (uint32_t) (storage.size() * 8); }

    std::vector<uint64_t> storage;
};

// Everything one instance is connected to. Buffers are sized once and never moved.
struct PortBuffers
{
    struct AudioInput
    {
        uint32_t port;
        std::vector<float> signal;   // from makeTestSignal
    };

    std::vector<AudioInput> audioInputs;
    std::vector<std::vector<float>> audioOutputs;
    std::vector<std::vector<float>> cvBuffers;
    std::vector<float> controls;   // one value per port index
    std::vector<std::unique_ptr<AtomBuffer>> atomInputs, atomOutputs;
};

std::string portLabel (const LilvPlugin* plugin, const LilvPort* port)
{
    const auto* symbol = lilv_port_get_symbol (plugin, port);
    return "port " + std::to_string (lilv_port_get_index (plugin, port)) + " (" + lilv_node_as_string (symbol) + ")";
}

// Connects every port, or returns a reason why a port can't be served.
std::string connectPorts (LilvWorld* world, LilvInstance* instance, const LilvPlugin* plugin, const Nodes& nodes,
                          const Settings& settings, const std::vector<ControlSetting>& controls, PortBuffers& buffers)
{
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimum (numPorts), maximum (numPorts), defaults (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());

    buffers.controls.assign (numPorts, 0.0f);
    // Reserved up front: connected pointers must not move when later ports are added.
    buffers.audioInputs.reserve (numPorts);
    buffers.audioOutputs.reserve (numPorts);
    buffers.cvBuffers.reserve (numPorts);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, nodes.inputPort);
        const bool isOutput = lilv_port_is_a (plugin, port, nodes.outputPort);

        if (! isInput && ! isOutput)
            return portLabel (plugin, port) + " is neither an input nor an output";

        if (lilv_port_is_a (plugin, port, nodes.audioPort))
        {
            if (isInput)
            {
                // Connected to its place in the test signal before every run.
                buffers.audioInputs.push_back ({ index, makeTestSignal ((int) buffers.audioInputs.size(), settings) });
                lilv_instance_connect_port (instance, index, buffers.audioInputs.back().signal.data());
            }
            else
            {
                buffers.audioOutputs.emplace_back ((size_t) settings.blockSize, 0.0f);
                lilv_instance_connect_port (instance, index, buffers.audioOutputs.back().data());
            }
        }
        else if (lilv_port_is_a (plugin, port, nodes.controlPort))
        {
            float value = 0.0f;
            if (! std::isnan (defaults[index]))
                value = defaults[index];
            else if (! std::isnan (minimum[index]))
                value = minimum[index];

            buffers.controls[index] = value;
            lilv_instance_connect_port (instance, index, &buffers.controls[index]);
        }
        else if (lilv_port_is_a (plugin, port, nodes.cvPort))
        {
            buffers.cvBuffers.emplace_back ((size_t) settings.blockSize, 0.0f);
            lilv_instance_connect_port (instance, index, buffers.cvBuffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, nodes.atomPort))
        {
            // A plug-in may ask for more than the usual size with rsz:minimumSize.
            size_t bytes = kAtomBufferBytes;
            if (auto* minimumSize = lilv_port_get (plugin, port, nodes.minimumSize))
            {
                if (lilv_node_is_int (minimumSize))
                    bytes = std::max (bytes, (size_t) std::max (0, lilv_node_as_int (minimumSize)));

                lilv_node_free (minimumSize);
            }

            auto& list = isInput ? buffers.atomInputs : buffers.atomOutputs;
            list.push_back (std::make_unique<AtomBuffer> (bytes));
            lilv_instance_connect_port (instance, index, list.back()->sequence());
        }
        else if (lilv_port_has_property (plugin, port, nodes.connectionOptional))
        {
            lilv_instance_connect_port (instance, index, nullptr);
        }
        else
        {
            return portLabel (plugin, port) + " is of a type this host does not support";
        }
    }

    // Designated inputs: running in real time, not bypassed, at our rate.
    const auto designate = [&] (const LilvNode* designation, float value) {
        if (const auto* port = lilv_plugin_get_port_by_designation (plugin, nodes.inputPort, designation))
            if (lilv_port_is_a (plugin, port, nodes.controlPort))
                buffers.controls[lilv_port_get_index (plugin, port)] = value;
    };

    designate (nodes.freeWheeling, 0.0f);
    designate (nodes.enabled, 1.0f);
    designate (nodes.sampleRate, (float) settings.sampleRate);

    // Last, so that a --control wins even over a designation.
    for (const auto& control : controls)
    {
        auto* symbol = lilv_new_string (world, control.name.c_str());
        if (const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbol))
            buffers.controls[lilv_port_get_index (plugin, port)] = control.value;

        lilv_node_free (symbol);
    }

    return {};
}

bool hasInputControl (LilvWorld* world, const LilvPlugin* plugin, const Nodes& nodes, const std::string& symbol)
{
    auto* symbolNode = lilv_new_string (world, symbol.c_str());
    const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbolNode);
    lilv_node_free (symbolNode);

    return port != nullptr && lilv_port_is_a (plugin, port, nodes.inputPort)
           && lilv_port_is_a (plugin, port, nodes.controlPort);
}

// Returns the first required feature or option this host doesn't give, or "".
std::string findMissingRequirement (LilvWorld* world, const LilvPlugin* plugin, const Nodes& nodes,
                                    const HostFeatures& features, UridMap& urids)
{
    std::string missing;

    auto* required = lilv_plugin_get_required_features (plugin);
    LILV_FOREACH (nodes, i, required)
    {
        const std::string uri = lilv_node_as_uri (lilv_nodes_get (required, i));
        if (missing.empty() && ! features.provides (uri))
            missing = "feature " + uri;
    }
    lilv_nodes_free (required);

    if (! missing.empty())
        return missing;

    auto* options = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), nodes.requiredOption, nullptr);
    LILV_FOREACH (nodes, i, options)
    {
        const auto* option = lilv_nodes_get (options, i);
        if (missing.empty() && lilv_node_is_uri (option)
            && ! features.hasOption (urids.toUrid (lilv_node_as_uri (option))))
            missing = std::string ("option ") + lilv_node_as_uri (option);
    }
    lilv_nodes_free (options);

    return missing;
}

// Runs whole blocks of audio the way a host's audio callback does.
class Runner : public BlockRunner
{
public:
    Runner (LilvInstance* instanceIn, PortBuffers& buffersIn, const Settings& settingsIn, UridMap& urids)
        : instance (instanceIn),
          buffers (buffersIn),
          settings (settingsIn),
          sequenceType (urids.toUrid (LV2_ATOM__Sequence)),
          chunkType (urids.toUrid (LV2_ATOM__Chunk))
    {
    }

    void runBlocks (long numBlocks) override
    {
        const auto blockSize = (uint32_t) settings.blockSize;

        for (long block = 0; block < numBlocks; ++block)
        {
            // A pointer store rather than a copy: only the plug-in's work is timed.
            for (auto& input : buffers.audioInputs)
                lilv_instance_connect_port (instance, input.port, testSignalBlock (input.signal, position, settings));

            // Inputs hold no events; outputs offer their whole capacity again, as the
            // plug-in shrank them to what it wrote in the last run.
            for (auto& atom : buffers.atomInputs)
            {
                auto* sequence = atom->sequence();
                sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
                sequence->atom.type = sequenceType;
                sequence->body.unit = 0;
                sequence->body.pad = 0;
            }

            for (auto& atom : buffers.atomOutputs)
            {
                auto* sequence = atom->sequence();
                sequence->atom.size = atom->capacity() - (uint32_t) sizeof (LV2_Atom);
                sequence->atom.type = chunkType;
            }

            lilv_instance_run (instance, blockSize);
            position += blockSize;
        }
    }

    float outputPeak() const override { return peakOf (buffers.audioOutputs); }

private:
    LilvInstance* instance;
    PortBuffers& buffers;
    const Settings& settings;
    const LV2_URID sequenceType, chunkType;
    uint64_t position = 0;
};

const LilvPlugin* findPlugin (LilvWorld* world, const std::string& uri)
{
    auto* uriNode = lilv_new_uri (world, uri.c_str());
    const auto* plugin =
        uriNode != nullptr ? lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode) : nullptr;
    lilv_node_free (uriNode);
    return plugin;
}

// Instantiates, times and frees one plug-in. Returns false after printing why it failed.
bool benchmark (LilvWorld* world, const Nodes& nodes, const Settings& settings, const std::string& uri,
                const LilvPlugin* plugin)
{
    // Per plug-in, so URIDs and option values never leak from one into the next.
    UridMap urids;
    HostFeatures features (urids, settings);

    const auto missing = findMissingRequirement (world, plugin, nodes, features, urids);
    if (! missing.empty())
    {
        std::printf ("%s: error: requires %s, which this host does not provide\n", uri.c_str(), missing.c_str());
        return false;
    }

    auto* instance = lilv_plugin_instantiate (plugin, settings.sampleRate, features.list());
    if (instance == nullptr)
    {
        std::printf ("%s: error: instantiation failed (library not loadable or plug-in refused)\n", uri.c_str());
        return false;
    }

    const auto controls = controlsFor (settings, [&] (const std::string& symbol) {
        return hasInputControl (world, plugin, nodes, symbol);
    });

    PortBuffers buffers;
    const auto portError = connectPorts (world, instance, plugin, nodes, settings, controls, buffers);
    if (! portError.empty())
    {
        std::printf ("%s: error: %s\n", uri.c_str(), portError.c_str());
        lilv_instance_free (instance);
        return false;
    }

    auto* name = lilv_plugin_get_name (plugin);
    printHeader (uri, name != nullptr ? lilv_node_as_string (name) : "?", controls, settings);
    lilv_node_free (name);

    Runner runner (instance, buffers, settings, urids);
    lilv_instance_activate (instance);
    timeRuns (runner, settings);
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    return true;
}

// A plug-in found (LV2) or opened (LADSPA), waiting to be timed.
struct Target
{
    const PluginArgument* argument;
    const LilvPlugin* lv2 = nullptr;
    std::unique_ptr<LadspaBench> ladspa;
};

// Finds or opens every plug-in before timing any, so that a --control none of them has
// stops the run at once rather than after the others' timings. Returns the exit code.
int run (LilvWorld* world, const Nodes& nodes, const Settings& settings)
{
    bool allPassed = true;
    std::vector<Target> targets;

    for (const auto& argument : settings.plugins)
    {
        Target target { &argument, nullptr, nullptr };
        std::string error;

        if (argument.isLadspa)
        {
            target.ladspa = std::make_unique<LadspaBench> (argument);
            error = target.ladspa->open();
        }
        else if ((target.lv2 = findPlugin (world, argument.text)) == nullptr)
        {
            error = "no such plug-in in LV2_PATH";
        }

        if (error.empty())
            targets.push_back (std::move (target));
        else
            std::printf ("%s: error: %s\n", argument.text.c_str(), error.c_str());

        allPassed = allPassed && error.empty();
    }

    bool allControlsFound = true;
    for (const auto& control : settings.controls)
    {
        const bool found = std::any_of (targets.begin(), targets.end(), [&] (const Target& target) {
            return target.ladspa != nullptr ? target.ladspa->hasInputControl (control.name)
                                            : hasInputControl (world, target.lv2, nodes, control.name);
        });

        if (! found)
        {
            std::fflush (stdout);
            std::fprintf (stderr, "--control %s: no plug-in that loaded has an input control of that name\n",
                          control.name.c_str());
            allControlsFound = false;
        }
    }

    if (! allControlsFound)
        return 2;

    for (const auto& target : targets)
    {
        const bool passed = target.ladspa != nullptr
                                ? target.ladspa->benchmark (settings)
                                : benchmark (world, nodes, settings, target.argument->text, target.lv2);
        allPassed = passed && allPassed;
    }

    return allPassed ? 0 : 1;
}
}   // namespace

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            printUsage (stdout);
            return 0;
        }
    }

    Settings settings;
    if (! parseCommandLine (argc, argv, settings))
    {
        printUsage (stderr);
        return 2;
    }

    auto* world = lilv_world_new();
    lilv_world_load_all (world);   // reads LV2_PATH

    int exitCode = 0;
    {
        const Nodes nodes (world);
        exitCode = run (world, nodes, settings);
    }

    lilv_world_free (world);
    return exitCode;
}
