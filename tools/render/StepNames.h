#pragma once

#include <string>
#include <vector>

// The names of the steps of Wobblor2's stepped parameters, as its editor shows them, and
// the plug-in's step encoding. A host cannot ask the plug-in for these (it reports every
// parameter as a plain 0..1 value), so this is the one table the tool keeps of them.
class StepNames
{
public:
    // The step names of the parameter with this name, or an empty list.
    static const std::vector<std::string>& forParameter (const std::string& parameterName);

    // The step whose name matches `text` (case and surrounding spaces ignored), or -1.
    static int findStep (const std::string& parameterName, const std::string& text);

    // The name of the step that `value` falls on, or "" for a parameter without names.
    static std::string nameOfValue (const std::string& parameterName, float value);

    // Step s of n is stored as s / n and the last step as exactly 1.0; a value v falls on
    // step min(n - 1, trunc((v + 0.00001) * n)).
    static float valueOfStep (int step, int numSteps) noexcept;
    static int stepOfValue (float value, int numSteps) noexcept;
};
