/*
 * Checks how finished and failed analyses are carried from the analysis thread into the library.
 * No analysis runs: the fixture puts a song in the library, then stores a made-up result or a
 * failed id directly in the thread object, and AnalysisResults takes it from there. What happens
 * next depends on the song's state in the library, new or being redone, and on the number of bars
 * found.
 */
#include "library/LibraryTestSupport.h"
#include "library/import/AnalysisResults.h"
#include "library/import/ImportAnalyzeThread.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace library_testing;
using AnalysisResults::Outcome;

namespace
{
class AnalysisResultsTest : public LibraryTest
{
protected:
    // The thread object is a singleton, so it is deleted here with the copies still stored in it;
    // otherwise they would reach the next test.
    void TearDown() override
    {
        ImportAnalyzeThread::deleteInstance();
        LibraryTest::TearDown();
    }

    // A library song in the given analysis state, with a grid of 20 bars in key 5.
    int addSong (const juce::String& name, int state)
    {
        juce::OwnedArray<SongItem> items;
        // The song is built with the id -1; the id the tests work with is the one addSongs
        // returns.
        auto* song = new SongItem (-1, recordFor (songFile (name)));
        song->setBarVector (bars (20));
        song->setKeyIndex (5);
        song->setAnalysisState (state);
        items.add (song);
        return library->addSongs (items)[0];
    }

    // Gives count + 1 entries four apart, because a bar needs its end as well: bars (7) is 0, 4,
    // ... 28, eight entries for seven bars.
    static std::vector<int32_t> bars (int count)
    {
        std::vector<int32_t> v;
        for (int i = 0; i <= count; ++i)
            v.push_back (i * 4);
        return v;
    }

    // The analysis thread's result for the song: `numBars` bars in key 9.
    void storeResult (int id, int numBars)
    {
        // Works on a copy, so the library keeps key 5 and its 20 bars until the result is taken.
        // The song must still be in the library at this point.
        auto copy = library->getSongCopy (id);
        copy->setBarVector (bars (numBars));
        copy->setKeyIndex (9);
        copy->setAnalysisState (0);
        ImportAnalyzeThread::getInstance()->storeAnalyzedSong (id, std::move (copy));
    }
};
} // namespace

TEST_F (AnalysisResultsTest, NewSongsByBarCount)
{
    struct Case { int bars; Outcome outcome; bool inLibrary; };
    // 7 and 8 sit on either side of the minimum length.
    const Case cases[] = { { 7, Outcome::removed, false }, { 8, Outcome::accepted, true }, { 30, Outcome::accepted, true } };
    for (const auto& c : cases)
    {
        const auto name = "new" + juce::String (c.bars) + ".wav";
        const int id = addSong (name, 1);
        storeResult (id, c.bars);
        // Set up before the take, since the message about a short song is logged during it.
        testing_support::CapturingLogger log;
        EXPECT_EQ (AnalysisResults::takeAnalyzedSong (id), c.outcome) << c.bars;
        EXPECT_EQ (library->containsSong (id), c.inLibrary) << c.bars;
        EXPECT_EQ (ImportAnalyzeThread::getInstance()->takeAnalyzedSong (id), nullptr) << "the copy is dropped";
        if (c.inLibrary)
        {
            const auto song = library->getSongCopy (id);
            EXPECT_EQ (song->getKeyIndex(), 9);
            EXPECT_EQ (song->getAnalysisState(), 0);
        }
        else
        {
            EXPECT_TRUE (log.lines.contains ("Analysis Failed: " + name
                                             + " - Songs must be at least 8 bars long to be imported into Torvo!"))
                << log.lines.joinIntoString ("\n");
        }
    }
}

TEST_F (AnalysisResultsTest, ASongDeletedMeanwhileChangesNothingAndItsCopyIsGone)
{
    const int id = addSong ("gone.wav", 1);
    const int other = addSong ("other.wav", 1);
    storeResult (id, 12);
    // Deleted only after the result was stored, so a copy without a library song is left waiting.
    library->removeSong (id);
    EXPECT_EQ (AnalysisResults::takeAnalyzedSong (id), Outcome::none);
    EXPECT_EQ (ImportAnalyzeThread::getInstance()->takeAnalyzedSong (id), nullptr);
    EXPECT_EQ (library->getNumSongs(), 1);
    EXPECT_TRUE (library->containsSong (other));
    EXPECT_EQ (AnalysisResults::takeAnalyzedSong (other), Outcome::none) << "no copy stored";
}

TEST_F (AnalysisResultsTest, ReanalysisTooShortOrFailedKeepsTheEarlierAnalysis)
{
    // A redo bit instead of state 1 makes the difference: the same 7 bars that get a new song
    // removed leave this one with its 20 bars and key 5.
    const int shortened = addSong ("short.wav", songinfo_t::redoTempoBit);
    storeResult (shortened, 7);
    testing_support::CapturingLogger log;
    EXPECT_EQ (AnalysisResults::takeAnalyzedSong (shortened), Outcome::kept);
    auto song = library->getSongCopy (shortened);
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->getBarVector(), bars (20));
    EXPECT_EQ (song->getKeyIndex(), 5);
    EXPECT_EQ (log.lines.size(), 1) << "the failure is logged";

    // Both songs fail alike and differ only in state, so the returned list holds just the new one.
    const int failedOld = addSong ("oldfail.wav", songinfo_t::redoKeyBit);
    const int failedNew = addSong ("newfail.wav", 1);
    auto* thread = ImportAnalyzeThread::getInstance();
    thread->addFailedSong (failedOld);
    thread->addFailedSong (failedNew);
    EXPECT_EQ (AnalysisResults::takeFailedSongs(), juce::Array<int> { failedNew });
    EXPECT_TRUE (library->containsSong (failedOld));
    EXPECT_FALSE (library->containsSong (failedNew));
    EXPECT_EQ (library->getSongCopy (failedOld)->getKeyIndex(), 5);
    EXPECT_TRUE (AnalysisResults::takeFailedSongs().isEmpty()) << "the list was emptied";
}
