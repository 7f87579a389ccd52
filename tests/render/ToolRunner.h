#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

// Runs the built wobblor-render as a separate process, as a user would, and reads what it
// wrote.
struct ToolRunner
{
    struct Result
    {
        int exitCode = -1;    // the exit status, or minus the signal that ended it
        std::string output;   // stdout and stderr together
    };

    static Result run (const std::vector<std::string>& arguments);

    // Paths of this build: the tool and the three builds of Wobblor2.
    static std::string tool();
    static std::string vst2();
    static std::string vst3();
    static std::string lv2();

    // A fresh folder for one test's files, removed with the object.
    struct Folder
    {
        Folder();
        ~Folder();
        std::string path (const std::string& name) const;
        juce::File dir;
    };

    // All samples of an audio file, channel by channel; empty if it cannot be read.
    static std::vector<std::vector<float>> readAudio (const std::string& path, double* sampleRate = nullptr);

    // Writes a 32-bit float WAV.
    static void writeWav (const std::string& path, const std::vector<std::vector<float>>& channels, double sampleRate,
                          int bits = 32);
};
