/*
 * Wraps a Console in a resizable dialog that owns it, so the console takes over the log when the
 * window is made.
 */
#include "shell/ConsoleWindow.h"

#include "common/AppFolders.h"
#include "shell/Console.h"

ConsoleWindow::ConsoleWindow()
    : juce::DialogWindow (juce::String (AppFolders::applicationName) + " Console", juce::Colours::white, true, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::maximiseButton
                                    | juce::DocumentWindow::closeButton,
                                true);
    // With false the window does not follow the console's size; setSize below fixes the outer size
    // instead.
    setContentOwned (new Console(), false);
    setSize (600, 400);
    setResizable (true, true);
    setResizeLimits (600, 400, 800, 600);
}

ConsoleWindow::~ConsoleWindow() = default;

void ConsoleWindow::closeButtonPressed()
{
    setVisible (false);
}

Console* ConsoleWindow::getConsole() const
{
    return dynamic_cast<Console*> (getContentComponent());
}
