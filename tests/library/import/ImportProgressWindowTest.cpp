/*
 * Imports small folders of made-up files and checks which songs come out, in what order, and what
 * reaches the library and the analysis queue. Several cases build a window, call its run() on the
 * test's own thread and read the new songs from it; the cancelling case also starts it as a real
 * thread. The fixture sets up the settings and a Music folder on top of the library fixture, and
 * takes them down in an order that stops the import thread first.
 */
#include "library/import/ImportAnalyzeThread.h"
#include "library/import/ImportProgressWindow.h"
#include "common/Settings.h"
#include "library/import/SongTags.h"
#include "library/LibraryTestSupport.h"
#include "support/SongFileFixtures.h"

using namespace library_testing;

namespace
{
// One character of text is enough: the cases that use this look at names, paths and counts, so the
// file need not hold audio.
juce::File touch (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("x");
    return file;
}

// Calling run() directly instead of startThread() means the scan has finished before the names are
// read. They are copied out while the window that hands out the songs still exists.
juce::StringArray scan (const juce::Array<juce::File>& inputs)
{
    ImportProgressWindow window (inputs);
    window.run();
    juce::StringArray names;
    for (auto* song : window.getNewSongs())
        names.add (song->getFileName());
    return names;
}

class ImportWindowTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Settings::initSettings();
        music = testing_support::makeTestFolder ("Music");
    }
    void TearDown() override
    {
        // The import thread goes first, so that it is not still at work when the settings and the
        // base fixture are taken down.
        stopImportThread();
        Settings::shutdownSettings();
        LibraryTest::TearDown();
    }
    juce::File music;
};
} // namespace

TEST_F (ImportWindowTest, FindsSongFilesInPatternOrderAndNamedFilesAsGiven)
{
    const auto house = music.getChildFile ("House");
    touch (house.getChildFile ("a.mp3"));
    touch (house.getChildFile ("b.wav"));
    touch (house.getChildFile ("sub/c.m4a"));
    touch (house.getChildFile ("sub/d.txt"));
    const auto loud = touch (music.getChildFile ("Loud/LOUD.MP3"));
    const auto notes = touch (music.getChildFile ("notes.txt"));

    // The file pattern decides the order before the name does: b.wav comes ahead of a.mp3, then
    // c.m4a from the subfolder, while d.txt matches no pattern.
    EXPECT_EQ (scan ({ house }), juce::StringArray ({ "b.wav", "a.mp3", "c.m4a" }));
    // Scanning House stores its parent, Music.
    EXPECT_EQ (Settings::getLastMusicDirectory(), music.getFullPathName());
    // Each real file once, a named file whatever its extension, any letter case.
    EXPECT_EQ (scan ({ house, house, notes, notes, loud.getParentDirectory() }),
               juce::StringArray ({ "b.wav", "a.mp3", "c.m4a", "notes.txt", "LOUD.MP3" }));
}

TEST_F (ImportWindowTest, NewSongsAreMarkedNewAndCarryTheirTags)
{
    const auto titled = testing_support::makeSongFile (music, "titled.mp3", 1.0);
    const auto untitled = testing_support::makeSongFile (music, "untitled.wav", 1.0);
    ASSERT_EQ (writeMixTagTexts (titled, { "Night Drive", "DJ Test", "Album", "Nice", "House" }), TagSaveResult::saved);

    ImportProgressWindow window ({ titled, untitled });
    window.run();
    auto& songs = window.getNewSongs();
    ASSERT_EQ (songs.size(), 2);
    EXPECT_EQ (songs[0]->getTrack(), "Night Drive");
    EXPECT_EQ (songs[0]->getArtist(), "DJ Test");
    EXPECT_EQ (songs[0]->getComments(), "Nice");
    // Without a title tag, the file name with its extension serves as the track.
    EXPECT_EQ (songs[1]->getTrack(), "untitled.wav");
    for (auto* song : songs)
    {
        EXPECT_EQ (song->getAnalysisState(), 1);
        EXPECT_GT (song->getDateAdded(), 0);
        EXPECT_FALSE (song->isMissing());
    }
}

TEST_F (ImportWindowTest, FilesInTheLibraryAreSkipped)
{
    const auto known = songFile ("known.wav");
    juce::OwnedArray<SongItem> items;
    items.add (new SongItem (-1, recordFor (known)));
    library->addSongs (items);
    const auto link = music.getChildFile ("link.wav");
    // The link has its own path but leads to the known file, so comparing path texts alone would
    // let it in as new.
    ASSERT_TRUE (known.createSymbolicLink (link, true));

    EXPECT_TRUE (scan ({ known, link, known.getParentDirectory() }).isEmpty());
}

TEST_F (ImportWindowTest, CancellingWhileSearchingMakesNothingAndWhileScanningKeepsWhatWasMade)
{
    for (int i = 0; i < 400; ++i)
        touch (music.getChildFile ("s" + juce::String (i).paddedLeft ('0', 3) + ".wav"));
    {
        ImportProgressWindow window (juce::Array<juce::File> { music });
        // The exit flag is already up when run() begins, so even the search has to give up before
        // it counts a file.
        window.signalThreadShouldExit();
        window.run();
        EXPECT_EQ (window.getNewSongs().size(), 0);
        EXPECT_EQ (window.getFileCount(), 0);
    }
    {
        ImportProgressWindow window (juce::Array<juce::File> { music });
        window.startThread();
        // Ends once five files are scanned, so the folder must hold at least that many; 400 leaves
        // work to do when the stop comes.
        while (window.getScanIndex() < 5)
            juce::Thread::sleep (1);
        // Waits up to ten seconds for the thread to end, so that the list and the index are read
        // at rest.
        window.stopThread (10000);
        const int made = window.getNewSongs().size();
        EXPECT_GE (made, 5);
        EXPECT_LT (made, 400);
        EXPECT_EQ (made, window.getScanIndex());
    }
}

TEST_F (ImportWindowTest, ImportAddsToTheLibraryAndQueuesForAnalysis)
{
    touch (music.getChildFile ("one.wav"));
    touch (music.getChildFile ("two.mp3"));
    juce::Array<int> analysed;
    // Guards analysed, which the analyser callback fills while the polling below reads it.
    juce::CriticalSection lock;
    ImportAnalyzeThread::getInstance()->setAnalyser ([&] (const juce::File&, SongItem& song, Functor&) {
        const juce::ScopedLock sl (lock);
        analysed.add (song.getId());
        return -2255;
    });

    EXPECT_EQ (ImportProgressWindow::importFiles ({ music }), 2);
    EXPECT_EQ (library->getNumSongs(), 2);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] {
        const juce::ScopedLock sl (lock);
        return analysed.size() == 2;
    }));
    // one.wav is analysed first because .wav files are found ahead of .mp3 files.
    EXPECT_EQ (analysed[0], library->findSongIdByFile (music.getChildFile ("one.wav")));

    // Again: nothing new.
    EXPECT_EQ (ImportProgressWindow::importFiles ({ music }), 0);
    EXPECT_EQ (library->getNumSongs(), 2);
}
