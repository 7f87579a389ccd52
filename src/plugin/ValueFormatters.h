#pragma once

#include <juce_core/juce_core.h>

namespace wobblor
{

// The product's value texts: what the editor's read-outs and menus show, and what hosts
// show for each parameter (see ValueTexts). One table for both, so they never differ.
namespace ValueFormatters
{
    // Step names of the menus, in step order.
    extern const char* const loopLengthNames[18];
    extern const char* const speedTypeNames[7];
    extern const char* const noteNames[12];
    extern const char* const pointTypeNames[4];
    extern const char* const triggerNames[3];
    extern const char* const detectNames[3];

    // "Wave 1" ... "Wave 10" for step 0 ... 9.
    juce::String waveName (int step);
    // "All", then "1" ... "16".
    juce::String channelName (int step);
    // "All Notes", then "Octave -2" ... "Octave 8".
    juce::String octaveName (int step);

    // p = 1 - wave value: "L", "C", "R", or the distance from the centre with its side ("45L", "7.5R").
    juce::String pan (float p);
    // The "Speed" knob: 0.02 * 2^(18 v) Hz, as "0.020Hz" ... "5.24kHz".
    juce::String speed (float v);
    // "Mix" in whole percent.
    juce::String mix (float v);
    // "Phase" in whole degrees, "0°" ... "360°".
    juce::String phase (float v);
    // "Smooth": "Off" at 0, else 50 v² ms ("0.50ms", "12.5ms").
    juce::String smooth (float v);
    // "Oscilloscope Zoom": the gain 2^(13 v) / 32 in decibels ("+0.0dB" at 5/13).
    juce::String zoom (float v);
    // "Threshold": -60 ... 0 dB ("-24.0dB").
    juce::String threshold (float v);
    // "Hold": 10 ms ... 1 s ("50ms", "1.00s").
    juce::String hold (float v);
    // "Low Keep": "Off" at 0, else the crossover in whole hertz ("40Hz" ... "500Hz").
    juce::String lowKeep (float v);
    // A point's time: where in the cycle it sits, 0 ... 1 ("0.250").
    juce::String pointTime (float v);
    // A point's value as the pan position it plays: pan (1 - v).
    juce::String pointValue (float v);

    // The step names above as lists, in step order.
    juce::StringArray loopLengthSteps();
    juce::StringArray speedTypeSteps();
    juce::StringArray noteSteps();
    juce::StringArray pointTypeSteps();
    juce::StringArray waveSteps();
    juce::StringArray channelSteps();
    juce::StringArray octaveSteps();
    juce::StringArray triggerSteps();
    juce::StringArray detectSteps();

    // What text typed into a host's field stands for, the inverse of the texts above: false,
    // with `value` untouched, when it reads as none. Numbers out of range are held at the ends.
    bool readSpeed (const juce::String& text, float& value);
    bool readPhase (const juce::String& text, float& value);
    bool readMix (const juce::String& text, float& value);
    bool readSmooth (const juce::String& text, float& value);
    bool readZoom (const juce::String& text, float& value);
    bool readThreshold (const juce::String& text, float& value);
    bool readHold (const juce::String& text, float& value);
    bool readLowKeep (const juce::String& text, float& value);
    bool readPointTime (const juce::String& text, float& value);
    bool readPointValue (const juce::String& text, float& value);
    // A wave by its number alone ("3" for "Wave 3").
    bool readWaveNumber (const juce::String& text, float& value);
}

}   // namespace wobblor
