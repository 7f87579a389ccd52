// Ardour 7.3 loads a VST3 preset on its GUI thread while holding its (non-recursive)
// process lock, and its restartComponent takes that lock again: a plug-in that restarts
// the host from inside the call hangs Ardour for good, and one that restarts it from a
// thread of its own races the host. The built VST3 library, loaded by an Ardour-like host
// (Vst3TestHost), must instead have every value right when the call returns and tell the
// host later, on the host's UI thread, through the run loop the host lends it; a host
// that lends none is not told at all.
#include "FormatTestSupport.h"
#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>

namespace
{
using namespace std::chrono_literals;

enum class Load { preset, state };

struct RestartCase
{
    Load load;
    bool runLoop;
};

void PrintTo (const RestartCase& c, std::ostream* os)
{
    *os << (c.load == Load::preset ? "preset" : "state") << (c.runLoop ? " with a run loop" : " without a run loop");
}

class Vst3Restart : public ::testing::TestWithParam<RestartCase> {};

// The first parameter whose value differs from the program's, or -1.
int firstDifference (const std::vector<double>& shown, const std::vector<float>& expected)
{
    if (shown.size() != expected.size())
        return 0;

    for (size_t i = 0; i < shown.size(); ++i)
        if (std::abs (shown[i] - (double) expected[i]) > 1e-6)
            return (int) i;

    return -1;
}

double programValue (int program)
{
    return (double) program / (double) (kPrograms - 1);   // as Ardour's set_program
}

// "preset": a factory program chosen through the program parameter (Ardour's load_preset
// of a VST3-P preset). "state": the component and controller state another instance
// saved on program 3 (a VST3-S preset). Either under the host's lock, held half a second
// while it reads the values back, then one second of the UI thread's loop.
TEST_P (Vst3Restart, TheHostIsToldAfterItsCallReturnedOnItsUiThread)
{
    const auto c = GetParam();
    const int program = c.load == Load::preset ? 6 : 3;
    PluginFormatHost reference;
    const auto expected = valuesOfProgram (reference, kProgramNames[program]);
    ASSERT_EQ ((int) expected.size(), kParameters);

    Vst3HostThread ui;
    Vst3TestInstance plugin (ui, c.runLoop, kParameters);
    ASSERT_TRUE (plugin.isValid()) << "the VST3 library did not load";
    ASSERT_NE (plugin.programParameter(), Steinberg::Vst::kNoParamId);
    ASSERT_GE (firstDifference (plugin.shadowValues(), expected), 0) << "the instance starts with the program's values";

    Vst3ByteStream saved;
    if (c.load == Load::state)
    {
        Vst3TestInstance other (ui, c.runLoop, kParameters);
        ASSERT_TRUE (other.isValid());
        ui.call ([&]
        {
            other.setParamNormalized (other.programParameter(), programValue (program));
            other.saveState (saved);
        });
        ASSERT_GT (saved.size(), 0u);
    }

    // What the host's own state sync at setup caused is over.
    std::this_thread::sleep_for (300ms);
    plugin.forgetNotices();

    std::vector<double> readInTheCall;
    std::chrono::steady_clock::time_point returned;

    ui.call ([&]
    {
        plugin.processLock().lock();

        if (c.load == Load::preset)
            plugin.setParamNormalized (plugin.programParameter(), programValue (program));
        else
            plugin.loadState (saved);

        returned = std::chrono::steady_clock::now();
        readInTheCall = plugin.controllerValues();
        std::this_thread::sleep_for (500ms);
        plugin.processLock().unlock();
    });

    std::this_thread::sleep_for (1s);

    const auto notices = plugin.notices();
    int selfDeadlocks = 0, insideCalls = 0, foreignThreads = 0, timeouts = 0;
    const RestartNotice* valuesChanged = nullptr;

    for (const auto& n : notices)
    {
        selfDeadlocks += n.selfDeadlock ? 1 : 0;
        insideCalls += n.insideHostCall ? 1 : 0;
        foreignThreads += n.onUiThread ? 0 : 1;
        timeouts += n.lockTimedOut ? 1 : 0;

        if (valuesChanged == nullptr && n.onUiThread && ! n.insideHostCall && n.when >= returned
            && (n.flags & Steinberg::Vst::kParamValuesChanged) != 0)
            valuesChanged = &n;
    }

    EXPECT_EQ (selfDeadlocks, 0) << "restartComponent while the host's thread held its process lock: Ardour hangs";
    EXPECT_EQ (insideCalls, 0) << "restartComponent from inside a call of the host";
    EXPECT_EQ (foreignThreads, 0) << "restartComponent from a thread of the plug-in's own";
    EXPECT_EQ (timeouts, 0);
    EXPECT_EQ (plugin.edits(), 0) << "a program load is no automation";

    const int stale = firstDifference (readInTheCall, expected);
    EXPECT_EQ (stale, -1) << "read back before the call returned: a stale value of parameter " << stale;

    if (c.runLoop)
    {
        ASSERT_NE (valuesChanged, nullptr) << "no restart with changed values from the host's run loop";
        EXPECT_LE (valuesChanged->when - returned, 1s);
        const int shadowStale = firstDifference (plugin.shadowValues(), expected);
        EXPECT_EQ (shadowStale, -1) << "the host shows a stale value of parameter " << shadowStale;
    }
    else
    {
        EXPECT_TRUE (notices.empty()) << "a host without a run loop was called " << notices.size() << " times";

        // Without a run loop (Ardour 7.3 while no editor is open) the host hears of it when
        // it next reads a value to show it, on its UI thread and outside its lock.
        ui.call ([&] { plugin.showValue (0); });
        const auto later = plugin.notices();
        ASSERT_EQ (later.size(), 1u) << "no restart at the host's next reading of a value";
        EXPECT_TRUE (later[0].onUiThread);
        EXPECT_FALSE (later[0].selfDeadlock);
        EXPECT_NE (later[0].flags & Steinberg::Vst::kParamValuesChanged, 0);
        const int shadowStale = firstDifference (plugin.shadowValues(), expected);
        EXPECT_EQ (shadowStale, -1) << "the host shows a stale value of parameter " << shadowStale;
    }
}

INSTANTIATE_TEST_SUITE_P (ArdourLikeHost, Vst3Restart,
                          ::testing::Values (RestartCase { Load::preset, true }, RestartCase { Load::preset, false },
                                             RestartCase { Load::state, true }, RestartCase { Load::state, false }),
                          [] (const auto& tested)
                          {
                              return std::string (tested.param.load == Load::preset ? "Preset" : "State")
                                   + (tested.param.runLoop ? "_WithRunLoop" : "_WithoutRunLoop");
                          });
} // namespace
