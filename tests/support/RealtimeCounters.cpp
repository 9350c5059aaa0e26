#include "support/RealtimeCounters.h"

#include <cerrno>
#include <cstdlib>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

// AddressSanitizer replaces the malloc family with its own allocator: memory
// it hands out must not reach the C library's free, so the sanitizer build
// counts locks only (the plain build counts allocations too).
#if ! defined(__SANITIZE_ADDRESS__)
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}
#endif

namespace
{
thread_local bool counting = false;
// Set TORVO_TRAP_REALTIME=1 to stop in a debugger at the first counted call.
bool trap = false;
thread_local long allocations = 0, blockingLocks = 0, uncontendedLocks = 0;

template <typename Fn>
Fn next (const char* name)
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

using MutexFn = int (*) (pthread_mutex_t*);
using CondWaitFn = int (*) (pthread_cond_t*, pthread_mutex_t*);
using CondTimedWaitFn = int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
using RwFn = int (*) (pthread_rwlock_t*);
using SemFn = int (*) (sem_t*);

// Resolved before main, so no lookup happens while counting.
struct Originals
{
    MutexFn mutexLock = next<MutexFn> ("pthread_mutex_lock");
    CondWaitFn condWait = next<CondWaitFn> ("pthread_cond_wait");
    CondTimedWaitFn condTimedWait = next<CondTimedWaitFn> ("pthread_cond_timedwait");
    RwFn readLock = next<RwFn> ("pthread_rwlock_rdlock");
    RwFn writeLock = next<RwFn> ("pthread_rwlock_wrlock");
    SemFn semWait = next<SemFn> ("sem_wait");
};
const Originals& originals()
{
    static const Originals o;
    return o;
}
const Originals& resolvedAtStart = originals();

inline void countAllocation()
{
    if (counting)
    {
        ++allocations;
        if (trap)
            __builtin_trap();
    }
}
inline void countLock()
{
    if (counting)
    {
        ++blockingLocks;
        if (trap)
            __builtin_trap();
    }
}
} // namespace

#if ! defined(__SANITIZE_ADDRESS__)
extern "C"
{
#if ! defined(__SANITIZE_ADDRESS__)
void* malloc (size_t n)
{
    countAllocation();
    return __libc_malloc (n);
}
void* calloc (size_t n, size_t size)
{
    countAllocation();
    return __libc_calloc (n, size);
}
void* realloc (void* p, size_t n)
{
    countAllocation();
    return __libc_realloc (p, n);
}
void free (void* p)
{
    if (p != nullptr)
        countAllocation();
    __libc_free (p);
}
void* memalign (size_t alignment, size_t n)
{
    countAllocation();
    return __libc_memalign (alignment, n);
}
void* aligned_alloc (size_t alignment, size_t n)
{
    countAllocation();
    return __libc_memalign (alignment, n);
}
int posix_memalign (void** out, size_t alignment, size_t n)
{
    countAllocation();
    *out = __libc_memalign (alignment, n);
    return *out != nullptr ? 0 : ENOMEM;
}
#endif

int pthread_mutex_lock (pthread_mutex_t* m)
{
    // Only a lock that has to wait counts: one nobody else holds is taken at once.
    if (counting)
    {
        if (pthread_mutex_trylock (m) == 0)
        {
            ++uncontendedLocks;
            return 0;
        }
        countLock();
    }
    return originals().mutexLock (m);
}
int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    countLock();
    return originals().condWait (c, m);
}
int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    countLock();
    return originals().condTimedWait (c, m, t);
}
int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    countLock();
    return originals().readLock (l);
}
int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    countLock();
    return originals().writeLock (l);
}
int sem_wait (sem_t* s)
{
    countLock();
    return originals().semWait (s);
}
}
#endif

namespace testing_support
{
// The sanitizers replace the allocator themselves.
bool realtimeCountingAvailable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}
} // namespace testing_support

namespace testing_support
{
void startCountingOnThisThread()
{
    (void) resolvedAtStart;
    trap = std::getenv ("TORVO_TRAP_REALTIME") != nullptr;
    allocations = blockingLocks = uncontendedLocks = 0;
    counting = true;
}

RealtimeCounts stopCountingOnThisThread()
{
    counting = false;
    return { allocations, blockingLocks, uncontendedLocks };
}
} // namespace testing_support
