/*
 * Looks up the value an editor control returns to, using the ParameterDefaults constants. Five
 * parameters have one; every other index reports none.
 */
#include "ParameterDefaults.h"
#include "AudioProcessor.h"

bool ParameterDefaults::editorDefault (int index, float& value) noexcept
{
    switch (index)
    {
        // clang-format off
        case AudioProcessor::kSpeed:      value = kSpeed; return true;
        case AudioProcessor::kMix:        value = kMix; return true;
        case AudioProcessor::kPhase:      value = kPhase; return true;
        case AudioProcessor::kSmooth:     value = kSmooth; return true;
        case AudioProcessor::kScopeZoom:  value = kScopeZoom; return true;
        // Any other index leaves value untouched and returns false.
        default:                          return false;
        // clang-format on
    }
}
