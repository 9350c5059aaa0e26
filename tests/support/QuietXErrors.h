#pragma once

#include <dlfcn.h>

namespace testing_support
{
// JUCE's standalone applications ignore X errors (windows ask for window-
// manager properties that a bare Xvfb lacks); programs without a
// JUCEApplication, the tests and benchmarks, install the same quiet handler.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
} // namespace testing_support
