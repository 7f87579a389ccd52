#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A host's UI thread, as a Linux VST3 host has one: it runs queued tasks and the timers
// plug-ins register with its run loop (IRunLoop). File descriptors are accepted and never
// watched: no editor is opened here.
class Vst3HostThread final : public Steinberg::Linux::IRunLoop
{
public:
    Vst3HostThread();
    ~Vst3HostThread();

    // Runs `task` on this thread and waits for it.
    void call (std::function<void()> task);
    bool isCurrent() const noexcept { return std::this_thread::get_id() == threadId; }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    // Owned by the test: no counting.
    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override;

    int registeredTimers();

private:
    using Clock = std::chrono::steady_clock;

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    void run();
    // The next timer due now, or null; moves its next due time on.
    Steinberg::Linux::ITimerHandler* takeDueTimer (Clock::time_point now);

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    std::vector<Timer> timers;
    bool stopping = false;
    std::thread::id threadId;
    std::thread thread;
};

// A host's non-recursive lock around its calls into a plug-in (Ardour's process lock):
// it knows its owner, so that a second lock by the same thread is seen instead of hanging.
class Vst3ProcessLock
{
public:
    void lock();
    bool tryLockFor (std::chrono::milliseconds timeout);
    void unlock();
    bool heldByThisThread() const noexcept { return owner.load() == std::this_thread::get_id(); }

private:
    std::timed_mutex mutex;
    std::atomic<std::thread::id> owner {};
};
