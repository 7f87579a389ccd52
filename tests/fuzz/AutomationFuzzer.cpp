// Parameter automation as a misbehaving host sends it: arbitrary indices, NaN, infinities
// and values out of range, from the host's calls, interleaved with blocks, program
// changes and name and text queries. Nothing non-finite or out of range may be stored,
// applied or played.
#include "FuzzFixture.h"

#include <cstring>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
void checkStored (FuzzFixture& f)
{
    juce::MemoryBlock chunk;
    f.processor->getStateInformation (chunk);
    FUZZ_CHECK (chunk.getSize() == sizeof (BankRecord), "bank chunk of %zu bytes", chunk.getSize());

    BankRecord bank;
    std::memcpy (&bank, chunk.getData(), sizeof bank);
    const auto& live = bank.presets[f.processor->getCurrentProgram()];

    for (int i = 0; i < kNumPresetValues; ++i)
        FUZZ_CHECK (std::isfinite (live.values[i]) && live.values[i] >= 0.0f && live.values[i] <= 1.0f,
                    "stored value %d is %g", i, (double) live.values[i]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = FuzzFixture::get();
    auto& p = *f.processor;
    FuzzInput in (data, size);

    f.resetTransport();

    while (! in.atEnd())
    {
        const uint8_t op = in.byte();

        if (op < 144)
        {
            // Most of the time a host value, read straight back.
            const int index = in.parameterIndex (kNumParameters);
            const float value = in.hostValue();
            p.setParameter (index, value);

            const float back = p.getParameter (index);
            FUZZ_CHECK (std::isfinite (back) && back >= 0.0f && back <= 1.0f,
                        "setParameter (%d, %g) reads back %g", index, (double) value, (double) back);

            if (juce::isPositiveAndBelow (index, kNumParameters) && std::isfinite (value)
                && value >= 0.0f && value <= 1.0f)
                FUZZ_CHECK (back == value, "setParameter (%d, %g) reads back %g", index, (double) value, (double) back);

            continue;
        }

        switch (op % 8)
        {
            case 0:
            case 1:
            case 2:
            {
                juce::MidiBuffer midi;
                const int n = in.u16() % 1100;

                if ((in.byte() & 3) == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), n / 2);

                f.render (n, midi);
                break;
            }

            case 3:
                // The ring fills up and changes get applied at once; holds run out.
                if (in.byte() & 1)
                    p.expireAllHolds();
                else
                    p.fillRing();
                break;

            case 4:
                p.setCurrentProgram (in.i32());
                p.expireAllHolds();
                break;

            case 5:
            {
                const int index = in.i32();
                p.getParameterText (index);
                p.getParameterName (index);
                p.getProgramName (index);
                break;
            }

            case 6:
            {
                // A host's program name: any bytes, whatever their encoding.
                const int program = in.byte() % 18 - 1;
                char bytes[48] = {};   // zeros after the name stop any decoder that reads on
                const size_t length = juce::jmin ((size_t) in.byte() % 40, in.remaining());
                std::memcpy (bytes, in.current(), length);
                in.skip (length);
                p.changeProgramName (program, juce::String::fromUTF8 (bytes, (int) length));
                FUZZ_CHECK (p.getProgramName (program).getNumBytesAsUTF8() <= 23, "program name too long");
                break;
            }

            default:
                checkStored (f);
                break;
        }
    }

    f.checkParameters();
    checkStored (f);
    return 0;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
