// wobblor-render: renders an audio file offline through Wobblor2 (or another plug-in)
// loaded the way a host loads it. See RenderOptions::helpText for the command line.

#include "AudioInput.h"
#include "AudioTrigger.h"
#include "BankChunk.h"
#include "HitFinder.h"
#include "NoteSchedule.h"
#include "PanPlot.h"
#include "ParameterResolver.h"
#include "PluginLoader.h"
#include "PluginState.h"
#include "ProgramList.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "RenderOptions.h"
#include "Renderer.h"
#include "StepNames.h"
#include "TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <iostream>
#include <optional>

#ifndef WOBBLOR_BUILT_VST2
 // Without build paths each is empty, and defaultPlugin skips an empty candidate and looks only in
 // the home folder.
 #define WOBBLOR_BUILT_VST2 ""
 #define WOBBLOR_BUILT_VST3 ""
 #define WOBBLOR_BUILT_LV2 ""
#endif

namespace
{
    // JUCE's hosting code reports each step of a plug-in load through the logger.
    struct QuietLogger : public juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    // Has the signature of ALSA's error handler and ignores every call; C linkage lets it be
    // passed to the library's C setter.
    extern "C" void quietAlsaHandler (const char*, int, const char*, int, const char*, ...) {}

    // A plug-in that looks for MIDI ports makes ALSA complain on machines without a
    // sequencer device; that says nothing about the render.
    void silenceAlsa()
    {
        // Loaded at run time, so a machine without ALSA just skips this; the handle is not closed,
        // so the handler stays set for the rest of the run.
        if (void* alsa = dlopen ("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
        {
            using SetHandler = int (*) (void (*) (const char*, int, const char*, int, const char*, ...));

            if (auto set = reinterpret_cast<SetHandler> (dlsym (alsa, "snd_lib_error_set_handler")))
                set (quietAlsaHandler);
        }
    }

    juce::File absolute (const std::string& path)
    {
        // Relative paths resolve against the working directory; JUCE returns an absolute path
        // unchanged.
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
    }

    // Prefers the build-tree copy, then the one under the home folder; any format other than vst3
    // or lv2 means VST 2. The build copy must be a file, while the installed one may be a folder,
    // as VST3 and LV2 bundles are.
    juce::File defaultPlugin (const std::string& format)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        juce::File built, installed;
        const char* name = "VST 2";

        if (format == "vst3")
        {
            built = juce::File (WOBBLOR_BUILT_VST3);
            installed = home.getChildFile (".vst3/Wobblor2.vst3");
            name = "VST3";
        }
        else if (format == "lv2")
        {
            built = juce::File (WOBBLOR_BUILT_LV2);
            installed = home.getChildFile (".lv2/Wobblor2.lv2");
            name = "LV2";
        }
        else
        {
            built = juce::File (WOBBLOR_BUILT_VST2);
            installed = home.getChildFile (".vst/Wobblor2.so");
        }

        if (built.getFullPathName().isNotEmpty() && built.existsAsFile())
            return built;

        if (installed.exists())
            return installed;

        throw RenderError (std::string ("the ") + name + " build of Wobblor2 is neither in this build tree nor installed at "
                           + installed.getFullPathName().toStdString() + ": run `make install`, or give --plugin PATH");
    }

    juce::String formatSeconds (double seconds)
    {
        // Two decimals under ten seconds, one above: 3.456 gives "3.46 s" and 12.34 gives "12.3
        // s".
        return juce::String (seconds, seconds < 10.0 ? 2 : 1) + " s";
    }

    //==========================================================================
    // What goes in: a file, or the test signal.
    AudioInput openInput (const RenderOptions& o)
    {
        // No input file means the test signal at the given or default rate and length; the rate is
        // stored on the result, where the rest of run reads it from.
        if (o.input.empty())
        {
            const int bars = o.bars.value_or (RenderOptions::kDefaultBars);
            const double rate = o.sampleRate.value_or (RenderOptions::kDefaultSampleRate);
            auto input =
                AudioInput::ofSignal (TestSignal::make (rate, o.bpm, bars),
                                      "built-in test signal, " + juce::String (bars) + " bar" + (bars == 1 ? "" : "s"));
            input.sampleRate = rate;
            return input;
        }

        return AudioInput::openFile (absolute (o.input), "input file");
    }

    // The side-chain's file; it plays at the input's rate, so it must have it.
    std::optional<AudioInput> openSideChain (const RenderOptions& o, double sampleRate)
    {
        if (o.sidechain.empty())
            return std::nullopt;

        auto sideChain = AudioInput::openFile (absolute (o.sidechain), "side-chain file");

        // Rates must match exactly; nothing is resampled, so 48000 against 44100 is an error.
        if (sideChain.sampleRate != sampleRate)
            throw RenderError ("the side-chain file " + absolute (o.sidechain).getFullPathName().toStdString()
                               + " is at " + juce::String (sideChain.sampleRate).toStdString() + " Hz, the input at "
                               + juce::String (sampleRate).toStdString() + " Hz: they must match");

        return sideChain;
    }

    //==========================================================================
    juce::MemoryBlock loadStateFile (const std::string& path)
    {
        const auto file = absolute (path);
        juce::MemoryBlock data;

        // Missing, unreadable and empty files each get their own message; an empty chunk is
        // refused before it reaches the plug-in.
        if (! file.existsAsFile())
            throw RenderError ("state file not found: " + file.getFullPathName().toStdString());

        if (! file.loadFileAsData (data))
            throw RenderError ("cannot read state file " + file.getFullPathName().toStdString());

        if (data.isEmpty())
            throw RenderError ("state file " + file.getFullPathName().toStdString() + " is empty");

        return data;
    }

    void writeFile (const juce::File& file, const void* data, size_t size, const char* what)
    {
        // Writes beside the target first, so a failed write leaves any existing file as it was.
        juce::TemporaryFile temporary (file);

        {
            // The inner scope closes the stream before the temporary file replaces the target, so
            // the data is flushed and the file closed first.
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk() || ! out.write (data, size))
                throw RenderError (std::string ("cannot write ") + what + " " + file.getFullPathName().toStdString());
        }

        if (! temporary.overwriteTargetFileWithTemporary())
            throw RenderError (std::string ("cannot write ") + what + " " + file.getFullPathName().toStdString());
    }

    // Called before loading and rendering, so a bad path fails at once rather than after a long
    // render.
    void checkWritable (const juce::File& file, const char* what)
    {
        if (! file.getParentDirectory().isDirectory())
            throw RenderError (std::string ("cannot write ") + what + " " + file.getFullPathName().toStdString()
                               + ": the folder does not exist");

        if (file.isDirectory())
            throw RenderError (std::string ("cannot write ") + what + " " + file.getFullPathName().toStdString()
                               + ": it is a folder");
    }

    //==========================================================================
    // The setting of a render, resolved once and applied the same way to every instance.
    struct Setting
    {
        std::optional<juce::MemoryBlock> state;
        // -1 means no program was asked for; applySetting then leaves the program alone.
        int program = -1;
        // Not owned: it points at the ProgramList in run and is only read while that lives; it
        // must be set whenever program is 0 or more.
        const ProgramList* programs = nullptr;
        std::vector<ParameterResolver::Resolved> params;
    };

    // Replays the setting in the order run made it (state, program, parameters), settling after
    // each, so a second instance ends in the same setting as the first.
    void applySetting (juce::AudioPluginInstance& instance, const Setting& s, const PluginLoader& loader,
                       Renderer& renderer, bool knowsStepNames)
    {
        if (s.state.has_value())
        {
            PluginState::set (instance, loader.getFormat(), *s.state);
            renderer.settle (instance);
        }

        if (s.program >= 0)
        {
            s.programs->select (instance, s.program);
            renderer.settle (instance);
        }

        if (! s.params.empty())
        {
            ParameterResolver (instance, loader, knowsStepNames).apply (s.params);
            renderer.settle (instance);
        }
    }

    //==========================================================================
    int run (const RenderOptions& o)
    {
        // Listing still loads the plug-in and makes the setting, but it checks and writes neither
        // the output nor the plot; a state file is still saved.
        const bool listing = o.listParams || o.listPrograms;
        auto input = openInput (o);
        auto sideChain = openSideChain (o, input.sampleRate);

        PluginLoader loader;
        loader.open (o.plugin.empty() ? defaultPlugin (o.format) : absolute (o.plugin));
        const auto& description = loader.getDescription();
        // Matching Wobblor2 by name turns on what only it has: step names, the program index kept
        // by the host, and the audio trigger.
        const bool isWobblor = loader.getName() == "Wobblor2";

        const juce::File output = absolute (o.output);

        if (! listing)
            checkWritable (output, "output");

        if (! o.plot.empty() && ! listing)
            checkWritable (absolute (o.plot), "plot");

        if (! o.saveState.empty())
            checkWritable (absolute (o.saveState), "state file");

        // Notes from --note are added first, then the MIDI file's, all placed at the input's rate
        // and the tempo.
        NoteSchedule notes (input.sampleRate, o.bpm);
        notes.addNotes (o.notes);

        if (! o.midiFile.empty())
            notes.addMidiFile (absolute (o.midiFile));

        Renderer renderer ({ input.sampleRate, o.blockSize, o.bpm }, notes);
        auto main = loader.createInstance (input.sampleRate, o.blockSize);
        renderer.prepare (*main, sideChain.has_value());

        // Names are checked before anything is changed.
        Setting setting;
        const ParameterResolver parameters (*main, loader, isWobblor);
        setting.params = parameters.resolve (o.params);

        if (! o.loadState.empty())
        {
            const auto file = loadStateFile (o.loadState);
            const bool hostKeepsProgram = isWobblor && loader.getFormat() == PluginLoader::Format::vst2;
            // A VST 2 host keeps the current program itself: the file carries it after the bank.
            const auto data = hostKeepsProgram ? BankChunk::withoutProgram (file) : file;
            // Comparing the chunk before and after the load tells a refused chunk from an accepted
            // one. The error needs a non-empty chunk before, no change after, and data that
            // differs from it, so reloading the state already in place is not mistaken for a
            // refusal.
            const auto before = PluginState::get (*main, loader.getFormat());
            PluginState::set (*main, loader.getFormat(), data);

            // Only a non-negative index from the file is applied, and only where the host keeps
            // the program.
            if (const int program = BankChunk::programAfterBank (file); hostKeepsProgram && program >= 0)
                main->setCurrentProgram (program);

            renderer.settle (*main);
            const auto after = PluginState::get (*main, loader.getFormat());

            // A plug-in that refuses a chunk keeps the state it had.
            if (! before.isEmpty() && after == before && data != before)
                throw RenderError ("the plug-in did not accept the state in " + absolute (o.loadState).getFullPathName().toStdString()
                                   + " (not a state chunk of this plug-in, or of a newer version)");

            // The form actually given to the plug-in is kept, so the plot's instance gets exactly
            // the same bytes.
            setting.state = data;
        }

        // Built after the state load from the chunk as it is now, so it sees the loaded state.
        const ProgramList programs (*main, loader.getFormat(), loader.getPath(), PluginState::get (*main, loader.getFormat()));
        setting.programs = &programs;

        if (! o.program.empty())
        {
            setting.program = programs.find (o.program);
            programs.select (*main, setting.program);
            renderer.settle (*main);
        }

        if (! setting.params.empty())
        {
            parameters.apply (setting.params);
            renderer.settle (*main);
        }

        // Taken after every change; the save, the parameter list and the audio trigger all read
        // this chunk.
        const auto chunk = PluginState::get (*main, loader.getFormat());

        if (! o.saveState.empty())
        {
            if (chunk.isEmpty())
                throw RenderError ("the plug-in gave no state to save");

            // In every format the file reopens on the current program: the VST3 and LV2
            // builds write its index themselves; for VST 2 this tool, the host, adds it.
            const auto file = isWobblor && loader.getFormat() == PluginLoader::Format::vst2
                                  ? BankChunk::withProgram (chunk, programs.current (*main, loader.getFormat()))
                                  : chunk;
            // For example, a Wobblor2 VST 2 chunk set to program 4 is saved with 4 after the bank,
            // which --load-state reads back through programAfterBank.
            writeFile (absolute (o.saveState), file.getData(), file.getSize(), "state file");
        }

        // An explicit --program wins; otherwise the plug-in is asked which program is current.
        const int currentProgram = setting.program >= 0 ? setting.program : programs.current (*main, loader.getFormat());

        if (o.listPrograms)
            for (int i = 0; i < programs.size(); ++i)
                std::cout << i << '\t' << programs.getName (i) << '\n';

        if (o.listParams)
        {
            // Wobblor2's bank holds what it runs on; a format's parameter cache may lag.
            const auto live = BankChunk::values (chunk, currentProgram);

            for (int i = 0; i < parameters.size(); ++i)
            {
                // The bank's values are used only when there is one per parameter; otherwise each
                // parameter's own value and text are read from the plug-in.
                const float v = (int) live.size() == parameters.size() ? live[(size_t) i] : parameters[i].getValue();
                auto text = parameters.stepName (i, v);

                // Parameters with no step name show the bank's value with two decimals, or the
                // plug-in's own text when the bank's values were not used.
                if (text.empty())
                    text = (int) live.size() == parameters.size() ? juce::String (v, 2).toStdString()
                                                                : parameters[i].getText (v, 64).toStdString();

                std::printf ("%d\t%s\t%.6g\t%s\n", i, parameters.getName (i).toRawUTF8(), (double) v, text.c_str());
            }
        }

        if (listing)
            return 0;

        // Wobblor2's audio trigger: the hits it hears, in the input or the side-chain.
        const auto trigger = isWobblor ? AudioTrigger::of (parameters, chunk, currentProgram) : AudioTrigger {};
        // A side-chain trigger with no side-chain file falls back to finding hits in the input.
        const bool hearsSideChain = trigger.source == AudioTrigger::kSideChain && sideChain.has_value();
        AudioInput& triggerSource = hearsSideChain ? *sideChain : input;
        std::vector<juce::int64> hits;

        // Hits are searched only for an audio trigger, and only over the input's length.
        if (trigger.source != AudioTrigger::kNotes)
            hits = HitFinder::find (triggerSource, input.length, trigger.setting);

        // A second instance with the same setting hears a constant 1.0: its output is the
        // gain the plug-in applies to each channel, which is what the plot shows. With an
        // audio trigger it listens to its side-chain, fed what the first one listens to,
        // so it restarts on the same samples.
        std::unique_ptr<juce::AudioPluginInstance> probe;
        std::optional<PanPlot> plot;

        if (! o.plot.empty())
        {
            const bool probeListens = trigger.source != AudioTrigger::kNotes;

            // Only a probe that listens needs a side-chain bus, so this refusal applies to audio
            // triggers alone; a Notes trigger plots in any format.
            if (probeListens && loader.getFormat() == PluginLoader::Format::vst2)
                throw RenderError (
                    "--plot with an audio trigger needs a side-chain input, where the plot's second instance "
                    "hears the hits beside its constant 1.0; the VST 2 build has none: use --format vst3 or lv2");

            probe = loader.createInstance (input.sampleRate, o.blockSize);
            renderer.prepare (*probe, probeListens);
            // The probe gets the main instance's setting before its own trigger is changed.
            applySetting (*probe, setting, loader, renderer, isWobblor);

            if (probeListens)
            {
                const ParameterResolver probeParameters (*probe, loader, isWobblor);
                // The probe's trigger is forced to the side-chain step, whatever the main one
                // uses, so it hears triggerSource through that bus.
                probeParameters.apply (
                    { { probeParameters.find ("Trigger"), StepNames::valueOfStep (AudioTrigger::kSideChain, 3) } });
                renderer.settle (*probe);
            }

            // Note-on marks come from the schedule and hit marks from the finder, both in samples
            // from the start.
            plot.emplace (input.length, input.sampleRate, o.bpm);

            for (const auto& e : notes.getEvents())
                if (e.message.isNoteOn())
                    plot->addNote (e.sample, e.message.getNoteNumber());

            for (const auto hit : hits)
                plot->addHit (hit);
        }

        if (sideChain.has_value() && isWobblor && trigger.source != AudioTrigger::kSideChain)
            std::cerr << "warning: the side-chain file is fed to the side-chain, but \"Trigger\" is \""
                      << (trigger.source == AudioTrigger::kNotes ? "Notes" : "Input") << "\": it is not listened to\n";

        // The delay the plug-in reports for this setting, taken off the output.
        const bool latencyMayHaveChanged = trigger.source != AudioTrigger::kNotes;
        // settleLatency is told the latency may have changed only for an audio trigger; main and
        // probe each get their own figure, and the probe's is 0 when there is no probe.
        const int latency = renderer.settleLatency (*main, latencyMayHaveChanged);
        const int probeLatency = probe != nullptr ? renderer.settleLatency (*probe, latencyMayHaveChanged) : 0;

        const int outputs = main->getTotalNumOutputChannels();

        // Checked before any file is created; the output channel count sets the WAV's width.
        if (outputs < 1)
            throw RenderError ("the plug-in has no audio outputs");

        // The WAV goes to a temporary file beside the target and replaces it only after the whole
        // render succeeds.
        juce::TemporaryFile temporary (output);
        std::unique_ptr<juce::AudioFormatWriter> writer;

        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

            if (! stream->openedOk())
                throw RenderError ("cannot write output " + output.getFullPathName().toStdString());

            // 32 bits are written as float, anything else as 24-bit PCM.
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), input.sampleRate, (unsigned int) outputs,
                                                                  o.floatOutput ? 32 : 24, {}, 0));

            if (writer == nullptr)
                throw RenderError ("cannot write a WAV file at " + juce::String (input.sampleRate).toStdString() + " Hz");

            // Released only after the writer exists: if createWriterFor fails, the unique_ptr
            // still owns the stream and frees it on the throw.
            stream.release();   // the writer owns it now
        }

        // Without a side-chain every input gets the input, as before; with one the main
        // bus gets the input and the side-chain's bus the side-chain file.
        const int inputs =
            sideChain.has_value() ? main->getMainBusNumInputChannels() : main->getTotalNumInputChannels();
        // Input bus 1 is the side-chain; its channels are found by index in the process buffer
        // rather than assumed to follow the main ones.
        const auto* mainSideChainBus = sideChain.has_value() ? main->getBus (true, 1) : nullptr;
        const auto* probeSideChainBus =
            probe != nullptr && probe->getBusCount (true) > 1 && probe->getBus (true, 1)->isEnabled()
                ? probe->getBus (true, 1)
                : nullptr;
        // Set by any block that fails to write; it is checked once after the render, together with
        // the final replace.
        bool writeFailed = false;
        ProgressBar progress ("rendering", input.length, o.quiet);
        const double started = juce::Time::getMillisecondCounterHiRes();

        Renderer::Instance rendered { main.get(), nullptr, nullptr, latency };
        // With a side-chain, inputs counts only the main bus, so each bus is filled from its own
        // file.
        rendered.read = [&] (juce::AudioBuffer<float>& buffer, juce::int64 start, int n) {
            input.read (buffer, 0, inputs, start, n);

            if (mainSideChainBus != nullptr)
                sideChain->read (buffer, mainSideChainBus->getChannelIndexInProcessBlockBuffer (0),
                                 mainSideChainBus->getNumberOfChannels(), start, n);
        };
        rendered.write = [&] (const juce::AudioBuffer<float>& buffer, int offset, int n) {
            // |= keeps one failed block from being forgotten by later good ones.
            writeFailed |= ! writer->writeFromAudioSampleBuffer (buffer, offset, n);
        };

        Renderer::Instance probed { probe.get(), nullptr, nullptr, probeLatency };

        // probed.read stays empty unless the probe has an enabled side-chain bus; there the probe
        // hears triggerSource, the same signal HitFinder searched.
        if (probeSideChainBus != nullptr)
            probed.read = [&] (juce::AudioBuffer<float>& buffer, juce::int64 start, int n) {
                triggerSource.read (buffer, probeSideChainBus->getChannelIndexInProcessBlockBuffer (0),
                                    probeSideChainBus->getNumberOfChannels(), start, n);
            };

        probed.write = [&] (const juce::AudioBuffer<float>& buffer, int offset, int n) {
            plot->add (buffer, offset, n);
        };
        renderer.render (rendered, probed, input.length, progress);

        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        // Destroying the writer finishes and closes the WAV before the temporary file replaces the
        // target.
        writer.reset();

        if (writeFailed || ! temporary.overwriteTargetFileWithTemporary())
            throw RenderError ("cannot write output " + output.getFullPathName().toStdString() + " (disk full?)");

        main->releaseResources();

        const double seconds = (double) input.length / input.sampleRate;
        // For example, program 4 named Pad gives 4 "Pad"; an index past the list gets empty
        // quotes.
        const auto programText = juce::String (currentProgram) + " \"" + (currentProgram < programs.size() ? programs.getName (currentProgram) : "") + "\"";

        if (plot.has_value())
        {
            probe->releaseResources();
            // Trailing zeros and then a bare point are trimmed, so 96.50 becomes 96.5 and 120.00
            // becomes 120.
            juce::String details = juce::String (o.bpm, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " bpm, "
                                 + input.description + ", " + formatSeconds (seconds) + ", " + loader.getFormatName();

            for (const auto& p : o.params)
                details << ", " << p.name << "=" << p.value;

            plot->setTitle (loader.getName() + (programs.size() > 0 ? ": program " + programText : juce::String()), details);
            plot->write (absolute (o.plot));
        }

        if (input.channels > inputs && inputs > 0)
            std::cerr << "warning: the input has " << input.channels << " channels; the plug-in takes the first "
                      << inputs << "\n";

        const int unheard = notes.countNoteOnsFrom (input.length);

        if (unheard > 0)
            std::cerr << "warning: " << unheard << " note" << (unheard == 1 ? " starts" : "s start")
                      << " after the end of the input and " << (unheard == 1 ? "is" : "are") << " not sent\n";

        std::cout << "plug-in   " << loader.getName() << (description.version.isNotEmpty() ? " " + description.version : juce::String())
                  << " (" << loader.getFormatName() << ") " << loader.getPath().getFullPathName() << "\n";

        if (programs.size() > 0)
            std::cout << "program   " << programText << "\n";

        for (const auto& p : setting.params)
            std::cout << "parameter " << p.index << " \"" << parameters.getName (p.index) << "\" = " << p.value
                      << (parameters.stepName (p.index, p.value).empty() ? "" : " (" + parameters.stepName (p.index, p.value) + ")") << "\n";

        std::cout << "input     " << input.description << ", " << formatSeconds (seconds) << " at "
                  << input.sampleRate << " Hz, " << o.bpm << " bpm, blocks of " << o.blockSize << "\n";
        if (sideChain.has_value())
            std::cout << "side-chain " << sideChain->description << "\n";

        if (latency > 0)
            std::cout << "latency   " << latency << " samples, compensated: the output lines up with the input\n";

        if (trigger.source != AudioTrigger::kNotes)
            std::cout << "hits      " << hits.size() << " in the " << (hearsSideChain ? "side-chain" : "input") << "\n";

        std::cout << "output    " << output.getFullPathName() << " (" << (o.floatOutput ? "32-bit float" : "24-bit") << ")\n";

        if (plot.has_value())
            std::cout << "plot      " << absolute (o.plot).getFullPathName() << "\n";

        if (! o.saveState.empty())
            std::cout << "state     " << absolute (o.saveState).getFullPathName() << "\n";

        // For example, 8 s rendered in 2 s prints 4.0x; an elapsed time of zero prints 0.0 rather
        // than dividing.
        std::cout << "speed     " << formatSeconds (seconds) << " rendered in " << formatSeconds (elapsed) << ": "
                  << juce::String (elapsed > 0.0 ? seconds / elapsed : 0.0, 1) << "x real time"
                  << (plot.has_value() ? " (two instances: audio and plot)" : "") << "\n";
        return 0;
    }
}

int main (int argc, char** argv)
{
    // A reader that stops early (`| head`) must not kill the tool before it tidies up.
    std::signal (SIGPIPE, SIG_IGN);

    // The logger is a local: it is installed before JUCE starts and removed before main returns,
    // so JUCE never holds a pointer to it after it is gone.
    QuietLogger quiet;
    juce::Logger::setCurrentLogger (&quiet);
    silenceAlsa();

    int result = 0;

    {
        // This scope shuts JUCE down before the logger is cleared and the result returned.
        juce::ScopedJuceInitialiser_GUI juce;

        try
        {
            const auto options = RenderOptions::parse (std::vector<std::string> (argv + 1, argv + argc));

            if (options.help)
                std::cout << RenderOptions::helpText();
            else
                result = run (options);
        }
        catch (const RenderError& e)
        {
            // RenderError is caught before std::exception, which it derives from, so its own exit
            // code is kept; any other standard exception exits with 1.
            std::cerr << "wobblor-render: error: " << e.what() << "\n";
            result = e.code;
        }
        catch (const std::exception& e)
        {
            std::cerr << "wobblor-render: error: " << e.what() << "\n";
            result = RenderError::kFailure;
        }
    }

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
