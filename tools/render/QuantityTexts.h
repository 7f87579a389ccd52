#pragma once

#include <optional>
#include <string>

// Values of Wobblor2's parameters given with their unit, as its editor shows them:
// "Threshold=-24dB" (-60 ... 0 dB), "Hold=50ms" or "Hold=0.2s" (10 ms ... 1 s) and
// "Low Keep=150Hz" (40 ... 500 Hz, or "Off"). Like
// the step names, the tool keeps these itself: hosts cannot turn text into a value in
// every format.
class QuantityTexts
{
public:
    // The normalised value `text` stands for; nothing if the parameter has no unit or the
    // text names none of its (a plain number is read as 0..1 elsewhere).
    static std::optional<float> read (const std::string& parameterName, const std::string& text);
};
