/*
 * Runs each function handed to call() on one dedicated thread and blocks the caller until that
 * function has returned. Both sides share a mutex and one condition variable, and a non-null task
 * marks a call still pending.
 */
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A host thread the test hands calls to, one at a time: call() returns once it has run.
class HostCallThread
{
public:
    HostCallThread() : thread ([this] { loop(); }) {}

    ~HostCallThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    void call (std::function<void()> f)
    {
        std::unique_lock<std::mutex> lock (mutex);
        task = std::move (f);
        wake.notify_all();
        // loop() clears task only after the function has returned, so this wait ends when the call
        // is complete.
        wake.wait (lock, [this] { return task == nullptr; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return quit || task != nullptr; });

            if (task == nullptr)
                return;

            lock.unlock();
            task();
            lock.lock();
            task = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> task;
    bool quit = false;
    // thread is declared last so that the mutex, the condition variable and the flags exist before
    // loop() starts.
    std::thread thread;
};
