/*
 * Tests which songs the library marks and queues for a new analysis once its loaded version is
 * known, and the windows that analyse a single song. The fixture swaps the library's
 * queueForAnalysis for a recorder, so the library tests look at the queued ids and the songs'
 * states instead of waiting for an analysis. The options dialog blocks its caller, so a
 * DialogScript has to be armed before the call that opens it. The single-song tests call run()
 * directly and check the window's result afterwards.
 */
#include "library/analysis/AnalyzeProgressWindow.h"
#include "library/LibraryTestSupport.h"
#include "support/SongGenerator.h"

using namespace library_testing;

namespace
{
// Searches depth first and returns the first match, looking inside a child before moving to its
// next sibling. The parent itself is not compared, and null means no such name below it.
juce::Component* findByName (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
    {
        if (c->getName() == name)
            return c;
        if (auto* found = findByName (*c, name))
            return found;
    }
    return nullptr;
}

// Answers the next "ReAnalyzer Options" dialog: clicks the named toggles, then a button.
struct DialogScript
{
    juce::StringArray toggles;
    juce::String button;
    bool shown = false;

    // The posted message is handled once the dialog's own message loop runs, so this comes before
    // the blocking call. The message holds a pointer to the script, which must therefore stay
    // alive until it has answered. While no dialog is up, answer() posts itself again.
    void arm()
    {
        juce::MessageManager::callAsync ([this] { answer(); });
    }

    void answer()
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        if (modal == nullptr)
        {
            arm(); // not up yet
            return;
        }
        shown = true;
        for (const auto& t : toggles)
            if (auto* b = dynamic_cast<juce::Button*> (findByName (*modal, t)))
                b->triggerClick();
        // triggerClick only posts a click, so the button is looked up in a later message, behind
        // the toggles' clicks. Pressed at once, it could close the dialog before the choices were
        // taken in.
        juce::MessageManager::callAsync ([modal, name = button] {
            if (auto* b = dynamic_cast<juce::Button*> (findByName (*modal, name)))
                b->triggerClick();
        });
    }
};

class ReAnalysisTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        library->queueForAnalysis = [this] (int id, bool start) { queued.add ({ id, start }); };
    }

    int addSongInState (int state, const juce::String& name)
    {
        // The song goes in with id -1; the id to use afterwards is the one addSongs returns.
        auto record = recordFor (songFile (name));
        record.inProgress = state;
        juce::OwnedArray<SongItem> items;
        items.add (new SongItem (-1, record));
        return library->addSongs (items)[0];
    }

    int stateOf (int id) { return library->getSongCopy (id)->getAnalysisState(); }

    juce::Array<std::pair<int, bool>> queued;
};
} // namespace

TEST (LibraryReAnalyzer, MarksThePassesToRedo)
{
    // In a state, 2 marks the tempo pass and 4 the key pass, and new marks are added to those
    // already there: state 2 with key chosen becomes 6. State 1, a song still waiting for its
    // first analysis, stays 1 whatever is chosen.
    const struct
    {
        int state;
        bool tempo, key;
        int marked;
    } cases[] = {
        { 0, true, true, 6 }, { 0, true, false, 2 }, { 0, false, true, 4 }, { 1, true, true, 1 },
        { 6, true, true, 6 }, { 2, false, true, 6 }, { 4, true, false, 6 }, { 0, false, false, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LibraryReAnalyzerProgressWindow::markedState (c.state, c.tempo, c.key), c.marked)
            << c.state << " " << c.tempo << c.key;
    EXPECT_EQ (LibraryReAnalyzerProgressWindow::statusText (1, 3, "b.mp3"), "Song 2 of 3\n\nb.mp3");
}

TEST_F (ReAnalysisTest, OlderStoreOffersReAnalysisAndQueuesTheMarkedSongs)
{
    const int analysed = addSongInState (0, "analysed.wav");
    const int fresh = addSongInState (1, "fresh.wav");
    const int done = addSongInState (6, "done.wav");
    library->setLoadedVersion (14);

    // Both toggles start switched on, so clicking the key toggle leaves the tempo alone. The
    // analysed song goes from 0 to 2, while 1 and 6 stay as they are; all three are queued, with
    // start false.
    DialogScript script { { "key toggle button" }, "update button" };
    script.arm();
    library->checkReanalysis();
    EXPECT_TRUE (script.shown);
    EXPECT_TRUE (library->shouldReanalyzeTempo());
    EXPECT_FALSE (library->shouldReanalyzeKey());
    EXPECT_EQ (stateOf (analysed), 2);
    EXPECT_EQ (stateOf (fresh), 1);
    EXPECT_EQ (stateOf (done), 6);
    EXPECT_EQ (queued.size(), 3);
    for (const auto& [id, start] : queued)
        EXPECT_FALSE (start) << id;
}

TEST_F (ReAnalysisTest, CancelOrNoChoiceLeavesTheSongs)
{
    // The second script switches both toggles off and then confirms, which must have the same
    // effect as cancelling.
    for (const auto& script : { DialogScript { {}, "cancel button" },
                                DialogScript { { "bpm toggle button", "key toggle button" }, "update button" } })
    {
        // Each round needs a library without the songs and loaded version of the round before. The
        // new instance has no recorder yet, so it is installed again.
        LibraryManager::deleteInstance();
        library = LibraryManager::getInstance();
        library->queueForAnalysis = [this] (int id, bool start) { queued.add ({ id, start }); };
        queued.clear();
        const int id = addSongInState (0, "keep.wav");
        library->setLoadedVersion (3);
        auto s = script;
        s.arm();
        library->checkReanalysis();
        EXPECT_TRUE (s.shown);
        EXPECT_EQ (stateOf (id), 0);
        EXPECT_TRUE (queued.isEmpty());
    }
}

TEST_F (ReAnalysisTest, CurrentStoreAsksNothingButQueuesWaitingSongs)
{
    addSongInState (0, "a.wav");
    const int waiting = addSongInState (1, "b.wav");
    const int gone = addSongInState (1, "c.wav");
    songFile ("c.wav").deleteFile();
    // The scan has to come before the check, so that the library knows c.wav is gone and leaves it
    // out of the queue.
    library->scanForMissingFiles (false);
    library->setLoadedVersion (17);

    library->checkReanalysis();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    ASSERT_EQ (queued.size(), 1);
    EXPECT_EQ (queued[0].first, waiting);
    EXPECT_NE (queued[0].first, gone);

    // "--analyze" offers it for a current store too.
    DialogScript script { {}, "update button" };
    // No toggle is clicked, so both passes stay chosen: the analysed song gets 6, and the waiting
    // one keeps 1.
    script.arm();
    library->requestFullReanalysis();
    EXPECT_TRUE (script.shown);
    EXPECT_EQ (stateOf (waiting), 1);
    EXPECT_EQ (library->getSongCopy (library->findSongIdByFile (songFile ("a.wav")))->getAnalysisState(), 6);
}

namespace
{
juce::File generatedSong (const juce::String& name, double bpm)
{
    testing_support::SongRecipe recipe;
    recipe.bpm = bpm;
    recipe.seconds = 24.0;
    const auto file = songFile (name);
    testing_support::writeWavFile (testing_support::generateSong (recipe), file);
    return file;
}

std::unique_ptr<SongItem> songOf (const juce::File& file, int state)
{
    auto record = recordFor (file);
    record.inProgress = state;
    return std::make_unique<SongItem> (-1, record);
}
} // namespace

TEST_F (ReAnalysisTest, OneSongAnalysedAnewEndsAnalysed)
{
    const auto file = generatedSong ("restore.wav", 126.0);
    // A song without marks and one marked for both passes must end alike, in state 0.
    for (const int state : { 0, 6 })
    {
        auto song = songOf (file, state);
        song->setBeatTime (1000000.0);
        BpmDetector::Ptr detector (new BpmDetector (2));
        AnalyzeProgressWindow window (*song, &detector);
        // Called directly, run() does the work on this thread, so the results can be read as soon
        // as it returns.
        window.run();
        EXPECT_TRUE (window.wasSuccessful());
        EXPECT_EQ (window.getSong().getAnalysisState(), 0);
        EXPECT_NEAR (window.getSong().getBpm(), 126.0, 0.5);
        EXPECT_TRUE (detector->isFed()); // the caller's detector, fed for later bar re-analyses
        EXPECT_EQ (song->getBeatTime(), 1000000.0); // the caller's song is a copy

        // The bar pass takes the detector and the song that the first window left behind, so it
        // has to come second.
        BarAnalyzerProgressWindow bars (file, window.getSong(), &detector);
        bars.signalThreadShouldExit(); // no cancel button: the bar pass does not stop
        bars.run();
        EXPECT_TRUE (bars.wasSuccessful());
        // 24 seconds at 126 BPM are about 50 beats, or 12 bars of four, so 8 leaves room for bars
        // lost at the edges.
        EXPECT_GE (bars.getSong().getNumBars (true), 8.0);
    }
}

TEST_F (ReAnalysisTest, OneSongWindowFailsQuietlyOrOnCancel)
{
    testing_support::CapturingLogger log;
    {
        auto song = songOf (home().getChildFile ("gone.wav"), 0);
        AnalyzeProgressWindow window (*song, nullptr);
        window.run();
        EXPECT_FALSE (window.wasSuccessful());
        // A missing file shows only in wasSuccessful(); nothing may be written to the log.
        EXPECT_TRUE (log.lines.isEmpty());
    }
    {
        auto song = songOf (generatedSong ("cancel.wav", 120.0), 0);
        AnalyzeProgressWindow window (*song, nullptr);
        // Setting the exit flag before run() makes the cancel certain, with no race against the
        // analysis.
        window.signalThreadShouldExit();
        window.run();
        EXPECT_FALSE (window.wasSuccessful());
    }
}
