#pragma once

// Real X input through xdotool, for what reads the X server's state rather
// than the events a peer is handed: button shortcuts read the key state, a
// button's auto-repeat reads the pointer's position and buttons.
#include "support/GuiDriver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace testing_support
{
class RealXInput
{
public:
    static bool available() { return run ({ "xdotool", "version" }); }

    // Key press and release sent to the component's own X window, so another
    // test's window holding the display's focus does not take them.
    // `whileHeld` runs just before the release.
    static bool tapKey (juce::Component& c, const juce::String& key, int holdMs = 60, const std::function<void()>& whileHeld = {})
    {
        const auto window = windowOf (c);
        if (window.isEmpty() || ! run ({ "xdotool", "keydown", "--window", window, key }))
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (holdMs);
        if (whileHeld)
            whileHeld();
        const bool released = run ({ "xdotool", "keyup", "--window", window, key });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        return released;
    }

    // Presses the left button over the spot with the real pointer, keeps it
    // down for `holdMs` while the message loop runs, and releases it. The
    // display's pointer is shared with the tests running beside this one: the
    // press is made only once our window is the one under the pointer, and
    // `whileHeld` runs just before the release. False when that never happens.
    static bool holdButton (juce::Component& c, juce::Point<int> local, int holdMs, const std::function<void()>& whileHeld = {})
    {
        const auto window = windowOf (c);
        if (window.isEmpty())
            return false;
        const GuiDriver::PointerTurn turn;
        const auto global = c.localPointToGlobal (local);
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            // Without a window manager JUCE's toFront only asks for one; X raises it.
            if (! run ({ "xdotool", "windowraise", window }))
                return false;
            if (! run ({ "xdotool", "mousemove", juce::String (global.x), juce::String (global.y) }))
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            if (windowUnderPointer() != window)
                continue;
            // Once down, X keeps the pointer with our window until the release.
            if (! run ({ "xdotool", "mousedown", "1" }))
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (holdMs);
            if (whileHeld)
                whileHeld();
            const bool released = run ({ "xdotool", "mouseup", "1" });
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            return released;
        }
        return false;
    }

    // A left-button drag with the real pointer from one spot of the component
    // to another, both in its coordinates: a few pixels to start the drag, a
    // rest of `lingerMs` there, then `steps` moves to the end and the release,
    // the message loop running between them. False when our window never comes
    // under the pointer.
    static bool drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int lingerMs, int steps = 12)
    {
        const auto window = windowOf (c);
        if (window.isEmpty())
            return false;
        const GuiDriver::PointerTurn turn;
        const auto moveTo = [&] (juce::Point<int> local, int waitMs) {
            const auto global = c.localPointToGlobal (local);
            const bool moved = run ({ "xdotool", "mousemove", juce::String (global.x), juce::String (global.y) });
            juce::MessageManager::getInstance()->runDispatchLoopUntil (waitMs);
            return moved;
        };
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            if (! run ({ "xdotool", "windowraise", window }) || ! moveTo (from, 50))
                return false;
            if (windowUnderPointer() != window)
                continue;
            if (! run ({ "xdotool", "mousedown", "1" }))
                return false;
            bool moved = moveTo (from + juce::Point<int> (4, 0), 30) && moveTo (from + juce::Point<int> (10, 0), lingerMs);
            for (int i = 1; i <= steps && moved; ++i)
                moved = moveTo (from + (to - from) * i / steps, 30);
            const bool released = run ({ "xdotool", "mouseup", "1" });
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            return moved && released;
        }
        return false;
    }

    static juce::String windowOf (juce::Component& c)
    {
        auto* peer = c.getPeer();
        return peer != nullptr ? juce::String ((juce::int64) (juce::pointer_sized_uint) peer->getNativeHandle()) : juce::String();
    }

    static juce::String windowUnderPointer()
    {
        juce::ChildProcess process;
        if (! process.start (juce::StringArray { "xdotool", "getmouselocation", "--shell" }))
            return {};
        const auto output = process.readAllProcessOutput();
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith ("WINDOW="))
                return line.fromFirstOccurrenceOf ("=", false, false).trim();
        return {};
    }

private:
    // No shell between us and the tool.
    static bool run (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return false;
        process.readAllProcessOutput();
        return process.waitForProcessToFinish (5000) && process.getExitCode() == 0;
    }
};
} // namespace testing_support
