/*
 * Maps between the names, indices and stored 0..1 values of Wobblor2's stepped parameters, using
 * one fixed table. Parameter names and step names are compared through `folded`, so spaces and
 * tabs at either end and letter case are ignored. Unknown parameters give a static empty list, so
 * callers can keep the returned reference. `valueOfStep` and `stepOfValue` turn a step index into
 * a stored value and back.
 */
#include "StepNames.h"

#include <algorithm>
#include <cctype>

namespace
{
    struct NamedSteps
    {
        const char* parameter;
        std::vector<std::string> steps;
    };

    const std::vector<NamedSteps>& table()
    {
        // Built once, on the first call, and shared by every lookup after that.
        static const std::vector<NamedSteps> steps {
            { "Loop Length",
              { "1/128", "1/64", "1/32", "1/16", "1/8", "1/8d (3/16)", "1/4", "1/4d (3/8)", "1/2", "3/4", "1 Bar (4/4)",
                "1.5 Bars (6/4)", "2 Bars (8/4)", "3 Bars (12/4)", "4 Bars", "8 Bars", "16 Bars", "32 Bars" } },
            { "Speed Type",
              { "Beat Synced", "Beat Retrig.", "Beat 1-Shot", "Hertz Synced", "Hertz Retrig.", "Hertz 1-Shot",
                "Pitch -> Rate" } },
            { "Used Wave", { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" } },
            { "Visible Wave", { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" } },
            { "Trigger", { "Notes", "Input", "Side-chain" } },
            { "Detect", { "Full Range", "Lows", "Highs" } },
        };

        return steps;
    }

    std::string folded (const std::string& text)
    {
        // Only spaces and tabs are trimmed; text made only of them folds to an empty string.
        const auto begin = text.find_first_not_of (" \t");

        if (begin == std::string::npos)
            return {};

        const auto end = text.find_last_not_of (" \t");
        std::string result = text.substr (begin, end - begin + 1);
        std::transform (result.begin(), result.end(), result.begin(),
                        [] (unsigned char c) { return (char) std::tolower (c); });
        return result;
    }
}

const std::vector<std::string>& StepNames::forParameter (const std::string& parameterName)
{
    // Static, so the reference returned for an unknown name stays valid after the call.
    static const std::vector<std::string> none;
    const auto name = folded (parameterName);

    for (const auto& entry : table())
        if (folded (entry.parameter) == name)
            return entry.steps;

    return none;
}

int StepNames::findStep (const std::string& parameterName, const std::string& text)
{
    const auto& steps = forParameter (parameterName);
    const auto wanted = folded (text);

    for (size_t i = 0; i < steps.size(); ++i)
        if (folded (steps[i]) == wanted)
            return (int) i;

    return -1;
}

std::string StepNames::nameOfValue (const std::string& parameterName, float value)
{
    const auto& steps = forParameter (parameterName);

    if (steps.empty())
        return {};

    // `stepOfValue` clamps the result to 0..n−1, so this index is always inside the list.
    return steps[(size_t) stepOfValue (value, (int) steps.size())];
}

float StepNames::valueOfStep (int step, int numSteps) noexcept
{
    // Example with n = 3: steps 0, 1 and 2 are stored as 0.0, 0.333 and 1.0.
    return step == numSteps - 1 ? 1.0f : (float) step / (float) numSteps;
}

int StepNames::stepOfValue (float value, int numSteps) noexcept
{
    // The small offset keeps a stored s/n that float rounding left just below s from falling one
    // step short. Example with n = 3: a value of 1.0 gives 3, which is clamped to 2.
    const int s = (int) ((value + 0.00001f) * (float) numSteps);
    return std::clamp (s, 0, numSteps - 1);
}
