/*
 * Turns the command-line words into a RenderOptions. parse walks them once, splitting
 * "--name=value" and otherwise taking a value from the next word, then dispatches on the option
 * name, while the helpers check numbers, notes and note names in full. Every problem is thrown as
 * a usage RenderError, whose " (see --help)" suffix and exit code 2 come from usageError. After
 * the loop one cross-check is made and the default output name filled in; helpText returns the
 * matching usage text.
 */
#include "RenderOptions.h"
#include "RenderError.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace
{
    // Marked noreturn, so the lambdas below can call it in a branch and carry on as if the value
    // were valid.
    [[noreturn]] void usageError (const std::string& message)
    {
        throw RenderError (message + " (see --help)", RenderError::kUsage);
    }

    // The whole text must be a finite number, so "1.5x", "inf" and "nan" fail; strtod still skips
    // leading spaces, so " 2" is read as 2.
    bool parseDouble (const std::string& text, double& out)
    {
        if (text.empty())
            return false;

        char* end = nullptr;
        out = std::strtod (text.c_str(), &end);
        return end == text.c_str() + text.size() && std::isfinite (out);
    }

    // Decimal only and whole-text only, so "0x10" and "12a" fail; the ±1e9 limit keeps the long
    // within int before the cast.
    bool parseInt (const std::string& text, int& out)
    {
        if (text.empty())
            return false;

        char* end = nullptr;
        const long v = std::strtol (text.c_str(), &end, 10);

        if (end != text.c_str() + text.size() || v < -1000000000L || v > 1000000000L)
            return false;

        out = (int) v;
        return true;
    }

    // Keeps empty parts: "4::90" gives "4", "" and "90", and a text without the separator gives
    // itself alone, so callers can check the count.
    std::vector<std::string> split (const std::string& text, char separator)
    {
        std::vector<std::string> parts;
        size_t start = 0;

        for (;;)
        {
            const auto at = text.find (separator, start);
            // With no separator left, the rest of the text is the last part, which ends the loop
            // below.
            parts.push_back (text.substr (start, at == std::string::npos ? std::string::npos : at - start));

            if (at == std::string::npos)
                return parts;

            start = at + 1;
        }
    }

    // For example, "4:C4:90" gives beat 4, note 60 and velocity 90; with two parts the velocity
    // keeps NoteSetting's default.
    RenderOptions::NoteSetting parseNote (const std::string& text)
    {
        const auto parts = split (text, ':');
        RenderOptions::NoteSetting note;

        if (parts.size() < 2 || parts.size() > 3)
            usageError ("--note wants BEAT:NOTE[:VELOCITY], got \"" + text + "\"");

        // Beats are quarter notes and may be fractional, so 1.5 is an eighth after beat 1.
        if (! parseDouble (parts[0], note.beat) || note.beat < 0.0)
            usageError ("--note \"" + text + "\": the beat must be a number of quarter notes from the start, 0 or more");

        note.note = RenderOptions::parseNoteName (parts[1]);

        if (note.note < 0)
            usageError ("--note \"" + text + "\": the note must be 0..127 or a name such as C4 or F#3");

        if (parts.size() == 3 && (! parseInt (parts[2], note.velocity) || note.velocity < 1 || note.velocity > 127))
            usageError ("--note \"" + text + "\": the velocity must be 1..127");

        return note;
    }
}

// Returns a MIDI note number or -1. A plain integer must already be 0..127; otherwise the text is
// a letter, any run of '#' or 'b', and an octave, as in C4 = 60.
int RenderOptions::parseNoteName (const std::string& text)
{
    int number = 0;

    if (parseInt (text, number))
        return number >= 0 && number <= 127 ? number : -1;

    if (text.empty())
        return -1;

    // Indexed by letter minus 'A', so A and B sit above C within the octave, which starts at C.
    static const int semitones[] = { 9, 11, 0, 2, 4, 5, 7 };   // A..G
    // Only the first letter is uppercased, so a lowercase "b" still names B here; after it, 'b'
    // always means flat.
    const char letter = (char) std::toupper ((unsigned char) text[0]);

    if (letter < 'A' || letter > 'G')
        return -1;

    int pitch = semitones[letter - 'A'];
    size_t i = 1;

    // Each sign moves a semitone: "Bb3" gives 11 - 1 = 10, and "F##3" is G3.
    for (; i < text.size() && (text[i] == '#' || text[i] == 'b'); ++i)
        pitch += text[i] == '#' ? 1 : -1;

    int octave = 0;

    // The octave must be all that is left and may be negative; "C" alone has no octave and fails.
    if (! parseInt (text.substr (i), octave))
        return -1;

    // Octave -1 starts at note 0: A4 gives (4 + 1) * 12 + 9 = 69 and C-1 gives 0; results past
    // 127, such as G#9, fail.
    const int note = (octave + 1) * 12 + pitch;
    return note >= 0 && note <= 127 ? note : -1;
}

RenderOptions RenderOptions::parse (const std::vector<std::string>& arguments)
{
    RenderOptions o;

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        std::string arg = arguments[i];
        std::string inlineValue;
        bool hasInlineValue = false;

        // Only long options are split at '=', so "-i=x" stays whole and is then reported as
        // unknown.
        if (arg.rfind ("--", 0) == 0)
        {
            const auto eq = arg.find ('=');

            if (eq != std::string::npos)
            {
                // Split at the first '=', so the value may itself hold one.
                inlineValue = arg.substr (eq + 1);
                arg = arg.substr (0, eq);
                hasInlineValue = true;
            }
        }

        // Called once per option that takes a value; without an inline value it consumes the next
        // word by advancing i, so the loop skips it.
        auto value = [&]() -> std::string
        {
            if (hasInlineValue)
                return inlineValue;

            // The next word is another option, not this one's value ("-0.5" would be a value).
            const auto looksLikeOption = [] (const std::string& a)
            {
                // "-0.5" and a lone "-" count as values; "-q" and "--bpm" count as options.
                const size_t letter = a.rfind ("--", 0) == 0 ? 2 : 1;
                return a.size() > letter && a[0] == '-' && std::isalpha ((unsigned char) a[letter]);
            };

            if (i + 1 >= arguments.size() || looksLikeOption (arguments[i + 1]))
                usageError ("option " + arg + " needs a value");

            return arguments[++i];
        };

        // The bounds in the message are truncated to whole numbers; the check itself uses the full
        // value.
        auto number = [&] (double low, double high) -> double
        {
            const auto text = value();
            double v = 0.0;

            if (! parseDouble (text, v) || v < low || v > high)
                usageError ("option " + arg + " wants a number from " + std::to_string ((long) low) + " to "
                            + std::to_string ((long) high) + ", got \"" + text + "\"");

            return v;
        };

        auto integer = [&] (int low, int high) -> int
        {
            const auto text = value();
            int v = 0;

            if (! parseInt (text, v) || v < low || v > high)
                usageError ("option " + arg + " wants a whole number from " + std::to_string (low) + " to "
                            + std::to_string (high) + ", got \"" + text + "\"");

            return v;
        };

        // Flags refuse "--quiet=yes"; a flag given as a separate word never looks at the next one.
        auto noValue = [&]
        {
            if (hasInlineValue)
                usageError ("option " + arg + " takes no value");
        };

        // Options given twice keep the last value, except --param and --note, which add to lists.
        // --bits and --float both set floatOutput, so the later one wins, and a lone "-" falls
        // through to be taken as the input name.
        if (arg == "-h" || arg == "--help")                { noValue(); o.help = true; }
        else if (arg == "-i" || arg == "--input")          o.input = value();
        else if (arg == "-o" || arg == "--output")         o.output = value();
        else if (arg == "--sidechain")
            o.sidechain = value();
        else if (arg == "--float")                         { noValue(); o.floatOutput = true; }
        else if (arg == "--bits")
        {
            // 16 passes the range check and is then refused below with the accepted choices.
            const int bits = integer (16, 32);

            if (bits != 24 && bits != 32)
                usageError ("--bits wants 24 (PCM) or 32 (float)");

            o.floatOutput = bits == 32;
        }
        else if (arg == "-p" || arg == "--plugin")         o.plugin = value();
        else if (arg == "--format")
        {
            o.format = value();

            if (o.format != "vst" && o.format != "vst2" && o.format != "vst3" && o.format != "lv2")
                usageError ("--format wants vst, vst3 or lv2, got \"" + o.format + "\"");

            // Both spellings of VST 2 end up as "vst", so later code sees one spelling.
            if (o.format == "vst2")
                o.format = "vst";
        }
        else if (arg == "--program")                       o.program = value();
        else if (arg == "--param")
        {
            const auto setting = value();
            const auto eq = setting.find ('=');

            // A missing '=', an empty name or an empty value is refused, so "=0.5" and "Speed="
            // both fail.
            if (eq == std::string::npos || eq == 0 || eq + 1 == setting.size())
                usageError ("--param wants NAME=VALUE, got \"" + setting + "\"");

            // Name and value stay raw text here; they are resolved and range-checked once the
            // plug-in is loaded.
            o.params.push_back ({ setting.substr (0, eq), setting.substr (eq + 1) });
        }
        else if (arg == "--bpm")                           o.bpm = number (20, 999);
        else if (arg == "--block-size")                    o.blockSize = integer (1, 65536);
        else if (arg == "--sample-rate")                   o.sampleRate = number (8000, 384000);
        else if (arg == "--bars")                          o.bars = integer (1, 1000);
        else if (arg == "--note")                          o.notes.push_back (parseNote (value()));
        else if (arg == "--midi")                          o.midiFile = value();
        else if (arg == "--load-state")                    o.loadState = value();
        else if (arg == "--save-state")                    o.saveState = value();
        else if (arg == "--plot")                          o.plot = value();
        else if (arg == "--list-params")                   { noValue(); o.listParams = true; }
        else if (arg == "--list-programs")                 { noValue(); o.listPrograms = true; }
        else if (arg == "-q" || arg == "--quiet")          { noValue(); o.quiet = true; }
        else if (arg.size() > 1 && arg[0] == '-')          usageError ("unknown option " + arg);
        else if (o.input.empty())                          o.input = arg;
        else                                               usageError ("more than one input file: \"" + o.input + "\" and \"" + arg + "\"");
    }

    // Checked after the loop, so the order of words does not matter; -i and a positional input
    // count the same.
    if (! o.input.empty() && (o.sampleRate.has_value() || o.bars.has_value()))
        usageError ("--sample-rate and --bars set up the built-in test signal; they cannot be used with an input file");

    // The default output sits beside the input with its last extension replaced, so "song.wav"
    // gives "song-wobblor.wav"; a name with no dot keeps the whole name.
    if (o.output.empty())
        o.output = o.input.empty() ? "wobblor-render.wav" : o.input.substr (0, o.input.find_last_of ('.')) + "-wobblor.wav";

    return o;
}

// Kept by hand beside parse: the options, limits and defaults it names are not read from the code.
std::string RenderOptions::helpText()
{
    return R"(Usage: wobblor-render [options] [INPUT]

Renders an audio file offline through Wobblor2 (or another plug-in), block by block,
with a host transport running at a fixed tempo from the start of the file.

Input and output
  INPUT, -i, --input FILE   WAV, AIFF or FLAC file; mono is fed to both channels.
                            Without one, a built-in test signal is used: a stereo
                            drum pattern with a held chord, 4 bars at the tempo.
  -o, --output FILE         WAV file to write (default: wobblor-render.wav, or
                            INPUT-wobblor.wav next to the input)
      --bits 24|32          24-bit PCM (default) or 32-bit float
      --float               same as --bits 32
      --sample-rate HZ      sample rate of the test signal (default 44100)
      --bars N              length of the test signal in 4/4 bars (default 4)
      --sidechain FILE      WAV, AIFF or FLAC file fed to the plug-in's side-chain
                            input (its second input bus, turned on for this; the
                            VST 2 build of Wobblor2 has none), at the input's rate;
                            silence after its end, cut at the input's
      --plot FILE.png       also draw the pan position (left/right gain) over time,
                            with bar lines, note marks and, with an audio trigger,
                            a line at each hit (VST3 and LV2 builds only)

A plug-in's latency (Wobblor2's 5 ms lookahead while "Trigger" listens to audio) is
compensated: the output lines up with the input and is as long.

Plug-in
  -p, --plugin PATH         a VST 2 library (.so), a VST3 bundle (.vst3) or an LV2
                            bundle (.lv2). Default: the Wobblor2 built in this tree,
                            or the one installed in ~/.vst, ~/.vst3 or ~/.lv2
      --format vst|vst3|lv2 which build of Wobblor2 to use when no PATH is given
                            (default: vst)

Setting (applied in this order)
      --load-state FILE     load the plug-in's state chunk (for Wobblor2 the bank of
                            16 programs and the current program's number, as written
                            by --save-state): the setting reopens on that program
      --program N|NAME      make a program current, by number (from 0) or name
      --param NAME=VALUE    set a parameter, by name or index; repeatable.
                            VALUE is normalised 0..1 or, for a stepped parameter,
                            a step name (tried first), for example
                              --param "Speed Type=Hertz Retrig."
                              --param "Loop Length=1/4"  --param "Used Wave=2"
                              --param Speed=0.5  --param "Wave1.3 Y=0.25"
                            Wobblor2's threshold, hold and low keep also read with
                            their units: --param "Threshold=-24dB"
                              --param "Hold=50ms"  --param "Low Keep=150Hz"
      --save-state FILE     write the plug-in's state chunk after the setting is made
                            (for Wobblor2 the bank and the current program's number,
                            in the same form whichever format wrote it)

Transport and notes
      --bpm BPM             tempo of the host transport (default 120)
      --block-size N        samples per processing block (default 512)
      --note BEAT:NOTE[:VELOCITY]
                            send a note at BEAT quarter notes from the start (0 is the
                            first sample); NOTE is 0..127 or a name (C4 = 60, A4 = 69);
                            velocity 1..127 (default 100); held for one beat; repeatable
      --midi FILE.mid       send the notes of a standard MIDI file; its beats are
                            placed at --bpm (tempo changes in the file are ignored)

Information
      --list-params         print index, name, value and text of every parameter
                            (after the setting above) and exit
      --list-programs       print the number and name of every program and exit
  -q, --quiet               no progress display
  -h, --help                this text

Exit status: 0 on success, 1 if a file, the plug-in or the render fails,
2 for a wrong command line (unknown option, parameter, program or step name).

Examples
  wobblor-render --program "Ryhthm" --plot rhythm.png -o rhythm.wav
  wobblor-render song.wav -o song-panned.wav --program 4 --bpm 96
  wobblor-render --param "Speed Type=Hertz Retrig." --param Speed=0.3 \
                 --note 0:C4 --note 8:C4 --bars 4 -o retrig.wav
  wobblor-render --format vst3 --param "Speed Type=Beat Retrig." \
                 --param Trigger=Input --param "Threshold=-24dB" --param Detect=Lows \
                 --plot hits.png -o hits.wav
  wobblor-render pad.wav --sidechain drums.wav --format lv2 \
                 --param Trigger=Side-chain --param "Speed Type=Beat 1-Shot" -o pumped.wav
)";
}
