/*
 * Answers per-index questions from the parameter table. Named indexes read their own row, and
 * point indexes are decoded by PointParameter into one of three shared field rows. Anything else
 * gets the empty reserved row. Names, engine entries, step names and editor defaults all come from
 * that lookup.
 */
#include "ParameterTable.h"

namespace wobblor
{

namespace ParameterTable
{
namespace
{
// This row is default-built: its name, entry and step names are null and editorDefault is -1, so
// callers treat it as a reserved slot.
const Row reserved {};

// The point rule's rows, by field: a time in the cycle, a pan position, a corner.
const Row pointRows[3] = {
    { "X", kWaveXSteps, nullptr, { nullptr, F::pointTime, F::readPointTime } },
    { "Y", 0, nullptr, { nullptr, F::pointValue, F::readPointValue } },
    { "Type", kWaveTypeSteps, nullptr, { F::pointTypeSteps } },
};

bool pointAt (int index, PointParameter& point) noexcept
{
    return PointParameter::fromIndex (kFirstWavePoint, index, point);
}
}   // namespace

const Row& rowAt (int index) noexcept
{
    if (index >= 0 && index < kNumNamed)
        return named[index];

    if (PointParameter point; pointAt (index, point))
        return pointRows[point.field];

    return reserved;
}

juce::String nameOf (int index)
{
    // The decoded wave and slot are zero-based and are shown one-based. Wave 2, slot 11, field Y
    // gives "Wave3.12 Y".
    if (PointParameter point; pointAt (index, point))
        return "Wave" + juce::String (point.wave + 1) + "." + juce::String (point.slot + 1) + " "
               + pointRows[point.field].name;

    const auto* name = rowAt (index).name;
    return name != nullptr ? juce::String (name) : juce::String();
}

ParameterEntry* entryOf (EngineModel& model, int index) noexcept
{
    if (PointParameter point; pointAt (index, point))
    {
        auto& p = model.waves[point.wave].points[point.slot];
        // Point rows carry no entry function. The value is the matching member of the model's own
        // point.
        return point.field == PointParameter::kX ? &p.x : point.field == PointParameter::kY ? &p.y : &p.type;
    }

    const auto& row = rowAt (index);
    return row.entry != nullptr ? &row.entry (model) : nullptr;
}

juce::StringArray stepNamesOf (int index)
{
    const auto& row = rowAt (index);
    return row.text.stepNames != nullptr ? row.text.stepNames() : juce::StringArray();
}

bool editorDefault (int index, float& value) noexcept
{
    const float v = rowAt (index).editorDefault;

    // A negative default, such as the -1 every row without one keeps, means none.
    if (v < 0.0f)
        return false;

    value = v;
    return true;
}
}   // namespace ParameterTable

}   // namespace wobblor
