/*
 * Builds a render's AudioTrigger from four named parameters, preferring the values the plug-in's
 * bank chunk holds for the current program.
 */
#include "AudioTrigger.h"
#include "BankChunk.h"
#include "StepNames.h"

AudioTrigger AudioTrigger::of (const ParameterResolver& parameters, const juce::MemoryBlock& chunk, int currentProgram)
{
    const auto live = BankChunk::values (chunk, currentProgram);

    const auto valueOf = [&] (const char* name) {
        const int index = parameters.find (name);
        // Bank values line up with the host's parameters only when both counts match. An empty
        // result, from a non-bank chunk or an out-of-range program, falls back to the host's
        // values.
        return (int) live.size() == parameters.size() ? live[(size_t) index] : parameters[index].getValue();
    };

    AudioTrigger trigger;
    trigger.source = StepNames::stepOfValue (valueOf ("Trigger"), 3);
    trigger.setting.band = StepNames::stepOfValue (valueOf ("Detect"), 3);
    trigger.setting.threshold = valueOf ("Threshold");
    trigger.setting.hold = valueOf ("Hold");
    return trigger;
}
