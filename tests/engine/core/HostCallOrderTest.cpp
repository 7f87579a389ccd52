// The host's last call wins: a sequence of host calls, some made on an audio thread while
// another thread holds the bank, ends in the same state and answers the same reads at
// every step as the same calls made in order on one thread.
#include "support/HostCallThread.h"
#include "support/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;

std::unique_ptr<ProcessorProbe> makeProcessor (Wrapper wrapper)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto p = std::make_unique<ProcessorProbe>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

// Where a call is made, and what holds the bank meanwhile.
enum class Where { messageThread, audioThread, audioThreadWhileSaving, audioThreadWhileWriting };

struct Call
{
    enum Kind { restoreBank, restorePreset, program, parameter, rename } kind;
    int a = 0;
    float v = 0.0f;
};

class HostCallOrder : public ::testing::TestWithParam<Wrapper>
{
protected:
    void SetUp() override
    {
        reference = makeProcessor (GetParam());
        subject = makeProcessor (GetParam());

        // Chunks of other settings, saved by instances of the same format.
        for (int k = 0; k < 3; ++k)
        {
            auto source = makeProcessor (GetParam());
            source->setCurrentProgram (3 * k + 2);
            source->setParameter (ParameterTable::kMix, 0.1f + 0.3f * (float) k);
            source->changeProgramName (k, "Bank " + juce::String (k));
            source->getStateInformation (banks[(size_t) k]);
            source->getCurrentProgramStateInformation (presets[(size_t) k]);
        }

        // Both threads run blocks: a host may process audio on either.
        for (auto* t : { &audio, &secondAudio })
            t->call ([this] { subject->processSilence (64); });
    }

    void make (ProcessorProbe& p, const Call& c)
    {
        switch (c.kind)
        {
            case Call::restoreBank:   p.setStateInformation (banks[(size_t) c.a].getData(), (int) banks[(size_t) c.a].getSize()); break;
            case Call::restorePreset: p.setCurrentProgramStateInformation (presets[(size_t) c.a].getData(), (int) presets[(size_t) c.a].getSize()); break;
            case Call::program:       p.setCurrentProgram (c.a); break;
            case Call::parameter:     p.setParameter (c.a, c.v); break;
            case Call::rename:        p.changeProgramName (c.a, "Name " + juce::String (c.v, 3)); break;
        }
    }

    // What a host reads without the bank must be right as soon as the call returns.
    void expectSameValues (const char* when)
    {
        ASSERT_EQ (subject->getCurrentProgram(), reference->getCurrentProgram()) << when;

        for (int i = 0; i < kNumParameters; ++i)
            ASSERT_EQ (subject->getParameter (i), reference->getParameter (i)) << when << ", parameter " << i;
    }

    void expectSameBank (const char* when)
    {
        for (int k = 0; k < kNumPrograms; ++k)
            ASSERT_EQ (subject->getProgramName (k), reference->getProgramName (k)) << when << ", program " << k;

        juce::MemoryBlock a, b;
        subject->getStateInformation (a);
        reference->getStateInformation (b);
        ASSERT_TRUE (a == b) << when << ": the saved states differ";
        expectSameValues (when);
    }

    // Makes the call on the reference in order, and on the subject as `where` says;
    // returns how long the subject's call took, in milliseconds.
    double step (const Call& c, Where where, bool onSecondThread = false)
    {
        make (*reference, c);

        if (where == Where::messageThread)
        {
            make (*subject, c);
            return 0.0;
        }

        auto& thread = onSecondThread ? secondAudio : audio;
        double took = 0.0;
        const auto timed = [&]
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            make (*subject, c);
            took = juce::Time::getMillisecondCounterHiRes() - start;
        };

        if (where == Where::audioThreadWhileSaving)
        {
            // A save in progress holds the bank shared.
            subject->bankLockForTest().lock_shared();
            thread.call (timed);
            expectSameValues ("while the bank is read");
            subject->bankLockForTest().unlock_shared();
        }
        else if (where == Where::audioThreadWhileWriting)
        {
            // Another host call writing the bank: this one comes after it.
            subject->holdBankForTest();
            thread.call (timed);
            subject->releaseBankForTest();
        }
        else
        {
            thread.call (timed);
        }

        return took;
    }

    std::unique_ptr<ProcessorProbe> reference, subject;
    std::array<juce::MemoryBlock, 3> banks, presets;
    HostCallThread audio, secondAudio;
};

TEST_P (HostCallOrder, ARestoreKeptForTheBankIsOvertakenByNothing)
{
    // The review's cases: a restore then another restore, automation or a program change.
    const std::vector<std::vector<Call>> cases {
        { { Call::restoreBank, 0 }, { Call::restoreBank, 1 } },
        { { Call::restoreBank, 0 }, { Call::parameter, ParameterTable::kMix, 0.9f } },
        { { Call::restoreBank, 2 }, { Call::program, 9 } },
        { { Call::program, 4 }, { Call::restoreBank, 1 }, { Call::rename, 4, 0.5f } },
    };

    for (const auto& calls : cases)
    {
        SetUp();

        for (size_t k = 0; k < calls.size(); ++k)
        {
            const auto took = step (calls[k], k == 0 ? Where::audioThreadWhileSaving : Where::messageThread);
            EXPECT_LT (took, 100.0) << "the audio thread waited for the bank";
            expectSameValues ("after a call");
        }

        expectSameBank ("at the end");
    }
}

TEST_P (HostCallOrder, AnySequenceEndsAsTheSameCallsInOrder)
{
    std::mt19937 random (20261214u + (unsigned) GetParam());
    const Where places[] = { Where::messageThread, Where::audioThread, Where::audioThreadWhileSaving,
                             Where::audioThreadWhileWriting };
    double longest = 0.0;

    for (int n = 0; n < 160; ++n)
    {
        Call c { (Call::Kind) (random() % 5) };
        c.a = (int) (random() % 16);
        c.v = (float) (random() % 1001) / 1000.0f;

        if (c.kind == Call::restoreBank || c.kind == Call::restorePreset)
            c.a %= 3;

        if (c.kind == Call::parameter)
            c.a = random() % 2 == 0 ? ParameterTable::kMix : (int) (random() % kNumParameters);

        const auto where = places[random() % 4];
        const auto took = step (c, where, random() % 2 == 0);

        if (where != Where::audioThreadWhileWriting)
            longest = std::max (longest, took);

        expectSameValues ("after a call");

        if (n % 16 == 15)
            expectSameBank ("after a run of calls");
    }

    expectSameBank ("at the end");
    EXPECT_LT (longest, 100.0) << "an audio thread waited for the bank";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostCallOrder,
                          ::testing::Values (juce::AudioProcessor::wrapperType_VST, juce::AudioProcessor::wrapperType_VST3),
                          [] (const auto& info) { return info.param == juce::AudioProcessor::wrapperType_VST ? "VST2" : "VST3"; });
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
