#include "FactoryBank.h"

#include "engine/core/PresetBank.h"

#include <cstring>

namespace
{
// "Loop Length" steps, stored as the step number in this layout.
enum LoopLengthStep
{
    kDottedEighth = 5,   // "1/8d (3/16)"
    kHalf = 8,           // "1/2"
    kOneBar = 10,        // "1 Bar (4/4)"
    kTwoBars = 12        // "2 Bars (8/4)"
};

// The layout knew two speed types, stored as 0 and 1; they become "Beat Synced" and
// "Hertz Synced" on conversion.
enum SpeedType
{
    kBeatSynced = 0,
    kHertzSynced = 1
};

// One point in use: slot 1-20 and the stored X, Y and type values.
struct Point
{
    int slot;
    float x, y, type;
};

struct Program
{
    const char* name;
    LoopLengthStep loopLength;
    SpeedType speedType;
    float speed;
    int firstFlatWave;          // waves from this one to 10 hold the flat wave; 0 for none
    std::vector<Point> wave1;
};

constexpr int kNumWaves = 10;
constexpr int kOldNumValues = 624;
constexpr size_t kPresetBytes = 4 + kPresetNameBytes + 4 * kOldNumValues;   // 2,524

static_assert (FactoryBank::kBytes == 4 + kNumPrograms * kPresetBytes, "version-2 bank layout");

constexpr int kLoopLength = 0;
constexpr int kUsedWave = 1;
constexpr int kVisibleWave = 2;
constexpr int kSpeedType = 4;
constexpr int kSpeed = 5;

int pointIndex (int wave, int slot, int attribute)
{
    return 24 + (wave - 1) * 60 + (slot - 1) * 3 + attribute;
}

const std::vector<Point>& flatWave()
{
    static const std::vector<Point> points {
        {  1, 0.0f, 0.7106816f, 1.0f },
        { 20, 1.0f, 0.7106816f, 1.0f },
    };
    return points;
}

std::vector<Program> programs()
{
    // name, loop length, speed type, speed, first flat wave, then wave 1 as
    // { slot, x, y, type }. Slots not listed hold no point and are left zero.
    return {
        // 0
        { "Left to Right", kTwoBars, kBeatSynced, 0.0f, 0,
          {
              {  1, 0.24892704f,  1.0f,         0.25f  },
              {  2, 0.75107294f,  0.0f,         0.25f  },
              {  3, 0.6223176f,   0.0f,         0.25f  },
              {  4, 0.8755365f,   0.0f,         0.25f  },
              {  5, 0.12660944f,  1.0f,         0.25f  },
              {  6, 0.37553647f,  1.0f,         0.25f  },
          } },
        // 1
        { "Left to Right 2", kTwoBars, kBeatSynced, 0.0f, 0,
          {
              {  2, 0.37553647f,  0.49612403f,  0.25f  },
              {  3, 0.6244635f,   0.5f,         0.25f  },
              {  4, 0.8712446f,   0.50775194f,  0.25f  },
              {  6, 0.12446352f,  0.49612403f,  0.25f  },
              {  7, 0.2446352f,   1.0f,         0.75f  },
              {  8, 0.74892706f,  0.0f,         0.75f  },
          } },
        // 2
        { "Hard Left", kHalf, kBeatSynced, 0.0f, 0,
          {
              {  1, 0.0f,         1.0f,         0.25f  },
          } },
        // 3
        { "Ryhthm", kHalf, kBeatSynced, 0.0f, 0,
          {
              {  1, 0.0f,         1.0f,         1.0f   },
              {  2, 0.10454545f,  1.0f,         0.25f  },
              {  3, 0.1560606f,   0.0f,         0.25f  },
              {  4, 0.49389648f,  0.010695187f, 0.5f   },
              {  5, 0.58181816f,  0.8395722f,   0.25f  },
              {  6, 0.58787876f,  0.0f,         0.25f  },
              {  7, 0.75f,        0.62566847f,  0.5f   },
              {  8, 0.8121212f,   0.6363636f,   0.25f  },
              {  9, 0.5f,         0.8449198f,   0.5f   },
              { 10, 0.8181818f,   0.0f,         0.25f  },
              { 11, 0.13484849f,  0.8181818f,   0.25f  },
              { 12, 0.7439394f,   0.0f,         0.5f   },
              { 13, 0.99545455f,  0.0f,         0.5f   },
          } },
        // 4
        { "Fast to Slow", kHalf, kHertzSynced, 0.15500008f, 0,
          {
              {  1, 0.0f,         0.0f,         0.5f   },
              {  2, 0.023605151f, 1.0f,         0.5f   },
              {  3, 0.26824033f,  1.0f,         0.5f   },
              {  4, 0.08583691f,  0.0f,         0.5f   },
              {  5, 0.19313304f,  0.0f,         0.5f   },
              {  6, 0.45708156f,  0.007751938f, 0.5f   },
              {  7, 0.667382f,    1.0f,         0.5f   },
              {  8, 0.14377682f,  1.0f,         0.5f   },
          } },
        // 5
        { "Swoosh", kOneBar, kBeatSynced, 0.0f, 0,
          {
              {  1, 0.63733906f,  0.5f,         0.75f  },
              {  2, 0.74034333f,  0.0f,         0.25f  },
              {  3, 0.0f,         0.49612403f,  0.75f  },
              {  4, 0.9141631f,   0.003875969f, 0.25f  },
              {  5, 0.99141634f,  1.0f,         0.5f   },
          } },
        // 6
        { "Left to Right Shy", kOneBar, kBeatSynced, 0.0f, 0,
          {
              {  1, 0.0f,         0.5f,         0.75f  },
              {  2, 0.24996948f,  0.75253415f,  0.25f  },
              {  3, 0.49993896f,  0.5f,         0.75f  },
              {  4, 0.74990845f,  0.24746586f,  0.25f  },
          } },
        // 7
        { "Slow Walker", kOneBar, kHertzSynced, 0.11500001f, 0,
          {
              {  1, 0.24996948f,  1.0f,         0.75f  },
              {  2, 0.74990845f,  0.0f,         0.75f  },
          } },
        // 8
        { "Opponents", kOneBar, kBeatSynced, 0.0f, 0,
          {
              {  1, 0.008583691f, 1.0f,         0.75f  },
              {  2, 0.5193133f,   0.0f,         0.75f  },
              {  3, 0.46995708f,  1.0f,         0.75f  },
              {  4, 0.9806867f,   0.0f,         0.75f  },
          } },
        // 9
        { "I am Right", kOneBar, kBeatSynced, 0.0f, 0,
          {
              {  1, 0.0f,         1.0f,         0.5f   },
              {  2, 0.15450644f,  0.0f,         0.75f  },
              {  3, 0.94635195f,  0.0f,         0.75f  },
              {  4, 0.066523604f, 1.0f,         0.5f   },
              {  5, 0.9828326f,   0.0f,         0.25f  },
              {  6, 0.12017167f,  0.0f,         0.25f  },
          } },
        // 10
        { "Tonal Destruction", kOneBar, kHertzSynced, 0.75000054f, 4,
          {
              {  1, 0.51490647f,  0.010132145f, 0.25f  },
              {  2, 0.16899088f,  0.25876644f,  0.25f  },
              {  3, 0.2916603f,   0.3838618f,   0.75f  },
              {  4, 0.18003723f,  0.46763512f,  0.5f   },
              {  7, 0.10112599f,  0.5802179f,   0.5f   },
              {  8, 0.1277654f,   0.31693473f,  0.25f  },
              {  9, 0.33154312f,  0.8084048f,   0.25f  },
              { 10, 0.9197156f,   0.39045382f,  0.5f   },
              { 11, 0.06829209f,  0.75179297f,  0.75f  },
              { 12, 0.3960819f,   0.33097324f,  0.25f  },
              { 13, 0.04339202f,  0.4931791f,   0.25f  },
              { 14, 0.7531659f,   0.5330668f,   0.75f  },
              { 15, 0.84898233f,  0.42826626f,  0.75f  },
              { 16, 0.4550975f,   0.16022217f,  0.25f  },
              { 17, 0.14491472f,  0.451735f,    0.5f   },
              { 18, 0.20301487f,  0.07043672f,  0.25f  },
              { 19, 0.365323f,    0.5360576f,   0.25f  },
              { 20, 0.93469834f,  0.27466658f,  0.25f  },
          } },
        // 11
        { "Tonal Destruction 2", kOneBar, kHertzSynced, 0.75000054f, 4,
          {
              {  1, 0.29388788f,  0.4733726f,   0.25f  },
              {  2, 0.6607061f,   0.9077731f,   0.75f  },
              {  3, 0.5080712f,   0.8760949f,   0.25f  },
              {  4, 0.19367734f,  0.74901575f,  0.5f   },
              {  7, 0.8553904f,   0.525956f,    0.5f   },
              {  8, 0.6119435f,   0.49485764f,  0.25f  },
              {  9, 0.1601721f,   0.42475662f,  0.5f   },
              { 10, 0.1205334f,   0.25049594f,  0.75f  },
              { 11, 0.36385828f,  0.88747823f,  0.5f   },
              { 12, 0.24228738f,  0.34766686f,  0.25f  },
              { 13, 0.9055262f,   0.94662315f,  0.75f  },
              { 14, 0.27567056f,  0.64265877f,  0.25f  },
              { 15, 0.9849257f,   0.38001648f,  0.75f  },
              { 16, 0.41799152f,  0.7776116f,   0.25f  },
              { 17, 0.377712f,    0.7417524f,   0.25f  },
              { 18, 0.42937353f,  0.70857877f,  0.25f  },
              { 19, 0.44844526f,  0.3635975f,   0.5f   },
              { 20, 0.7645784f,   0.9697562f,   0.5f   },
          } },
        // 12
        { "Tonal Destruction 3", kOneBar, kHertzSynced, 0.75000054f, 4,
          {
              {  1, 0.39101645f,  0.4895474f,   0.25f  },
              {  2, 0.27725732f,  0.44718772f,  0.25f  },
              {  3, 0.32748467f,  0.04809717f,  0.25f  },
              {  4, 0.949498f,    0.11160619f,  0.25f  },
              {  7, 0.22309358f,  0.9369488f,   0.5f   },
              {  8, 0.54011166f,  0.8382824f,   0.5f   },
              {  9, 0.87379086f,  0.7170324f,   0.75f  },
              { 10, 0.6184126f,   0.27918333f,  0.5f   },
              { 11, 0.72869307f,  0.00430311f,  0.75f  },
              { 12, 0.046290927f, 0.58937347f,  0.25f  },
              { 13, 0.19514205f,  0.9808954f,   0.75f  },
              { 14, 0.592353f,    0.017792292f, 0.25f  },
              { 15, 0.66037047f,  0.38010803f,  0.75f  },
              { 16, 0.5668121f,   0.60353404f,  0.25f  },
              { 17, 0.2998993f,   0.5000458f,   0.25f  },
              { 18, 0.40602973f,  0.54554886f,  0.5f   },
              { 19, 0.9249336f,   0.7811518f,   0.25f  },
              { 20, 0.64135975f,  0.6526383f,   0.5f   },
          } },
        // 13
        { "Saw Destruction", kOneBar, kHertzSynced, 0.6249999f, 2,
          {
              {  1, 0.0f,         1.0f,         0.75f  },
              {  2, 0.99141634f,  0.0f,         0.75f  },
          } },
        // 14
        { "Shrill", kDottedEighth, kHertzSynced, 0.9000001f, 2,
          {
              {  1, 0.0f,         1.0f,         0.75f  },
              {  2, 0.1f,         1.0f,         0.75f  },
              {  3, 0.23255815f,  0.0f,         0.5f   },
              {  4, 0.9457364f,   0.0f,         0.5f   },
          } },
        // 15
        { "Init", kOneBar, kBeatSynced, 0.0f, 0,
          {} },
    };
}

void writePoints (PresetRecord& preset, int wave, const std::vector<Point>& points)
{
    for (const auto& point : points)
    {
        preset.values[pointIndex (wave, point.slot, 0)] = point.x;
        preset.values[pointIndex (wave, point.slot, 1)] = point.y;
        preset.values[pointIndex (wave, point.slot, 2)] = point.type;
    }
}
} // namespace

std::vector<uint8_t> FactoryBank::build()
{
    std::vector<uint8_t> bank (kBytes, 0);
    std::memcpy (bank.data(), &kVersion, sizeof kVersion);

    const auto table = programs();

    for (size_t p = 0; p < table.size() && p < (size_t) kNumPrograms; ++p)
    {
        const Program& program = table[p];

        // The version-2 preset is the first kPresetBytes of a current record. Used and
        // visible wave stay at step 0 (wave 1). Index 3, MIDI, zoom and mix are left at 0:
        // the conversion to the current layout sets them.
        PresetRecord preset {};
        preset.version = kVersion;
        PresetBank::setName (preset, program.name);
        preset.values[kLoopLength] = (float) program.loopLength;
        preset.values[kUsedWave] = 0.0f;
        preset.values[kVisibleWave] = 0.0f;
        preset.values[kSpeedType] = (float) program.speedType;
        preset.values[kSpeed] = program.speed;

        writePoints (preset, 1, program.wave1);

        if (program.firstFlatWave > 0)
            for (int wave = program.firstFlatWave; wave <= kNumWaves; ++wave)
                writePoints (preset, wave, flatWave());

        std::memcpy (bank.data() + 4 + p * kPresetBytes, &preset, kPresetBytes);
    }

    return bank;
}
