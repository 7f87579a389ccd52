#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wobblor
{

// The bank every new instance starts from. It is kept in the old version-2 layout
// (16 presets of 624 values, general values as step numbers) and reaches the current
// layout through PresetBank::convertBank like any stored bank.
class FactoryBank
{
public:
    static constexpr int32_t kVersion = 2;
    static constexpr size_t kBytes = 40388;

    // The version-2 bank chunk, kBytes long.
    static std::vector<uint8_t> build();
};

}   // namespace wobblor
