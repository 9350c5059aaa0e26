#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A log viewer: while it exists it is the framework's current logger and shows
// every logged line in a read-only text area, with a "Clear Messages" button.
// Lines may be logged on any thread; they reach the text area on the message thread.
class Console : public juce::Component,
                public juce::Logger,
                private juce::AsyncUpdater,
                private juce::Button::Listener
{
public:
    Console();
    ~Console() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextEditor& getTextArea() noexcept { return textArea; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }

    // "<date and time>:<milliseconds>: <text>\n"
    static juce::String formatLine (const juce::String& text, juce::Time now);

protected:
    void logMessage (const juce::String& text) override;

private:
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button*) override;

    juce::TextEditor textArea { "new text editor" };
    juce::TextButton clearButton { "new button" };
    juce::CriticalSection pendingLock;
    juce::StringArray pending;
    juce::Logger* replacedLogger = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Console)
};
