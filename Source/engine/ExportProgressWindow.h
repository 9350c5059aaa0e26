#pragma once

#include "common/TaskProgressWindow.h"
#include "engine/MixRecorder.h"
#include "library/analysis/Functor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The "Record To File" progress window: records the mix on its thread (the
// graph already switched to offline rendering by the caller) and keeps the
// recorded mix's record when the recording ran to its end.
class ExportProgressWindow : public TaskProgressWindow
{
public:
    static constexpr int cancelTimeoutMs = 2000;

    // Without a source the arrangement's graph is recorded, to the time of its
    // last beat.
    ExportProgressWindow (const juce::File& output, const juce::String& artist, MixRenderSource* source = nullptr,
                          double lengthSeconds = -1.0);
    ~ExportProgressWindow() override;

    void run() override;

    const juce::File& getOutputFile() const noexcept { return output; }
    // The recorded mix, or none (cancelled, failed, or not run).
    const songinfo_t* getRecordedSong() const noexcept { return recorded.get(); }

private:
    std::unique_ptr<songinfo_t> recorded;
    juce::File output;
    juce::String artist;
    MixRenderSource* source;
    double lengthSeconds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportProgressWindow)
};

// What the recording reports to: the window's progress bar and Cancel button.
class ExportProgressCallback : public Functor
{
public:
    explicit ExportProgressCallback (TaskProgressWindow& w) : window (w) {}
    bool operator() (int percent) override
    {
        window.setProgress (percent / 100.0);
        return window.threadShouldExit();
    }
    bool shouldCancel() override { return window.threadShouldExit(); }

private:
    TaskProgressWindow& window;
};
