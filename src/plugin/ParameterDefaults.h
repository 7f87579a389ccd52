#pragma once

// The values the editor's controls return to on a double-click (or CTRL-click). Hosts
// offer the same values as the parameters' defaults; a parameter without such a control
// defaults to its value in the first factory program.
namespace ParameterDefaults
{
constexpr float kSpeed = 0.5f;
constexpr float kMix = 1.0f;
constexpr float kPhase = 0.0f;
constexpr float kSmooth = 0.0f;
constexpr float kScopeZoom = 5.0f / 13.0f;

// True, with the value, when the editor has a default for the parameter at index.
bool editorDefault (int index, float& value) noexcept;
} // namespace ParameterDefaults
