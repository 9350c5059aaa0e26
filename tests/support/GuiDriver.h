#pragma once

// Drives components as a user would: mouse and key events go through the
// window's peer with explicit timestamps, so hit-testing, drags and clicks
// behave as for real input.
#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
class GuiDriver
{
public:
    // Puts the component on the desktop (when it is not in a window) and waits for its peer.
    static juce::ComponentPeer* show (juce::Component& c)
    {
        if (! c.isOnDesktop() && c.getParentComponent() == nullptr)
            c.addToDesktop (0);
        c.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return c.getPeer();
    }

    explicit GuiDriver (juce::Component& target) : component (target) {}

    void move (juce::Point<int> local) { send (local, {}); }
    void press (juce::Point<int> local) { send (local, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<int> local) { send (local, {}); }

    void click (juce::Point<int> local)
    {
        const PointerTurn turn;
        pointTo (local);
        move (local);
        press (local);
        release (local);
        time += 400; // keeps the next click from counting as a double-click
    }

    // A click with keys held (Ctrl, Shift): the framework reads them from its
    // current modifiers, as the keyboard would have left them.
    void clickWithKeys (juce::Point<int> local, juce::ModifierKeys keys)
    {
        const PointerTurn turn;
        pointTo (local);
        const auto held = [&] (int buttons) {
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers
                                                       .withoutFlags (juce::ModifierKeys::allKeyboardModifiers)
                                                       .withFlags (keys.getRawFlags());
            send (local, keys.withFlags (buttons));
        };
        held (0);
        held (juce::ModifierKeys::leftButtonModifier);
        held (0);
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys::currentModifiers.withoutFlags (juce::ModifierKeys::allKeyboardModifiers);
        time += 400;
    }

    // A press and release with the right button: a pop-up click.
    void rightClick (juce::Point<int> local)
    {
        send (local, juce::ModifierKeys::rightButtonModifier);
        time += 10;
        release (local);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // Presses at `from`, moves in steps to `to`, releases there.
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8)
    {
        // The real pointer stays where it is (a move of it would end the drag);
        // what others' moves queued for this window is taken first.
        const PointerTurn turn;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        move (from);
        press (from);
        for (int i = 1; i <= steps; ++i)
            send (from + (to - from) * i / steps, juce::ModifierKeys::leftButtonModifier);
        release (to);
    }

    // Presses and moves without letting go, for what shows mid-drag; `endDrag` lets go.
    void beginDrag (juce::Point<int> from, juce::Point<int> to, int steps = 8)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        move (from);
        press (from);
        for (int i = 1; i <= steps; ++i)
            send (from + (to - from) * i / steps, juce::ModifierKeys::leftButtonModifier);
    }
    // Moves on with the button still held.
    void dragOn (juce::Point<int> from, juce::Point<int> to, int steps = 8)
    {
        for (int i = 1; i <= steps; ++i)
            send (from + (to - from) * i / steps, juce::ModifierKeys::leftButtonModifier);
    }
    void endDrag (juce::Point<int> at) { release (at); }

    // Two clicks inside the double-click time-out: the second arrives as a double-click.
    void doubleClick (juce::Point<int> local)
    {
        const PointerTurn turn;
        pointTo (local);
        move (local);
        press (local);
        release (local);
        press (local);
        release (local);
        time += 1000;
    }

    // A wheel movement over the spot (deltas as the framework gives them, 1.0 a full turn).
    void wheel (juce::Point<int> local, float deltaX, float deltaY)
    {
        auto* peer = component.getPeer();
        if (peer == nullptr)
            return;
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        time += 20;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (&component, local).toFloat(), time, details);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // The display's one real pointer is shared by the test processes running
    // side by side: each click or drag has it to itself for its duration.
    struct PointerTurn
    {
        PointerTurn() { lock.enter(); }
        ~PointerTurn() { lock.exit(); }
        juce::InterProcessLock lock { "torvo-tests-pointer" };
    };

    bool key (const juce::KeyPress& k)
    {
        auto* peer = component.getPeer();
        return peer != nullptr && peer->handleKeyPress (k);
    }

private:
    // A button re-checks hover against the X server's pointer when it gains
    // focus on the press, so the real pointer goes to the spot first.
    void pointTo (juce::Point<int> local)
    {
        juce::Desktop::setMousePosition (component.localPointToGlobal (local));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    void send (juce::Point<int> local, juce::ModifierKeys mods)
    {
        auto* peer = component.getPeer();
        if (peer == nullptr)
            return;
        const auto inPeer = peer->getComponent().getLocalPoint (&component, local).toFloat();
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    juce::Component& component;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// A plain left click on the component's centre through its window's peer,
// without taking the display's pointer: for a modal window's button clicked
// from a timer while a GuiDriver click may still hold the pointer.
inline void clickThroughPeer (juce::Component& target)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;
    const auto at = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    const auto none = juce::ModifierKeys();
    const auto left = none.withFlags (juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, none, 0.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, left, 0.0f, 0.0f, now + 10);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, none, 0.0f, 0.0f, now + 60);
}

// Colour distance, for pixel probes with a tolerance.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}
} // namespace testing_support
