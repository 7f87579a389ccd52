#include "PresetBank.h"
#include "EngineModel.h"

#include <cstring>
#include <memory>

// Chunks are little-endian and are read with memcpy straight into native values.
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "chunk reading assumes a little-endian machine");
#endif

namespace wobblor
{

namespace
{
constexpr size_t kVersionBytes = 4;
constexpr size_t kNameOffset = 4;
constexpr size_t kValuesOffset = kNameOffset + kPresetNameBytes;   // 28
constexpr int kOldNumValues = 624;                                  // slots 21-40 came with version 4
constexpr size_t kOldPresetBytes = kValuesOffset + 4 * kOldNumValues;   // 2,524
constexpr size_t kNewPresetBytes = sizeof (PresetRecord);               // 4,924

static_assert (kOldPresetBytes == 2524, "old preset layout");
static_assert (kNewPresetBytes == kValuesOffset + 4 * kNumPresetValues, "preset layout");

bool isKnownVersion (int32_t version) { return version >= 0 && version <= kCurrentBankVersion; }

size_t presetBytes (int32_t version) { return version >= 4 ? kNewPresetBytes : kOldPresetBytes; }

int presetsInBank (int32_t version) { return version <= 1 ? 8 : kNumPrograms; }

size_t bankBytes (int32_t version) { return kVersionBytes + presetBytes (version) * (size_t) presetsInBank (version); }

int32_t readInt (const uint8_t* p)
{
    int32_t v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

void writeInt (uint8_t* p, int32_t v) { std::memcpy (p, &v, sizeof v); }

float getValue (const uint8_t* preset, int k)
{
    float v;
    std::memcpy (&v, preset + kValuesOffset + 4 * (size_t) k, sizeof v);
    return v;
}

void setValue (uint8_t* preset, int k, float v) { std::memcpy (preset + kValuesOffset + 4 * (size_t) k, &v, sizeof v); }

// Turns a complete record of version `from` into a zeroed record of version from + 1.
// The name is copied only up to and including its zero byte, so bytes after it are
// not carried into the new layout.
void stepPreset (const uint8_t* src, int32_t from, uint8_t* dst)
{
    const int32_t to = from + 1;
    writeInt (dst, to);

    const uint8_t* name = src + kNameOffset;
    const void* end = std::memchr (name, 0, kPresetNameBytes);
    const size_t nameLen = end != nullptr ? (size_t) (static_cast<const uint8_t*> (end) - name) + 1
                                          : (size_t) kPresetNameBytes;
    std::memcpy (dst + kNameOffset, name, nameLen);

    // 0-3 -> next: 624 values; from 4 on: all 1224. Version 4 added slots 21-40, which
    // stay zero from the cleared record.
    const int copied = from >= 4 ? kNumPresetValues : kOldNumValues;
    std::memcpy (dst + kValuesOffset, src + kValuesOffset, 4 * (size_t) copied);

    switch (to)
    {
        case 2:
            // Speed type and speed did not exist before.
            setValue (dst, 4, 0.0f);
            setValue (dst, 5, 0.0f);
            break;

        case 3:
            // Step numbers became normalised values.
            setValue (dst, 0, getValue (dst, 0) / 18.0f);
            setValue (dst, 1, getValue (dst, 1) / 10.0f);
            setValue (dst, 2, getValue (dst, 2) / 10.0f);
            setValue (dst, 3, getValue (dst, 3) / 3.0f);
            setValue (dst, 4, getValue (dst, 4) * 0.5f);
            break;

        case 5:
        {
            // The two old speed types map onto "Hertz Synced" (3 of 7) and "Beat Synced" (0);
            // the MIDI, zoom and mix parameters start from their defaults. The range test
            // equals "integer part is 1" but is also safe for NaN and huge values.
            const float scaled = (getValue (src, 4) + 0.00001f) * 2.0f;
            const bool hertz = scaled >= 1.0f && scaled < 2.0f;
            setValue (dst, 3, 1.0f);
            setValue (dst, 4, hertz ? 3.0f / 7.0f : 0.0f);
            setValue (dst, 8, 0.0f);
            setValue (dst, 9, 1.0f / 17.0f);
            setValue (dst, 10, 0.0f);
            setValue (dst, 11, 0.0f);
            setValue (dst, 14, 5.0f / 13.0f);
            setValue (dst, 16, 1.0f);
            // "Phase" and "Smooth" came later, in slots that older layouts left unused;
            // an old bank must sound as it did, so both start off whatever the slots held.
            setValue (dst, 6, 0.0f);
            setValue (dst, 17, 0.0f);
            break;
        }

        case 6:
            // The audio trigger's slots were reserved before, yet a host could write any
            // value into them: an older program always plays from notes (7, 12: step 0),
            // its detector waiting at -24 dB (13) with a 50 ms hold (15) for a user who
            // turns it on.
            setValue (dst, 7, 0.0f);
            setValue (dst, 12, 0.0f);
            setValue (dst, 13, kThresholdDefault);
            setValue (dst, 15, kHoldDefault);
            break;

        case 7:
            // "Low Keep" (18) was a reserved slot too: an older program plays off, unsplit.
            setValue (dst, 18, 0.0f);
            break;

        default:
            break;   // 0 -> 1 and 3 -> 4 only change the layout
    }
}

// Converts the record at `src` (`size` readable bytes) to version `target` and writes it
// to `dst`, which holds presetBytes (target) bytes. `dst` is written only on success.
// A record newer than the target can never reach it and fails like an unknown version.
// Each step goes through one of two preset-sized buffers on the stack: nothing allocates.
bool convertPresetBytes (const uint8_t* src, size_t size, int32_t target, uint8_t* dst)
{
    if (size < kVersionBytes)
        return false;

    int32_t version = readInt (src);

    if (! isKnownVersion (version) || version > target || size < presetBytes (version))
        return false;

    uint8_t steps[2][kNewPresetBytes];
    int next = 0;

    while (version < target)
    {
        std::memset (steps[next], 0, presetBytes (version + 1));
        stepPreset (src, version, steps[next]);
        src = steps[next];
        next = 1 - next;
        ++version;
    }

    std::memcpy (dst, src, presetBytes (version));
    return true;
}

// Builds the bank of version `from` + 1 from a complete bank of version `from` into `next`.
// Presets that do not convert stay all zero.
void stepBank (const uint8_t* src, int32_t from, uint8_t* next)
{
    const int32_t to = from + 1;
    std::memset (next, 0, bankBytes (to));
    writeInt (next, to);

    const size_t srcPresetBytes = presetBytes (from);
    const size_t dstPresetBytes = presetBytes (to);
    const int srcCount = presetsInBank (from);

    for (int p = 0; p < presetsInBank (to); ++p)
    {
        // Version 2 doubled the bank: presets 8-15 start as copies of 0-7.
        const uint8_t* preset = src + kVersionBytes + srcPresetBytes * (size_t) (p % srcCount);
        convertPresetBytes (preset, srcPresetBytes, to, next + kVersionBytes + dstPresetBytes * (size_t) p);
    }
}
} // namespace

bool PresetBank::convertBank (const void* data, size_t size, BankRecord& out)
{
    auto scratch = std::make_unique<ConversionSpace>();
    return convertBank (data, size, out, *scratch);
}

bool PresetBank::convertBank (const void* data, size_t size, BankRecord& out, ConversionSpace& space)
{
    if (data == nullptr || size < kVersionBytes)
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);
    int32_t version = readInt (bytes);

    if (! isKnownVersion (version) || size < bankBytes (version))
        return false;

    if (version == kCurrentBankVersion)
    {
        std::memcpy (&out, bytes, sizeof (BankRecord));
        return true;
    }

    // From here the conversion cannot fail. Each step writes the next layout into the
    // other of two buffers, `out` and the space, in turns that end in `out`.
    uint8_t* const buffers[2] = { space.bank, reinterpret_cast<uint8_t*> (&out) };
    int next = (kCurrentBankVersion - version) % 2 == 1 ? 1 : 0;
    const uint8_t* bank = bytes;

    for (; version < kCurrentBankVersion; ++version)
    {
        stepBank (bank, version, buffers[next]);
        bank = buffers[next];
        next = 1 - next;
    }

    return true;
}

size_t PresetBank::bankLayoutSize (const void* data, size_t size)
{
    if (data == nullptr || size < kVersionBytes)
        return 0;

    const int32_t version = readInt (static_cast<const uint8_t*> (data));
    return isKnownVersion (version) ? bankBytes (version) : 0;
}

bool PresetBank::convertPreset (const void* data, size_t size, PresetRecord& out)
{
    if (data == nullptr)
        return false;

    PresetRecord converted;
    if (! convertPresetBytes (static_cast<const uint8_t*> (data), size, kCurrentBankVersion,
                              reinterpret_cast<uint8_t*> (&converted)))
        return false;

    std::memcpy (&out, &converted, sizeof (PresetRecord));
    return true;
}

namespace
{
// Length of the well-formed UTF-8 character at s (which has at least one byte before its
// terminating zero), or 0 if the bytes there are not one.
size_t utf8CharLength (const unsigned char* s)
{
    const unsigned char lead = s[0];

    if (lead < 0x80)
        return 1;

    size_t length;
    unsigned char low = 0x80, high = 0xBF;   // allowed range of the second byte

    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0) low = 0xA0;          // no overlong forms
        if (lead == 0xED) high = 0x9F;         // no surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0) low = 0x90;          // no overlong forms
        if (lead == 0xF4) high = 0x8F;         // nothing above U+10FFFF
    }
    else
        return 0;

    if (s[1] < low || s[1] > high)   // also stops at the terminating zero
        return 0;

    for (size_t i = 2; i < length; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return 0;

    return length;
}
} // namespace

void PresetBank::setName (PresetRecord& preset, const char* utf8)
{
    std::memset (preset.name, 0, sizeof (preset.name));

    if (utf8 == nullptr)
        return;

    // Whole characters only, so a cut never leaves half a character behind; the text
    // also ends at the first malformed byte, keeping the stored name valid UTF-8.
    const auto* s = reinterpret_cast<const unsigned char*> (utf8);
    size_t length = 0;

    while (s[length] != 0)
    {
        const size_t charLength = utf8CharLength (s + length);

        if (charLength == 0 || length + charLength > kPresetNameBytes - 1)
            break;

        length += charLength;
    }

    std::memcpy (preset.name, utf8, length);
}

std::string PresetBank::getName (const PresetRecord& preset)
{
    const void* end = std::memchr (preset.name, 0, sizeof (preset.name));
    const size_t length = end != nullptr ? (size_t) (static_cast<const char*> (end) - preset.name)
                                         : sizeof (preset.name);
    return std::string (preset.name, length);
}

}   // namespace wobblor
