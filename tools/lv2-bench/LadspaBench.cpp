/*
 * Loads one LADSPA plug-in from a shared library and times it with the same block loop the LV2
 * plug-ins use. LadspaBench::open loads the library, walks the ladspa_descriptor indices until the
 * label matches, and vets that descriptor with checkDescriptor. hasInputControl then answers
 * --control lookups by port name. benchmark instantiates the plug-in, builds a LadspaRunner that
 * connects every port (controls left unset get their values from the range hints in defaultValue),
 * activates, hands the runner to timeRuns and deactivates. The runner is local to benchmark, so
 * the instance is cleaned up while the library LadspaBench holds open is still loaded.
 */
#include "LadspaBench.h"

#include "BenchRun.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace
{
std::string portLabel (const LADSPA_Descriptor& descriptor, unsigned long index)
{
    const char* name = descriptor.PortNames[index];
    // Index 3 named "gain" gives "port 3 (gain)"; a port with a null name shows as "?".
    return "port " + std::to_string (index) + " (" + (name != nullptr ? name : "?") + ")";
}

// The value of a control nobody set: the port's default hint, its bounds scaled by the
// rate where the hint says so, rounded for integer ports.
float defaultValue (const LADSPA_PortRangeHint& range, int sampleRate)
{
    const auto hints = range.HintDescriptor;
    // With the sample-rate hint the bounds are fractions of the rate: a LowerBound of 0.01 at
    // 48000 becomes 480.
    const double scale = LADSPA_IS_HINT_SAMPLE_RATE (hints) ? (double) sampleRate : 1.0;
    const double lower = range.LowerBound * scale, upper = range.UpperBound * scale;
    const bool hasLower = LADSPA_IS_HINT_BOUNDED_BELOW (hints), hasUpper = LADSPA_IS_HINT_BOUNDED_ABOVE (hints);

    // A hint that needs a bound the port lacks gives no default.
    const auto bound = [] (bool has, double value) {
        return has ? std::optional (value) : std::nullopt;
    };

    // A point between the bounds; logarithmic ports mix the logs, where both bounds have one.
    const auto between = [&] (double upperWeight) -> std::optional<double> {
        if (! hasLower || ! hasUpper)
            return std::nullopt;

        // For bounds 20 and 20000, LOW gives exp(0.75 ln 20 + 0.25 ln 20000), about 112.5, where
        // the linear mix below would give 5015. A non-positive bound falls back to that linear
        // mix.
        if (LADSPA_IS_HINT_LOGARITHMIC (hints) && lower > 0.0 && upper > 0.0)
            return std::exp (std::log (lower) * (1.0 - upperWeight) + std::log (upper) * upperWeight);

        return lower * (1.0 - upperWeight) + upper * upperWeight;
    };

    std::optional<double> value;
    // The default case covers DEFAULT_NONE and any value not listed, leaving value empty.
    switch (hints & LADSPA_HINT_DEFAULT_MASK)
    {
        case LADSPA_HINT_DEFAULT_MINIMUM: value = bound (hasLower, lower); break;
        case LADSPA_HINT_DEFAULT_LOW: value = between (0.25); break;
        case LADSPA_HINT_DEFAULT_MIDDLE: value = between (0.5); break;
        case LADSPA_HINT_DEFAULT_HIGH: value = between (0.75); break;
        case LADSPA_HINT_DEFAULT_MAXIMUM: value = bound (hasUpper, upper); break;
        case LADSPA_HINT_DEFAULT_0: value = 0.0; break;
        case LADSPA_HINT_DEFAULT_1: value = 1.0; break;
        case LADSPA_HINT_DEFAULT_100: value = 100.0; break;
        case LADSPA_HINT_DEFAULT_440: value = 440.0; break;
        default: break;
    }

    // Without a usable default: 0, or the bound nearest to it.
    if (! value)
    {
        // Bounds [1, 10] give max(0, 1) = 1; bounds [-12, -3] give min(0, -3) = -3; an unbounded
        // port stays at 0.
        value = 0.0;
        if (hasLower)
            value = std::max (*value, lower);
        if (hasUpper)
            value = std::min (*value, upper);
    }

    // std::round sends halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return (float) (LADSPA_IS_HINT_INTEGER (hints) ? std::round (*value) : *value);
}

// One instance with every port connected; cleans the instance up when it goes.
class LadspaRunner : public BlockRunner
{
public:
    LadspaRunner (const LADSPA_Descriptor& descriptorIn, LADSPA_Handle handleIn, const Settings& settingsIn,
                  const std::vector<ControlSetting>& setControls)
        : descriptor (descriptorIn), handle (handleIn), settings (settingsIn)
    {
        const auto numPorts = descriptor.PortCount;
        // Sized to every port so a port's index is its slot, even for audio ports that never use
        // theirs.
        controls.assign (numPorts, 0.0f);
        // Reserved up front: connected pointers must not move when later ports are added.
        audioInputs.reserve (numPorts);
        audioOutputs.reserve (numPorts);

        for (unsigned long index = 0; index < numPorts; ++index)
        {
            const auto kind = descriptor.PortDescriptors[index];
            // Audio ports replace this below; output controls keep it so the plug-in always has
            // somewhere to write.
            LADSPA_Data* location = &controls[index];   // output controls are written here and ignored

            if (LADSPA_IS_PORT_AUDIO (kind) && LADSPA_IS_PORT_INPUT (kind))
            {
                // Connected to its place in the test signal before every run.
                audioInputs.push_back ({ index, makeTestSignal ((int) audioInputs.size(), settings) });
                // This first connection is only a start; runBlocks moves it to the block being
                // played.
                location = audioInputs.back().signal.data();
            }
            else if (LADSPA_IS_PORT_AUDIO (kind))
            {
                // One block long and reused for every block, so outputPeak sees only what the last
                // block wrote.
                audioOutputs.emplace_back ((size_t) settings.blockSize, 0.0f);
                location = audioOutputs.back().data();
            }
            else if (LADSPA_IS_PORT_INPUT (kind))
            {
                // A null port name is compared as an empty string.
                const std::string name = descriptor.PortNames[index] != nullptr ? descriptor.PortNames[index] : "";
                const auto set = std::find_if (setControls.begin(), setControls.end(),
                                               [&] (const auto& control) { return control.name == name; });
                // Only the first match counts; the settings hold each name once.
                if (set != setControls.end())
                    controls[index] = set->value;
                else
                    controls[index] = defaultValue (descriptor.PortRangeHints[index], settings.sampleRate);
            }

            // Every port is connected before activate, as LADSPA allows.
            descriptor.connect_port (handle, index, location);
        }
    }

    // Since the runner lives inside benchmark, this cleanup comes after deactivate.
    ~LadspaRunner() override { descriptor.cleanup (handle); }

    LadspaRunner (const LadspaRunner&) = delete;
    LadspaRunner& operator= (const LadspaRunner&) = delete;

    void runBlocks (long numBlocks) override
    {
        const auto blockSize = (unsigned long) settings.blockSize;

        for (long block = 0; block < numBlocks; ++block)
        {
            // A pointer store rather than a copy: only the plug-in's work is timed.
            for (auto& input : audioInputs)
                descriptor.connect_port (handle, input.port, testSignalBlock (input.signal, position, settings));

            descriptor.run (handle, blockSize);
            // position counts frames and carries across calls, so later repetitions go on through
            // the test signal instead of restarting it.
            position += blockSize;
        }
    }

    float outputPeak() const override { return peakOf (audioOutputs); }

private:
    struct AudioInput
    {
        unsigned long port;
        std::vector<float> signal;
    };

    const LADSPA_Descriptor& descriptor;
    const LADSPA_Handle handle;
    const Settings& settings;
    std::vector<AudioInput> audioInputs;
    std::vector<std::vector<float>> audioOutputs;
    std::vector<LADSPA_Data> controls;   // one value per port index
    // Frame offset into the test signals, kept across all runBlocks calls.
    uint64_t position = 0;
};
}   // namespace

LadspaBench::LadspaBench (const PluginArgument& argumentIn) : argument (argumentIn) {}

LadspaBench::~LadspaBench()
{
    // Null when open was never called or dlopen failed.
    if (library != nullptr)
        dlclose (library);
}

std::string LadspaBench::open()
{
    // RTLD_LOCAL: one plug-in library's symbols never stand in for another's.
    library = dlopen (argument.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return std::string ("library not loadable: ") + dlerror();

    const auto getDescriptor = reinterpret_cast<LADSPA_Descriptor_Function> (dlsym (library, "ladspa_descriptor"));
    if (getDescriptor == nullptr)
        return argument.path + " is not a LADSPA library: it has no ladspa_descriptor";

    std::string labels;
    // The loop ends at the first index for which the descriptor function returns null.
    for (unsigned long index = 0; const auto* candidate = getDescriptor (index); ++index)
    {
        const std::string label = candidate->Label != nullptr ? candidate->Label : "?";
        if (label == argument.label)
        {
            descriptor = candidate;
            const auto error = checkDescriptor();
            // Cleared so that hasInputControl answers false for a rejected plug-in; run keeps only
            // targets whose open returned no error, so benchmark never sees this null.
            if (! error.empty())
                descriptor = nullptr;

            return error;
        }

        // Collects the labels seen for the error, for example "delay, echo".
        labels += (labels.empty() ? "" : ", ") + label;
    }

    return "no plug-in labelled \"" + argument.label + "\" in " + argument.path
           + (labels.empty() ? " (it has none)" : " (it has " + labels + ")");
}

bool LadspaBench::hasInputControl (const std::string& name) const
{
    if (descriptor == nullptr)
        return false;

    for (unsigned long index = 0; index < descriptor->PortCount; ++index)
    {
        const auto kind = descriptor->PortDescriptors[index];
        const char* portName = descriptor->PortNames[index];
        if (LADSPA_IS_PORT_INPUT (kind) && LADSPA_IS_PORT_CONTROL (kind) && portName != nullptr && name == portName)
            return true;
    }

    return false;
}

bool LadspaBench::benchmark (const Settings& settings) const
{
    // Only reached after a successful open, so descriptor is set here.
    auto* handle = descriptor->instantiate (descriptor, (unsigned long) settings.sampleRate);
    if (handle == nullptr)
    {
        std::printf ("%s: error: instantiation failed (the plug-in refused)\n", argument.text.c_str());
        return false;
    }

    // The lambda lets controlsFor ask this plug-in, by port name, whether it has each control.
    const auto controls = controlsFor (settings, [this] (const std::string& name) { return hasInputControl (name); });
    // The runner connects every port and then owns the handle, calling cleanup when it goes out of
    // scope.
    LadspaRunner runner (*descriptor, handle, settings, controls);
    printHeader (argument.text, descriptor->Name != nullptr ? descriptor->Name : "?", controls, settings);

    // activate and deactivate are optional in a LADSPA descriptor, so each is called only when
    // present.
    if (descriptor->activate != nullptr)
        descriptor->activate (handle);

    timeRuns (runner, settings);

    if (descriptor->deactivate != nullptr)
        descriptor->deactivate (handle);

    return true;
}

// Every port must be exactly one of input and output, and one of audio and control.
std::string LadspaBench::checkDescriptor() const
{
    const auto& d = *descriptor;
    // The port tables may be null only when there are no ports to describe.
    if (d.instantiate == nullptr || d.connect_port == nullptr || d.run == nullptr || d.cleanup == nullptr
        || (d.PortCount > 0 && (d.PortDescriptors == nullptr || d.PortNames == nullptr || d.PortRangeHints == nullptr)))
        return "its descriptor lacks a function or a port table a host needs";

    for (unsigned long index = 0; index < d.PortCount; ++index)
    {
        const auto kind = d.PortDescriptors[index];
        const bool isInput = LADSPA_IS_PORT_INPUT (kind), isOutput = LADSPA_IS_PORT_OUTPUT (kind);
        const bool isAudio = LADSPA_IS_PORT_AUDIO (kind), isControl = LADSPA_IS_PORT_CONTROL (kind);

        // Equal flags mean both or neither bit is set, such as a port marked as input and output
        // at once.
        if (isInput == isOutput || isAudio == isControl)
            return portLabel (d, index) + " is of a kind this host does not support";
    }

    return {};
}
