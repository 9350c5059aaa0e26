/*
 * Hands out increasing ids from one static counter behind a mutex.
 */
#include "common/UniqueId.h"

#include <mutex>

int nextUniqueId()
{
    static std::mutex lock;
    static int next = 1;
    std::lock_guard<std::mutex> guard (lock);
    return next++;
}
