#pragma once

#include "Vst3HostThread.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

// A VST3 host that behaves like Ardour 7.3 where it matters for restarts, loading the
// built Wobblor2.vst3 library directly through the SDK's interfaces: its UI thread holds a
// non-recursive process lock around program and state calls, its restartComponent takes
// that lock again and then reads every value back (Ardour's shadow values), and it offers
// its run loop through the component handler only when told to (Ardour does once an
// editor was opened).

// One restartComponent the plug-in made, and what Ardour would have made of it.
struct RestartNotice
{
    Steinberg::int32 flags = 0;
    bool onUiThread = false;
    bool insideHostCall = false;   // on the UI thread, while one of its calls to us ran
    bool selfDeadlock = false;     // the calling thread already held the process lock
    bool lockTimedOut = false;     // another thread held it for more than two seconds
    std::chrono::steady_clock::time_point when;
};

// The component state a host saves and loads.
class Vst3ByteStream final : public Steinberg::IBStream
{
public:
    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override;

    size_t size() const noexcept { return bytes.size(); }

private:
    std::vector<char> bytes;
    size_t position = 0;
};

class Vst3TestInstance final : public Steinberg::Vst::IComponentHandler
{
public:
    // Creates, initialises and connects an instance on the host's UI thread, as Ardour's
    // VST3PI constructor does. `offerRunLoop`: the handler answers for IRunLoop. The host
    // shows parameters 0 to `parameterCount` - 1.
    Vst3TestInstance (Vst3HostThread& uiThread, bool offerRunLoop, int parameterCount);
    ~Vst3TestInstance();

    bool isValid() const noexcept { return controller != nullptr; }

    // Calls made on the UI thread (each marked as a host call while it runs).
    Steinberg::Vst::ParamID programParameter() const noexcept { return programId; }
    void setParamNormalized (Steinberg::Vst::ParamID id, double value);
    void loadState (Vst3ByteStream& state);   // component setState, then controller setComponentState
    void saveState (Vst3ByteStream& state);
    std::vector<double> controllerValues();   // getParamNormalized of every parameter shown
    // Ardour's get_parameter, as its controls and GUI read a value to show it: the plain
    // value of what it holds for parameter `index`, outside any lock.
    double showValue (int index);

    Vst3ProcessLock& processLock() noexcept   { return lock; }
    std::vector<RestartNotice> notices();
    void forgetNotices();
    std::vector<double> shadowValues();
    int edits() const noexcept                { return editCount.load(); }

    // IComponentHandler, called by the plug-in.
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override;

private:
    void create();
    void destroy();
    std::vector<double> readValues();

    Vst3HostThread& ui;
    const bool offerRunLoop;
    const int parameters;
    Vst3ProcessLock lock;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::Vst::ParamID programId = Steinberg::Vst::kNoParamId;

    std::mutex recordLock;
    std::vector<RestartNotice> restarts;
    std::vector<double> shadow;
    std::atomic<int> editCount { 0 };
};
