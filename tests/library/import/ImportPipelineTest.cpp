// The road a user walks first: a folder of songs in every format is imported,
// analysed one at a time in the background, and the results reach the library
// and the files' tags; a shutdown in the middle resumes at the next start.
#include "library/analysis/AudioAnalyzer.h"
#include "library/import/AnalysisResults.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/import/ImportProgressWindow.h"
#include "common/Settings.h"
#include "library/import/SongTags.h"
#include "library/LibraryTestSupport.h"
#include "support/SongFileFixtures.h"
#include "support/SongGenerator.h"

#include <cmath>
#include <map>

using namespace library_testing;
using testing_support::runMessageLoopUntil;

namespace
{
using AnalysisResults::minimumBars;
constexpr const char* roots[] = { "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#" };

// 0 to 11 are the major keys from A upwards, 12 to 23 the minor ones: 10 is "G Maj", and 17 gives
// 17 % 12 = 5, "D Min".
juce::String keyNameOf (int keyIndex)
{
    return juce::String (roots[keyIndex % 12]) + (keyIndex < 12 ? " Maj" : " Min");
}

struct TestSong
{
    const char* name;
    double bpm;
    int keyIndex;
    testing_support::DrumStyle drums;
    double seconds;
};

// Writes the generated song in the format its name asks for.
juce::File writeSong (const juce::File& folder, const TestSong& song)
{
    testing_support::SongRecipe recipe;
    recipe.bpm = song.bpm;
    recipe.keyIndex = song.keyIndex;
    recipe.drums = song.drums;
    recipe.seconds = song.seconds;
    // A fixed seed for each key makes the generated song the same in each run.
    recipe.seed = (juce::uint32) song.keyIndex + 7;
    const auto target = folder.getChildFile (song.name);
    // A WAV target is written directly. The other formats are encoded from a temporary WAV whose
    // name is not yet taken in the folder, so no song is overwritten.
    const auto wav = target.hasFileExtension ("wav") ? target : folder.getNonexistentChildFile ("pcm", ".wav");
    if (! testing_support::writeWavFile (testing_support::generateSong (recipe), wav))
        return {};
    if (wav == target)
        return target;
    // In lower case, so that "TECHNO.MP3" is recognised as an MP3.
    const auto ext = target.getFileExtension().toLowerCase();
    int result = -1;
    if (ext == ".aif" || ext == ".aiff")
        result = testing_support::runCommand ({ "sox", "-q", wav.getFullPathName(), "-t", "aiff", target.getFullPathName() });
    else if (ext == ".mp3")
        result = testing_support::runCommand ({ "lame", "--quiet", "-b", "192", wav.getFullPathName(), target.getFullPathName() });
    else
        result = testing_support::runCommand ({ "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "aac",
                                                "-b:a", "192k", target.getFullPathName() });
    // Must go before the folder is imported, or it would be found and counted as a song of its
    // own.
    wav.deleteFile();
    // An encoder that fails gives an empty File, which the callers catch with existsAsFile.
    return result == 0 ? target : juce::File();
}

// Hands the analysis thread's results on as the main component does and
// records what it saw.
struct ResultReceiver : public ListViewActionListener
{
    juce::StringArray events;
    juce::Array<int> accepted, removed;

    void songAnalysisProgress (int, int id, int percent) override
    {
        const auto e = "progress " + juce::String (id);
        if (! events.contains (e)) // once per song is enough for the order
            events.add (e);
        lastPercent[id] = percent;
    }

    void songAnalyzed (int, int id) override
    {
        events.add ("analysed " + juce::String (id));
        // Takes the copy out of the thread and applies it to the library. The outcomes none and
        // kept enter neither list, so a test waiting for both lists to fill would time out on
        // them.
        const auto outcome = AnalysisResults::takeAnalyzedSong (id);
        if (outcome == AnalysisResults::Outcome::accepted)
            accepted.add (id);
        else if (outcome == AnalysisResults::Outcome::removed)
            removed.add (id);
    }

    void songAnalysisFailed (int) override
    {
        // One message can stand for several failed songs, so the whole batch is taken and the
        // number noted in the event.
        const auto ids = AnalysisResults::takeFailedSongs();
        events.add ("failed " + juce::String (ids.size()));
        removed.addArray (ids);
    }

    std::map<int, int> lastPercent;
};

class ImportPipelineTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Settings::initSettings();
        // These three must be set before the import: the first test expects tempo and key in the
        // files' tags and the key in the comments.
        Settings::setWriteBpmToTag (true);
        Settings::setWriteKeyToTag (true);
        Settings::setKeyToComments (2);
        music = testing_support::makeTestFolder ("Music");
    }
    void TearDown() override
    {
        // The thread must have ended before the settings and the library it works with are taken
        // down.
        stopImportThread();
        Settings::shutdownSettings();
        LibraryTest::TearDown();
    }

    // Call it before the import, which starts the analysis, and again after stopImportThread,
    // because that deletes the thread object together with its listeners.
    void listen()
    {
        ImportAnalyzeThread::getInstance()->addListener (&receiver);
    }

    juce::File music;
    ResultReceiver receiver;
};

// Listed in the order the import takes them, WAV, AIFF, MP3, M4A, and not by name. The first test
// compares the order of the results with this array.
const TestSong firstSongs[] = {
    { "house.wav", 124.0, 10, testing_support::DrumStyle::fourOnTheFloor, 24.0 },
    { "hiphop.aiff", 92.0, 17, testing_support::DrumStyle::backbeat, 26.0 },
    { "TECHNO.MP3", 130.0, 3, testing_support::DrumStyle::fourOnTheFloor, 24.0 },
    { "breaks.m4a", 128.0, 20, testing_support::DrumStyle::breakbeat, 24.0 },
};
} // namespace

TEST_F (ImportPipelineTest, FolderIsImportedAnalysedAndTagged)
{
    for (const auto& song : firstSongs)
        ASSERT_TRUE (writeSong (music, song).existsAsFile()) << song.name;
    // Not a song, so the import must still count four.
    music.getChildFile ("readme.txt").replaceWithText ("not a song");
    listen();

    EXPECT_EQ (ImportProgressWindow::importFiles ({ music }), 4);
    ASSERT_EQ (library->getNumSongs(), 4);
    juce::Array<int> ids;
    for (const auto& song : firstSongs)
        ids.add (library->findSongIdByFile (music.getChildFile (song.name)));
    EXPECT_FALSE (ids.contains (-1));

    // Removed songs count as well, so a wrongly rejected song ends the wait at once and shows in
    // the next comparison.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.accepted.size() + receiver.removed.size() == 4; }, 120000));
    EXPECT_EQ (receiver.accepted, ids);

    // One song at a time, in the order of the import, each result after its progress.
    juce::StringArray order;
    // ResultReceiver notes progress once per song, so exactly two events each are expected, eight
    // in all. Two songs analysed side by side would mix them.
    for (int id : ids)
        order.addArray ({ "progress " + juce::String (id), "analysed " + juce::String (id) });
    EXPECT_EQ (receiver.events, order);

    for (int i = 0; i < 4; ++i)
    {
        const auto& expected = firstSongs[i];
        SCOPED_TRACE (expected.name);
        auto song = library->getSongCopy (ids[i]);
        ASSERT_NE (song, nullptr);
        EXPECT_EQ (song->getAnalysisState(), 0);
        // The measured tempo may be off by half a beat per minute; the tag below must hold the
        // rounded number, "124" for house.wav.
        EXPECT_NEAR (song->getBpm(), expected.bpm, 0.5);
        EXPECT_EQ (song->getKeyName(), keyNameOf (expected.keyIndex));
        EXPECT_GE (song->getNumBars (true), minimumBars);
        EXPECT_FALSE (song->getBeatVector().empty());
        EXPECT_EQ (song->getComments(), "Key: " + keyNameOf (expected.keyIndex) + " \n");

        const auto tags = testing_support::readTagsWithMutagen (song->getFile());
        EXPECT_EQ (tags["bpm"].toString(), juce::String (juce::roundToInt (expected.bpm)));
        // The key goes through keyTagText first, since the tag has its own spelling, while the
        // comments hold the name as keyNameOf gives it.
        EXPECT_EQ (tags["key"].toString(), keyTagText (keyNameOf (expected.keyIndex)));
    }
}

// A file of silence has no beat: its analysis fails and import takes it out of the
// library again, while the song beside it is analysed as usual.
TEST_F (ImportPipelineTest, SilenceIsRemovedAfterItsAnalysisFails)
{
    const TestSong song { "song.wav", 126.0, 4, testing_support::DrumStyle::fourOnTheFloor, 24.0 };
    ASSERT_TRUE (writeSong (music, song).existsAsFile());
    const auto silence = music.getChildFile ("silence.wav");
    ASSERT_EQ (testing_support::runCommand ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", silence.getFullPathName(),
                                              "trim", "0", "30" }),
               0);
    listen();

    EXPECT_EQ (ImportProgressWindow::importFiles ({ music }), 2);
    const int songId = library->findSongIdByFile (music.getChildFile (song.name));
    const int silenceId = library->findSongIdByFile (silence);
    // One accepted and one removed are expected; the sum ends the wait whichever way each song
    // goes.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.accepted.size() + receiver.removed.size() == 2; }, 120000));
    EXPECT_EQ (receiver.accepted, juce::Array<int> { songId });
    EXPECT_EQ (receiver.removed, juce::Array<int> { silenceId });
    EXPECT_EQ (library->getNumSongs(), 1);
    EXPECT_TRUE (library->containsSong (songId));
}

TEST_F (ImportPipelineTest, ShutdownMidSongWarnsAndTheNextStartResumes)
{
    const TestSong songs[] = {
        { "first.wav", 120.0, 0, testing_support::DrumStyle::fourOnTheFloor, 90.0 },
        { "second.wav", 126.0, 15, testing_support::DrumStyle::fourOnTheFloor, 24.0 },
    };
    for (const auto& song : songs)
        ASSERT_TRUE (writeSong (music, song).existsAsFile());
    listen();
    ASSERT_EQ (ImportProgressWindow::importFiles ({ music }), 2);
    const int first = library->findSongIdByFile (music.getChildFile ("first.wav"));
    // Progress proves that the song is being analysed; stopping earlier could find the thread
    // idle, and no warning would be logged.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.events.contains ("progress " + juce::String (first)); }));

    // Shutdown, in its order: the thread, then the library.
    testing_support::CapturingLogger log;
    stopImportThread();
    EXPECT_TRUE (log.lines.contains ("Import Warning: Song 'first.wav' did not finish importing.\n"
                                     "If there were no errors, importing will resume upon next application start."))
        << log.lines.joinIntoString ("\n");
    // Saved after the stop, so the file on disk holds both songs as still to be analysed.
    ASSERT_TRUE (library->saveLibrary (false));
    LibraryManager::deleteInstance();

    // The next start.
    loadLibraryAtStartup();
    // The fixture's pointer still refers to the deleted instance and has to be fetched anew.
    library = LibraryManager::getInstance();
    ASSERT_EQ (library->getNumSongs(), 2);
    library->checkReanalysis();
    // The earlier thread object is gone, so the receiver is added to the new one before it starts.
    listen();
    // Emptied so that the wait below counts only what is accepted after the restart.
    receiver.accepted.clear();
    // True means that songs are pending again, although importFiles was not called a second time.
    EXPECT_TRUE (startImportThreadIfNeeded());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.accepted.size() == 2; }, 120000));
    for (const auto& song : songs)
    {
        // Looked up by file again, so the test does not depend on ids staying the same across the
        // restart.
        auto copy = library->getSongCopy (library->findSongIdByFile (music.getChildFile (song.name)));
        EXPECT_EQ (copy->getAnalysisState(), 0);
        EXPECT_NEAR (copy->getBpm(), song.bpm, 0.5) << song.name;
    }
}
