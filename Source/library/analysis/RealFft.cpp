/*
 * Wraps a single-precision FFTW plan together with the input and output buffers it is bound to, so
 * repeated transforms reuse the same memory.
 */
#include "library/analysis/RealFft.h"

#include <fftw3.h>

#include <cmath>

#include <mutex>

namespace
{
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

RealFft::RealFft (int n) : size (n)
{
    const std::lock_guard<std::mutex> guard (plannerLock());
    in = fftwf_alloc_real ((size_t) size);
    // Real input gives a mirrored spectrum, so size / 2 + 1 bins hold it all.
    out = reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) size / 2 + 1));
    std::fill (in, in + size, 0.0f);
    plan = fftwf_plan_dft_r2c_1d (size, in, reinterpret_cast<fftwf_complex*> (out), FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    // Destroying a plan touches the planner's shared state too, unlike executing one.
    const std::lock_guard<std::mutex> guard (plannerLock());
    fftwf_destroy_plan (static_cast<fftwf_plan> (plan));
    fftwf_free (out);
    fftwf_free (in);
}

void RealFft::perform()
{
    fftwf_execute (static_cast<fftwf_plan> (plan));
}

std::vector<float> hannWindow (int size)
{
    std::vector<float> w ((size_t) size);
    // For size 4 the weights are about 0.15, 0.85, 0.85, 0.15.
    for (int i = 0; i < size; ++i)
        w[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (i + 0.5) / size));
    return w;
}
