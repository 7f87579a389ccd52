/*
 * Replaces the global allocation functions so that each heap allocation made on a thread while an
 * AllocationCounter::Scope is alive adds one to a shared atomic total. The Scope sets a
 * thread_local flag that note() checks, so allocations on other threads are not counted. Where
 * malloc can be replaced, the C functions count and then forward to glibc's internal allocators,
 * and operator new reaches them through std::malloc. In sanitizer builds only operator new counts.
 * Every operator delete frees with std::free, which suits blocks from either path.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// JUCE allocates with malloc as well as with operator new, so both are counted. The C
// allocator is replaced through glibc's own entry points; sanitizer builds keep their
// interceptors (theirs must see every block) and count operator new only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define WOBBLOR_COUNT_MALLOC 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define WOBBLOR_COUNT_MALLOC 0
 #endif
#endif
#ifndef WOBBLOR_COUNT_MALLOC
 // This is reached only when no sanitizer was detected above.
 #define WOBBLOR_COUNT_MALLOC 1
#endif

namespace
{
    thread_local bool counting = false;
    // The total is summed over all threads and never reset here, so a measurement is the
    // difference between two count() calls.
    std::atomic<long> allocations { 0 };

    void note() noexcept
    {
        if (counting)
            allocations.fetch_add (1);
    }
}

#if WOBBLOR_COUNT_MALLOC
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    // Forwarding to the __libc_ entry points instead of malloc keeps these replacements from
    // calling themselves.
    void* malloc (std::size_t size)                    { note(); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size)     { note(); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size)          { note(); return __libc_realloc (p, size); }
    void* aligned_alloc (std::size_t a, std::size_t size) { note(); return __libc_memalign (a, size); }
    void* memalign (std::size_t a, std::size_t size)   { note(); return __libc_memalign (a, size); }

    int posix_memalign (void** out, std::size_t a, std::size_t size)
    {
        note();
        *out = __libc_memalign (a, size);
        return *out != nullptr ? 0 : 12;   // ENOMEM
    }
}
#endif

namespace
{
    void* allocate (std::size_t size)
    {
#if ! WOBBLOR_COUNT_MALLOC
        note();
#endif
        // Zero bytes become one, so each new returns a distinct non-null pointer. When malloc is
        // replaced, the count happens inside std::malloc, so this path notes nothing itself and no
        // new is counted twice.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
#if ! WOBBLOR_COUNT_MALLOC
        note();
#endif
        const auto a = static_cast<std::size_t> (alignment);
        // aligned_alloc needs a size that is a multiple of the alignment: 100 bytes at alignment
        // 64 round up to (100 + 63) / 64 * 64 = 128.
        if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;

        throw std::bad_alloc();
    }
}

long AllocationCounter::count() noexcept                 { return allocations.load(); }
// Scopes do not stack: ending any Scope clears the flag for its thread.
AllocationCounter::Scope::Scope() noexcept               { counting = true; }
AllocationCounter::Scope::~Scope()                       { counting = false; }

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
// The nothrow forms turn bad_alloc into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)               { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)             { return allocateAligned (size, a); }
// std::free accepts blocks from both malloc and aligned_alloc, so the size and alignment arguments
// are ignored.
void operator delete (void* p) noexcept                                 { std::free (p); }
void operator delete[] (void* p) noexcept                               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept               { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept             { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept  { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
