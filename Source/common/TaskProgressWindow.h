#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's thread with a modal progress window, of the same shape, but
// runThread returns as soon as the thread's work ends: the framework's own
// looks only every 100 ms, so every short task (a redo, a small save) took
// 100 ms at least.
class TaskProgressWindow : public juce::Thread, private juce::Timer
{
public:
    TaskProgressWindow (const juce::String& windowTitle, bool hasProgressBar, bool hasCancelButton,
                        int timeOutMsWhenCancelling = 10000, const juce::String& cancelButtonText = {},
                        juce::Component* componentToCentreAround = nullptr);
    ~TaskProgressWindow() override;

    // Starts the thread behind the modal window and returns when it ended (true)
    // or the user cancelled it (false).
    bool runThread (Priority priority = Priority::normal);

    // From the thread.
    void setProgress (double newProgress);
    void setStatusMessage (const juce::String& newStatusMessage);

    juce::AlertWindow* getAlertWindow() const noexcept { return alertWindow.get(); }

private:
    void timerCallback() override;
    // Ends the run once the thread stopped or the window was dismissed; true then.
    bool finishWhenDone();

    double progress = 0.0;
    std::unique_ptr<juce::AlertWindow> alertWindow;
    juce::String message;
    juce::CriticalSection messageLock;
    const int timeOutMsWhenCancelling;
    bool finished = false;
    bool wasCancelledByUser = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskProgressWindow)
};
