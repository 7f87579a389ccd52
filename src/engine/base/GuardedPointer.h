#pragma once

#include <atomic>
#include <thread>

namespace wobblor
{

// A pointer that one thread may clear and then destroy the pointee while other threads
// use it. Users never wait: they see either the object or null. Only the clearing side
// waits, until every use that began before the clear has ended.
template <typename T>
class GuardedPointer
{
public:
    class Use
    {
    public:
        explicit Use (GuardedPointer& g) noexcept : owner (g)
        {
            owner.inFlight.fetch_add (1);
            object = owner.pointer.load();
        }

        ~Use() { owner.inFlight.fetch_sub (1); }

        Use (const Use&) = delete;
        Use& operator= (const Use&) = delete;

        T* get() const noexcept          { return object; }
        T* operator->() const noexcept   { return object; }
        explicit operator bool() const noexcept { return object != nullptr; }

    private:
        GuardedPointer& owner;
        T* object;
    };

    void set (T* newObject) noexcept
    {
        pointer.store (newObject);

        while (inFlight.load() != 0)
            std::this_thread::yield();
    }

    T* peek() const noexcept { return pointer.load(); }

private:
    std::atomic<T*> pointer { nullptr };
    std::atomic<int> inFlight { 0 };
};

}   // namespace wobblor
