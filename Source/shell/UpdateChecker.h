#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Software update, the Linux way: nothing is downloaded or installed here.
// A background check reads the version feed named by the "UpdateFeedAddress"
// setting (empty, the default: no check), compares the newest version it
// lists with this one and tells the user. The feed is a text whose first
// line is the newest version ("1.2.25"); it is read over https only (plain
// http to a loopback address for tests), following no redirect.
class UpdateChecker
{
public:
    UpdateChecker();  // starts the automatic check
    ~UpdateChecker(); // waits for a check in flight

    // Checks now. With `tellWhenCurrent` the user also hears that this version
    // is the newest, or why the check failed.
    void checkNow (bool tellWhenCurrent);
    bool isChecking() const;

    // How the outcome reaches the user; tests replace it.
    using Reporter = std::function<void (const juce::String& title, const juce::String& message)>;
    void setReporter (Reporter);

    static constexpr int feedTimeoutMs = 10000;

    // Whether `candidate` is a newer version than `current` ("1.2.25" > "1.2.24", "1.10" > "1.9").
    static bool isNewerVersion (const juce::String& candidate, const juce::String& current);
    // The newest version a feed lists: its first line, trimmed; empty when it holds no version.
    static juce::String versionFromFeed (const juce::String& feedText);

    static UpdateChecker* getInstance();

private:
    class Check;
    std::unique_ptr<Check> check;
    Reporter reporter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

// Sets up the update check (the checker's constructor calls it).
void startUpdater();
// "Check for Updates...": a check now that reports its outcome either way.
void checkForUpdates();

// The platform menu bar: on Linux the main window's own bar, registered here.
void setMainMenuBar (juce::Component* menuBar);
// Enables or disables the whole menu bar (with the main window's active state).
void setMainMenuEnabled (bool enabled);
bool isMainMenuEnabled();
