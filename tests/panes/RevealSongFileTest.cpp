// "Show Song File In File Manager..." hands the song's folder to xdg-open as
// one argument: quotes and $(...) in the name reach it unchanged, no shell runs.
#include "common/TextBridge.h"
#include "library/SongItem.h"
#include "panes/ListView.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST (RevealSongFile, FolderReachesXdgOpenAsOneArgument)
{
    createWxAppInstance();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto work = home.getChildFile ("reveal");
    work.deleteRecursively();
    const auto folder = work.getChildFile ("12\" $(touch x)");
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile ("a.wav");
    song.replaceWithText ("x");

    // A fake xdg-open first on PATH writes its arguments, one a line.
    const auto bin = work.getChildFile ("bin");
    bin.createDirectory();
    const auto record = work.getChildFile ("args.txt");
    const auto fake = bin.getChildFile ("xdg-open");
    fake.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.getFullPathName() + ".tmp\"\n"
                          "mv \"" + record.getFullPathName() + ".tmp\" \"" + record.getFullPathName() + "\"\n",
                          false, false, "\n");
    ASSERT_TRUE (fake.setExecutePermission (true));
    const juce::String oldPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    SongItem item;
    item.pointAtFile (song);
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    work.setAsCurrentWorkingDirectory(); // where an injected `touch x` would land
    EXPECT_TRUE (ListView::revealSongFile (item));
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return record.existsAsFile(); }, 5000));
    workingFolder.setAsCurrentWorkingDirectory();
    setenv ("PATH", oldPath.toRawUTF8(), 1);

    EXPECT_EQ (record.loadFileAsString(), folder.getFullPathName() + "\n");
    EXPECT_FALSE (work.getChildFile ("x").exists());
    EXPECT_FALSE (folder.getChildFile ("x").exists());
    deleteWxAppInstance();
}
