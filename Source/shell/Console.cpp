/*
 * Takes over the framework's log output while it exists and shows it as text. logMessage may run
 * on any thread, so it only queues the formatted line under pendingLock and asks for an async
 * update; handleAsyncUpdate then moves the queue into the text area on the message thread.
 */
#include "shell/Console.h"

#include "common/ExceptionReporting.h"

Console::Console()
{
    textArea.setMultiLine (true, true);
    textArea.setReturnKeyStartsNewLine (false);
    textArea.setReadOnly (true);
    textArea.setCaretVisible (true);
    textArea.setScrollbarsShown (true);
    textArea.setPopupMenuEnabled (true);
    textArea.setText ({});
    addAndMakeVisible (textArea);

    clearButton.setButtonText ("Clear Messages");
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);

    setSize (600, 400);
    // Must be read before the next line replaces it, since the destructor hands this logger back.
    replacedLogger = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (this);
}

Console::~Console()
{
    // Only while still current: a logger that replaced us meanwhile stays, and
    // the one we replaced may have been deleted since.
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger (replacedLogger);
    // Comes last: a line logged while this was still the current logger would trigger the update
    // again.
    cancelPendingUpdate();
}

juce::String Console::formatLine (const juce::String& text, juce::Time now)
{
    return now.toString (true, true, true, true) + ":" + juce::String (now.getMilliseconds()) + ": " + text + "\n";
}

void Console::logMessage (const juce::String& text)
{
    {
        const juce::ScopedLock sl (pendingLock);
        pending.add (formatLine (text, juce::Time::getCurrentTime()));
    }
    triggerAsyncUpdate();
}

void Console::handleAsyncUpdate()
{
    guarded ("Console", __LINE__, [this] {
        juce::StringArray lines;
        {
            // The lock covers just the swap, so logging threads never wait for the text area to be
            // edited.
            const juce::ScopedLock sl (pendingLock);
            lines.swapWith (pending);
        }
        for (const auto& line : lines)
            textArea.insertTextAtCaret (line);
    });
}

void Console::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
        textArea.clear();
}

void Console::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (128, 128, 128));
}

void Console::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 600 by 400 the text area is 360 high at x 10, y 8, and the button sits at 446, 372.
    const int areaHeight = juce::roundToInt (h * 0.9);
    textArea.setBounds (w / 2 - 290, h - 32 - areaHeight, 580, areaHeight);
    clearButton.setBounds (w - 154, h - 28, 150, 24);
}
