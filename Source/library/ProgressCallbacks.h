#pragma once

#include "library/Functor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The single-song analysis window's callback: shows the percent on the window's
// bar and stops when the window's "Cancel" is pressed or its thread is stopped.
class ImportProgressCallback : public Functor
{
public:
    explicit ImportProgressCallback (juce::ThreadWithProgressWindow* window) : owner (window) {}
    bool operator() (int percent) override;
    bool shouldCancel() override;

private:
    juce::ThreadWithProgressWindow* owner;
};

// The bar re-analysis window's callback: shows the percent and never stops the
// work (the window has no "Cancel").
class BarProgressCallback : public Functor
{
public:
    explicit BarProgressCallback (juce::ThreadWithProgressWindow* window) : owner (window) {}
    bool operator() (int percent) override;
    bool shouldCancel() override { return false; }

private:
    juce::ThreadWithProgressWindow* owner;
};

// The background analysis thread's callback: every call sends the analysis
// progress message for the thread's current song, then answers the thread's
// exit request. The thread type gives sendProgressMessage (percent) and
// threadShouldExit ().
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
