/*
 * Runs a worker thread that executes tasks queued by call() and fires timers registered through
 * the IRunLoop interface. All its state is guarded by one mutex and woken by one condition
 * variable. Queued tasks take priority over timers, and both run with the mutex released.
 * Vst3ProcessLock wraps a timed mutex and records which thread holds it, so a host can see a
 * second lock by the same thread.
 */
#include "Vst3HostThread.h"

#include <algorithm>
#include <future>

using namespace Steinberg;

Vst3HostThread::Vst3HostThread()
{
    // The promise makes the constructor wait until the thread has started, so threadId is set
    // before isCurrent() can be asked; capturing started by reference is fine because id.get()
    // blocks until set_value ran.
    std::promise<std::thread::id> started;
    auto id = started.get_future();
    thread = std::thread ([this, &started]
    {
        started.set_value (std::this_thread::get_id());
        run();
    });
    threadId = id.get();
}

Vst3HostThread::~Vst3HostThread()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Set under the mutex so run() cannot miss it between checking stopping and waiting; tasks
        // still queued at this point are dropped without running.
        stopping = true;
    }

    wake.notify_all();
    thread.join();
}

void Vst3HostThread::call (std::function<void()> task)
{
    std::promise<void> done;
    auto finished = done.get_future();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Capturing task and done by reference is valid because call() blocks until done is set;
        // it must not be called from the worker thread itself, which would wait for a task only it
        // can run.
        tasks.push_back ([&] { task(); done.set_value(); });
    }

    wake.notify_all();
    finished.get();
}

void Vst3HostThread::run()
{
    std::unique_lock<std::mutex> lock (mutex);

    while (! stopping)
    {
        if (! tasks.empty())
        {
            auto task = std::move (tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }

        // Called without the lock, so that a handler may register or unregister timers.
        if (auto* handler = takeDueTimer (Clock::now()))
        {
            lock.unlock();
            handler->onTimer();
            lock.lock();
            continue;
        }

        // Sleeps until the earliest timer is due, one second at most, and wakes early on any
        // notify.
        auto next = Clock::now() + std::chrono::seconds (1);
        for (const auto& t : timers)
            next = std::min (next, t.due);

        wake.wait_until (lock, next);
    }
}

Linux::ITimerHandler* Vst3HostThread::takeDueTimer (Clock::time_point now)
{
    for (auto& t : timers)
    {
        if (t.due <= now)
        {
            // The next due time counts from now, not from the old due time, so a late timer fires
            // once instead of catching up: interval 100 ms, due at 1.00 s, checked at 1.25 s, next
            // due 1.35 s.
            t.due = now + t.interval;
            return t.handler;
        }
    }

    return nullptr;
}

// Any non-null handler is accepted, but its descriptor is never watched.
tresult PLUGIN_API Vst3HostThread::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor)
{
    return handler != nullptr ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API Vst3HostThread::unregisterEventHandler (Linux::IEventHandler* handler)
{
    return handler != nullptr ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API Vst3HostThread::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto interval = std::chrono::milliseconds (milliseconds);
        // The first tick comes one interval after registration; registering the same handler twice
        // adds two entries.
        timers.push_back ({ handler, interval, Clock::now() + interval });
    }

    wake.notify_all();
    return kResultTrue;
}

tresult PLUGIN_API Vst3HostThread::unregisterTimer (Linux::ITimerHandler* handler)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Removes only the first entry for the handler; with no notify, the loop at worst wakes once
    // at the removed timer's old due time and finds nothing due.
    const auto found = std::find_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; });

    if (found == timers.end())
        return kInvalidArgument;

    timers.erase (found);
    return kResultTrue;
}

tresult PLUGIN_API Vst3HostThread::queryInterface (const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop_iid) || FUnknownPrivate::iidEqual (queried, FUnknown_iid))
    {
        *obj = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

int Vst3HostThread::registeredTimers()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) timers.size();
}

void Vst3ProcessLock::lock()
{
    mutex.lock();
    owner = std::this_thread::get_id();
}

bool Vst3ProcessLock::tryLockFor (std::chrono::milliseconds timeout)
{
    if (! mutex.try_lock_for (timeout))
        return false;

    owner = std::this_thread::get_id();
    return true;
}

void Vst3ProcessLock::unlock()
{
    // Cleared before unlocking, so heldByThisThread() never reports a thread that has already
    // released the mutex.
    owner = std::thread::id();
    mutex.unlock();
}
