/*
 * Runs a worker thread while the message thread keeps dispatching events in short slices behind a
 * modal alert window. The end of a run can be noticed by the loop in runThread or by the timer;
 * both go through finishWhenDone, whose finished flag lets the closing steps happen once per run.
 * The worker leaves its status text under messageLock, and the timer carries it to the window.
 */
#include "common/TaskProgressWindow.h"

namespace
{
constexpr int messageRefreshMs = 100; // how often the status message is shown again
constexpr int threadCheckMs = 5;      // how soon the end of the thread's work is seen
} // namespace

TaskProgressWindow::TaskProgressWindow (const juce::String& windowTitle, bool hasProgressBar, bool hasCancelButton,
                                        int cancellingTimeOutMs, const juce::String& cancelButtonText,
                                        juce::Component* componentToCentreAround)
    : juce::Thread ("TaskProgressWindow"), timeOutMsWhenCancelling (cancellingTimeOutMs)
{
    alertWindow.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        windowTitle, {}, cancelButtonText.isEmpty() ? TRANS ("Cancel") : cancelButtonText, {}, {},
        juce::MessageBoxIconType::NoIcon, hasCancelButton ? 1 : 0, componentToCentreAround));
    // Without a button the user cannot stop the thread.
    alertWindow->setEscapeKeyCancels (false);
    if (hasProgressBar)
        alertWindow->addProgressBarComponent (progress);
}

TaskProgressWindow::~TaskProgressWindow()
{
    stopTimer();
    // The thread writes progress and message, so it is stopped before those members are destroyed.
    stopThread (timeOutMsWhenCancelling);
}

bool TaskProgressWindow::runThread (Priority priority)
{
    JUCE_ASSERT_MESSAGE_THREAD
    finished = false;
    wasCancelledByUser = false;
    startThread (priority);
    startTimer (messageRefreshMs);
    {
        const juce::ScopedLock sl (messageLock);
        alertWindow->setMessage (message);
    }
    alertWindow->enterModalState();

    while (! finishWhenDone())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (threadCheckMs);
    return ! wasCancelledByUser;
}

void TaskProgressWindow::setProgress (double newProgress)
{
    progress = newProgress;
}

void TaskProgressWindow::setStatusMessage (const juce::String& newStatusMessage)
{
    const juce::ScopedLock sl (messageLock);
    message = newStatusMessage;
}

void TaskProgressWindow::timerCallback()
{
    if (finishWhenDone())
        return;
    const juce::ScopedLock sl (messageLock);
    alertWindow->setMessage (message);
}

bool TaskProgressWindow::finishWhenDone()
{
    if (finished)
        return true;
    // One reading serves both decisions: whether the run ends now and whether it counts as
    // cancelled. A thread that ends just after this reading, with the window already dismissed,
    // still counts as cancelled.
    const bool threadStillRunning = isThreadRunning();
    if (threadStillRunning && alertWindow->isCurrentlyModal (false))
        return false;

    finished = true;
    stopTimer();
    // After a dismissal this asks the thread to exit and waits up to the time-out; a thread that
    // has already ended costs no wait.
    stopThread (timeOutMsWhenCancelling);
    alertWindow->exitModalState (1);
    alertWindow->setVisible (false);
    wasCancelledByUser = threadStillRunning;
    return true;
}
