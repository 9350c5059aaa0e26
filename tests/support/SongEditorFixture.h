#pragma once

// The tempo editor of the song information window with its mini transport,
// over a song put into the library, with the play head, a fake arrangement and
// the thumbnail cache its waveform view uses.
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "editor/MiniTransport.h"
#include "editor/ThumbnailCache.h"
#include "library/LibraryManager.h"
#include "panes/SongMixInfoEditor.h"
#include "support/CommandFixtures.h"
#include "support/FakeMixGraph.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

namespace testing_support
{
class SongEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings::initSettings();
        createWxAppInstance();
        Timebase::create();
        createThumbnailCache();
        arrangement = std::make_unique<FakeArrangement>();
    }
    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        mini.reset();
        arrangement.reset();
        LibraryManager::deleteInstance();
        deleteThumbnailCache();
        Timebase::deleteInstance();
        deleteWxAppInstance();
        Settings::shutdownSettings();
    }

    // Puts the song into the library and shows the window's shared copy of it
    // in a new editor and mini transport.
    ReferenceCountedSongItem::Ptr showInEditor (std::unique_ptr<SongItem> item, bool onDesktop)
    {
        juce::OwnedArray<SongItem> items;
        items.add (item.release());
        const int id = LibraryManager::getInstance()->addSongs (items)[0];
        ReferenceCountedSongItem::Ptr song = new ReferenceCountedSongItem (*LibraryManager::getInstance()->getSongCopy (id));
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        mini = std::make_unique<MiniTransport>();
        editor = std::make_unique<SongMixInfoEditor> (mini.get());
        if (onDesktop)
        {
            editor->addAndMakeVisible (*mini);
            mini->setBounds (265, 450, 270, 40);
            GuiDriver::show (*editor);
        }
        mini->setSong (true, song);
        editor->setSong (true, song);
        return song;
    }

    FixtureFolder folder;
    std::unique_ptr<FakeArrangement> arrangement;
    std::unique_ptr<MiniTransport> mini;
    std::unique_ptr<SongMixInfoEditor> editor;
};
} // namespace testing_support
