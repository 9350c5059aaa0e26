#pragma once

#include "library/analysis/Functor.h"

// The progress callbacks of the analysis runners. Each holds its owner, which it
// does not own; the owner types are templates so that the analysis code needs no
// GUI header: a window gives setProgress (double) and threadShouldExit (), the
// analysis thread sendProgressMessage (int) and threadShouldExit ().

// The single-song analysis window's callback: shows the percent on the window's
// bar and stops when the window's "Cancel" is pressed or its thread is stopped.
template <typename AnalyzeWindow>
class ImportProgressCallback : public Functor
{
public:
    explicit ImportProgressCallback (AnalyzeWindow* window) : owner (window) {}
    bool operator() (int percent) override
    {
        owner->setProgress (percent / 100.0);
        return owner->threadShouldExit();
    }
    bool shouldCancel() override { return owner->threadShouldExit(); }

private:
    AnalyzeWindow* owner;
};

// The bar re-analysis window's callback: shows the percent and never stops the
// work (the window has no "Cancel").
template <typename BarWindow>
class BarProgressCallback : public Functor
{
public:
    explicit BarProgressCallback (BarWindow* window) : owner (window) {}
    bool operator() (int percent) override
    {
        owner->setProgress (percent / 100.0);
        return false;
    }
    bool shouldCancel() override { return false; }

private:
    BarWindow* owner;
};

// The background analysis thread's callback: every call sends the analysis
// progress message for the thread's current song (repeated values too), then
// answers the thread's exit request.
template <typename AnalysisThread>
class ProgressCallback : public Functor
{
public:
    explicit ProgressCallback (AnalysisThread* thread) : owner (thread) {}
    bool operator() (int percent) override
    {
        owner->sendProgressMessage (percent);
        return owner->threadShouldExit();
    }
    bool shouldCancel() override { return owner->threadShouldExit(); }

private:
    AnalysisThread* owner;
};
