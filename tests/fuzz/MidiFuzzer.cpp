// Arbitrary MIDI in the host's stream: any bytes as events at any positions, blocks of
// any size (0 and beyond 512, beyond even the announced maximum), mixed with parameter
// changes, program changes and odd transports. For a finite input the output must stay
// finite, and every parameter must stay finite and in range.
#include "FuzzFixture.h"

#include <limits>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
int blockSize (FuzzInput& in)
{
    switch (in.byte() % 8)
    {
        case 0:  return 0;
        case 1:  return 1;
        case 2:  return 512;
        case 3:  return 513;
        case 4:  return in.u16() % (FuzzFixture::kMaxBlock + 1);
        case 5:  return FuzzFixture::kMaxBlock + 1 + in.byte() * 7;   // more than announced
        default: return in.u16() % 1100;
    }
}

// Two of four cases land inside the block. Cases 0 and 1 give positions a host should never send:
// negative, huge, or 0..255 samples past the end.
int position (FuzzInput& in, int numSamples)
{
    switch (in.byte() % 4)
    {
        case 0:  return in.i32();                                        // anything a host might send
        case 1:  return numSamples + in.byte();                          // past the end
        // A zero-sample block would make the modulo divide by zero, so it gets position 0 instead.
        default: return numSamples > 0 ? (int) (in.u16() % numSamples) : 0;
    }
}

// Adds 0..47 events and stops early once the input runs out. Past the end every read is zero, so a
// cut-off event is still added, with zero bytes.
void addEvents (FuzzInput& in, juce::MidiBuffer& midi, int numSamples)
{
    const int count = in.byte() % 48;

    for (int e = 0; e < count && ! in.atEnd(); ++e)
    {
        const int pos = position (in, numSamples);
        // Every case fits this buffer: sysex length is 1..64, raw length is 1..4, and channel
        // messages are 3 bytes.
        uint8_t bytes[64];
        int length;

        switch (in.byte() % 6)
        {
            // No 0xf7 is appended, so the message ends unterminated unless the input happens to
            // supply one.
            case 0:   // a sysex, possibly unterminated
                length = 1 + in.byte() % (int) sizeof (bytes);
                bytes[0] = 0xf0;
                for (int i = 1; i < length; ++i)
                    bytes[i] = in.byte();
                break;

            case 1:   // any status and data bytes
                length = 1 + in.byte() % 4;
                for (int i = 0; i < length; ++i)
                    bytes[i] = in.byte();
                break;

            default:  // a note on or off, all-notes-off or another channel message
            {
                static const uint8_t statuses[] = { 0x90, 0x80, 0xb0, 0xe0, 0xd0, 0xc0, 0xa0 };
                // The status comes from the table with any of 16 channels ORed in. The data bytes
                // are masked below 0x80, so only the status can make the message odd.
                bytes[0] = (uint8_t) (statuses[in.byte() % sizeof (statuses)] | (in.byte() & 0x0f));
                bytes[1] = (uint8_t) (in.byte() & 0x7f);
                bytes[2] = (uint8_t) (in.byte() & 0x7f);
                length = 3;
                break;
            }
        }

        // Positions outside 0..numSamples go to addEvent unchanged.
        midi.addEvent (bytes, length, pos);
    }
}

double transportValue (FuzzInput& in)
{
    static const double values[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(), 0.0, -120.0, 1e-9, 1e12, 1.0, 60.0,
                                     120.0, 333.3, 999.0, -1.0, 1e300 };
    const uint8_t k = in.byte();
    // Bytes below 200 pick from the 14 fixed values by k % 14. Bytes from 200 up give any float
    // bit pattern, NaN and infinities included.
    return k < 200 ? values[k % (sizeof (values) / sizeof (values[0]))] : (double) in.rawFloat();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = FuzzFixture::get();
    auto& p = *f.processor;
    FuzzInput in (data, size);

    // The fixture outlives every input, so resetting the transport first makes each input replay
    // the same way.
    f.resetTransport();

    while (! in.atEnd())
    {
        switch (in.byte() % 8)
        {
            case 0:
            case 1:
            case 2:
            // Half of all operation bytes render a block.
            case 3:
            {
                const int n = blockSize (in);
                juce::MidiBuffer midi;
                addEvents (in, midi, n);
                // No signal is passed, so the input is the fixture's finite sine wave and any
                // non-finite output comes from the processor.
                f.render (n, midi);
                // At 120 bpm and 44100 Hz a beat lasts 22050 samples, so a 512-sample block adds
                // about 0.0232 beats. Later tempo or rate changes do not alter this step.
                f.playHead.ppq += n / 22050.0;
                break;
            }

            case 4:
                // The index may be out of range. The value is always byte / 255, a finite step in
                // 0..1.
                p.setParameter (in.parameterIndex (kNumParameters), (float) in.byte() / 255.0f);
                break;

            case 5:
                p.setParameter (in.parameterIndex (kNumParameters), in.hostValue());
                break;

            case 6:
                // Gives a program from 0 to 16, then expires holds as the fixture does after
                // preparing.
                p.setCurrentProgram (in.byte() % 17);
                p.expireAllHolds();
                break;

            default:
            {
                static const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0, 8000.0, 88200.0, 384000.0 };
                const uint8_t rate = in.byte();

                // Only bytes 224..255 (32 of 256) re-prepare, and rate % 8 reaches all eight
                // rates. The maximum block stays 4096, so case 5 of blockSize still exceeds it.
                if (rate >= 224)
                {
                    p.releaseResources();
                    p.prepareToPlay (rates[rate % 8], FuzzFixture::kMaxBlock);
                }

                // The play head stops answering only when the low three bits are all zero, one
                // byte in eight.
                f.playHead.answers = (in.byte() & 7) != 0;
                f.playHead.playing = (in.byte() & 1) != 0;
                f.playHead.bpm = transportValue (in);
                f.playHead.ppq = transportValue (in);
                f.playHead.seconds = transportValue (in);
                break;
            }
        }
    }

    // Parameters are checked once, after the whole input has run.
    f.checkParameters();
    return 0;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
