#pragma once

#include <optional>
#include <string>
#include <vector>

// Everything the command line can ask for. `parse` checks the syntax and the ranges of
// plain numbers; names (parameters, programs, steps) are checked once the plug-in is open.
struct RenderOptions
{
    struct ParamSetting
    {
        std::string name;    // a name, or an index written as digits
        std::string value;   // a number 0..1 or a step name
    };

    struct NoteSetting
    {
        double beat = 0.0;
        int note = 60;
        int velocity = 100;
    };

    std::string input;                  // empty: the built-in test signal
    std::string output;
    std::string sidechain;   // empty: the plug-in's side-chain stays off
    bool floatOutput = false;
    std::string plugin;                 // empty: the built Wobblor2
    std::string format = "vst";         // which build of Wobblor2 when no plug-in is given
    std::string program;
    std::vector<ParamSetting> params;
    double bpm = 120.0;
    int blockSize = 512;
    std::optional<double> sampleRate;   // test signal only
    std::optional<int> bars;            // test signal only
    std::vector<NoteSetting> notes;
    std::string midiFile;
    std::string loadState;
    std::string saveState;
    std::string plot;
    bool listParams = false;
    bool listPrograms = false;
    bool help = false;
    bool quiet = false;

    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr int kDefaultBars = 4;

    // Throws RenderError (usage) for anything it cannot read.
    static RenderOptions parse (const std::vector<std::string>& arguments);

    static std::string helpText();

    // "60", "C4" (middle C), "F#3", "Bb2" -> MIDI note number; -1 if it is neither.
    static int parseNoteName (const std::string& text);
};
