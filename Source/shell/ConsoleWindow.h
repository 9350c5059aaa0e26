#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Console;

// The dialog window holding a Console. Closing it only hides it: the console
// keeps logging until the window is deleted.
class ConsoleWindow : public juce::DialogWindow
{
public:
    ConsoleWindow();
    ~ConsoleWindow() override;

    void closeButtonPressed() override;

    Console* getConsole() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsoleWindow)
};
