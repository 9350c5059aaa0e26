#pragma once

#include "common/AppFolders.h"
#include "library/LibraryManager.h"
#include "common/TextBridge.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace library_testing
{
inline juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// A file that exists, standing for a song.
inline juce::File songFile (const juce::String& name)
{
    auto f = home().getChildFile ("music").getChildFile (name);
    f.getParentDirectory().createDirectory();
    if (! f.existsAsFile())
        f.replaceWithText ("not really audio");
    return f;
}

inline songinfo_t recordFor (const juce::File& file, int64_t length = 180000000)
{
    songinfo_t s;
    s.track = toWxString (file.getFileNameWithoutExtension());
    s.location.path = toWxString (file.getParentDirectory().getFullPathName());
    s.location.name = toWxString (file.getFileName());
    s.length = length;
    return s;
}

// Records every library message as one line, in the order of delivery.
struct RecordingLibraryListener : public LibraryManagerListener
{
    std::vector<juce::String> events;

    void librarySongUpdated (int id) override { events.push_back ("updated " + juce::String (id)); }
    void libraryChanged (bool added) override { events.push_back (juce::String ("changed ") + (added ? "1" : "0")); }
    void librarySongsRemoved (const juce::Array<int>& ids) override
    {
        juce::StringArray s;
        for (int id : ids)
            s.add (juce::String (id));
        events.push_back ("removed [" + s.joinIntoString (",") + "]");
    }
};

// A fresh library per test, deleted afterwards; dialogs are scripted.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests may share a process (and its home) when run by hand.
        AppFolders::dataFolder().deleteRecursively();
        createWxAppInstance();
        library = LibraryManager::getInstance();
    }
    void TearDown() override
    {
        LibraryManager::deleteInstance();
        deleteWxAppInstance();
    }

    // Adds songs with existing files; returns their ids.
    juce::Array<int> addSongs (int count, const juce::String& prefix = "song")
    {
        juce::OwnedArray<SongItem> items;
        for (int i = 0; i < count; ++i)
            items.add (new SongItem (-1, recordFor (songFile (prefix + juce::String (i) + ".wav"))));
        return library->addSongs (items);
    }

    LibraryManager* library = nullptr;
    testing_support::ScopedScriptedDialogs dialogs;
};
} // namespace library_testing
