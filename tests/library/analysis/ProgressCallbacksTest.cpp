#include "library/analysis/ProgressCallbacks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Stands for a progress window: its bar and its thread's exit request.
struct Window
{
    double progress = -1.0;
    bool exitRequested = false;
    void setProgress (double p) { progress = p; }
    bool threadShouldExit() const { return exitRequested; }
};

// Stands for the analysis thread: what the callback sends and asks.
struct AnalysisThread
{
    std::vector<int> sent;
    bool exitRequested = false;
    void sendProgressMessage (int percent) { sent.push_back (percent); }
    bool threadShouldExit() const { return exitRequested; }
};
} // namespace

TEST (ProgressCallbacks, WindowCallbacksStopOnlyWhereTheWindowCan)
{
    Window window;
    std::unique_ptr<Functor> import (new ImportProgressCallback<Window> (&window));
    std::unique_ptr<Functor> bars (new BarProgressCallback<Window> (&window));
    EXPECT_FALSE ((*import) (50));
    EXPECT_EQ (window.progress, 0.5);
    EXPECT_FALSE (import->shouldCancel());
    EXPECT_FALSE ((*bars) (25));
    EXPECT_EQ (window.progress, 0.25);

    // "Cancel" pressed or the thread stopped: the analysis window's callback stops the work,
    // the bar window's never does.
    window.exitRequested = true;
    EXPECT_TRUE ((*import) (60));
    EXPECT_TRUE (import->shouldCancel());
    EXPECT_FALSE ((*bars) (60));
    EXPECT_FALSE (bars->shouldCancel());
}

TEST (ProgressCallbacks, AnalysisThreadCallbackSendsEveryCall)
{
    AnalysisThread thread;
    ProgressCallback<AnalysisThread> callback (&thread);
    EXPECT_FALSE (callback (3));
    EXPECT_FALSE (callback (3)); // repeated values are not filtered
    thread.exitRequested = true;
    EXPECT_TRUE (callback (4));
    EXPECT_TRUE (callback.shouldCancel());
    EXPECT_EQ (thread.sent, (std::vector<int> { 3, 3, 4 }));
}
