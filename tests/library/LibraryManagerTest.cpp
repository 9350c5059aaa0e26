/*
 * Checks what the song library does in memory when songs and saved mixes are added, removed,
 * edited, looked up and scanned. The tests work on the library pointer of the fixture, which has
 * to be fetched again after the instance is deleted. The library posts its messages to listeners
 * instead of calling them directly, so the message queue is drained before the recorded events are
 * compared. Song ids are given out by the library, so the tests keep the returned ids and use
 * made-up numbers for unknown songs.
 */
#include "common/ListViewActionBroadcaster.h"
#include "library/LibraryTestSupport.h"

using namespace library_testing;

TEST_F (LibraryTest, SongLimit)
{
    struct Case
    {
        int existing, given, kept, left;
        bool warned;
    };
    // With a limit of 20000, 19990 + 30 leaves room for 10, so 20 are handed back with a warning.
    // 19970 + 30 lands exactly on the limit and is no overflow, hence no warning. A full library
    // takes none of the 5.
    for (const auto& c : { Case { 19990, 30, 10, 20, true }, Case { 19970, 30, 30, 0, false }, Case { 20000, 5, 0, 5, true } })
    {
        SCOPED_TRACE (c.existing);
        // A new library for each case, or the songs of the case before would count too. The old
        // pointer is invalid once the instance is deleted.
        LibraryManager::deleteInstance();
        library = LibraryManager::getInstance();

        // One real file serves every song: the library does not look for duplicates.
        const auto file = songFile ("same.wav");
        const auto record = recordFor (file);
        {
            juce::OwnedArray<SongItem> fill;
            for (int i = 0; i < c.existing; ++i)
                fill.add (new SongItem (-1, record));
            ASSERT_EQ (library->addSongs (fill).size(), c.existing);
        }
        ASSERT_EQ (library->getNumSongs(), c.existing);

        testing_support::CapturingLogger log;
        juce::OwnedArray<SongItem> items;
        for (int i = 0; i < c.given; ++i)
            items.add (new SongItem (-1, record));
        // Read before the call, because addSongs takes the accepted songs out of the array:
        // items[10] in the first case is expected to be at the front afterwards. With nothing left
        // over, getFirst() on an empty array gives the null pointer expected here.
        auto* firstLeft = c.left > 0 ? items[c.kept] : nullptr;
        const auto ids = library->addSongs (items);
        EXPECT_EQ (ids.size(), c.kept);
        EXPECT_EQ (items.size(), c.left);
        EXPECT_EQ (items.getFirst(), firstLeft); // the caller keeps the rest, in order
        EXPECT_EQ (library->getNumSongs(), c.existing + c.kept);
        EXPECT_EQ (log.lines.contains ("Warning: Song Library Limit Reached. (20000)"), c.warned);
        for (int i = 1; i < ids.size(); ++i)
            EXPECT_EQ (ids[i], ids[i - 1] + 1);
    }

    // The library still holds 20000 songs from the last case. checkSongLimit returns true once the
    // limit is reached, and its argument decides whether the user is told as well.
    dialogs->alerts.clear();
    EXPECT_TRUE (library->checkSongLimit (false));
    EXPECT_TRUE (dialogs->alerts.empty());
    EXPECT_TRUE (library->checkSongLimit (true));
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Song Library Limit");
    EXPECT_EQ (dialogs->alerts[0].button, "Ok");
    EXPECT_EQ (dialogs->alerts[0].message, "You have reached the maximum of 20000 songs in your Torvo! library.");
}

TEST_F (LibraryTest, AddingKeepsOnlySongsWhoseFileExists)
{
    RecordingLibraryListener listener;
    library->addListener (&listener);

    juce::OwnedArray<SongItem> items;
    items.add (new SongItem (-1, recordFor (songFile ("here.wav"))));
    auto gone = songFile ("gone.wav");
    items.add (new SongItem (-1, recordFor (gone)));
    gone.deleteFile(); // deleted between the scan and the add
    items.add (new SongItem (-1, recordFor (songFile ("also here.wav"))));

    const auto ids = library->addSongs (items);
    // One id per song offered, with -1 in the place of the rejected one, so a result can be
    // matched to its song by position.
    ASSERT_EQ (ids.size(), 3);
    EXPECT_EQ (ids[1], -1);
    // The rejected song is taken from the caller too, unlike songs beyond the limit, which stay in
    // the array.
    EXPECT_TRUE (items.isEmpty());
    EXPECT_EQ (library->getNumSongs(), 2);
    EXPECT_TRUE (library->containsSong (ids[0]));
    EXPECT_TRUE (library->containsSong (ids[2]));
    EXPECT_FALSE (library->containsFile (gone));
    EXPECT_EQ (library->findSongIdByFile (songFile ("here.wav")), ids[0]);

    // Posted, never delivered on the spot.
    EXPECT_TRUE (listener.events.empty());
    testing_support::drainMessages();
    EXPECT_EQ (listener.events, (std::vector<juce::String> { "changed 1" }));

    juce::OwnedArray<SongItem> none;
    library->addSongs (none);
    testing_support::drainMessages();
    EXPECT_EQ (listener.events.size(), 1u);
    library->removeListener (&listener);
}

TEST_F (LibraryTest, RemovalMessages)
{
    RecordingLibraryListener listener;
    library->addListener (&listener);
    library->addListener (nullptr);
    const auto ids = addSongs (3);
    testing_support::drainMessages();
    listener.events.clear();

    // The unknown id in the middle must not stop the removal of ids[2]. removeSongs empties the
    // array it is given, so a caller that needs the ids later has to keep its own copy.
    juce::Array<int> request { ids[0], 999999, ids[2] };
    library->removeSongs (request);
    EXPECT_TRUE (request.isEmpty());
    EXPECT_EQ (library->getNumSongs(), 1);

    library->removeSong (ids[1]);
    library->removeSong (ids[1]); // unknown now: no message
    juce::Array<int> nothing { 424242 };
    library->removeSongs (nothing); // a message even when none was removed
    testing_support::drainMessages();
    // The message lists just the ids that were really removed, the later song first: ids[2] comes
    // before ids[0], and 999999 is left out.
    EXPECT_EQ (listener.events, (std::vector<juce::String> { "removed [" + juce::String (ids[2]) + "," + juce::String (ids[0]) + "]",
                                                             "removed [" + juce::String (ids[1]) + "]", "removed []" }));
    library->removeListener (&listener);
}

TEST_F (LibraryTest, UpdatesAndSongInformationEdits)
{
    RecordingLibraryListener listener;
    library->addListener (&listener);
    const auto ids = addSongs (2);
    testing_support::drainMessages();
    listener.events.clear();

    auto copy = library->getSongCopy (ids[0]);
    ASSERT_NE (copy, nullptr);
    copy->setTrack ("Edited");
    library->updateSong (ids[0], *copy);
    library->updateSong (777777, *copy); // unknown: nothing
    EXPECT_EQ (library->getSongInfo (ids[0]).track, "Edited");

    // From the playlist without apply-to-other-list: ignored.
    copy->setTrack ("From playlist");
    SongInformationListener::postSongChange (*library, 1, 0, false, *copy);
    testing_support::drainMessages();
    EXPECT_EQ (library->getSongInfo (ids[0]).track, "Edited");
    // With the flag set the same change is accepted. The message holds the song as it was when
    // posted: the copy gets another title and id before the queue is drained, yet ids[0] ends up
    // with "From playlist".
    SongInformationListener::postSongChange (*library, 1, 0, true, *copy);
    copy->setTrack ("From the library table");
    // The id inside the posted song picks the song to change, so this edit goes to ids[1].
    copy->setId (ids[1]);
    SongInformationListener::postSongChange (*library, 0, 1, false, *copy);
    testing_support::drainMessages();
    EXPECT_EQ (library->getSongInfo (ids[0]).track, "From playlist");
    EXPECT_EQ (library->getSongInfo (ids[1]).track, "From the library table");
    const juce::String a (ids[0]), b (ids[1]);
    // One message from updateSong and one from each accepted edit; the unknown id and the ignored
    // playlist edit leave no trace.
    EXPECT_EQ (listener.events, (std::vector<juce::String> { "updated " + a, "updated " + a, "updated " + b }));
    library->removeListener (&listener);
}

TEST_F (LibraryTest, CopiesAndLookUps)
{
    const auto ids = addSongs (3);
    juce::OwnedArray<SongItem> copies;
    // This item is there to be thrown away: getSongCopies replaces the contents of the array, so 3
    // copies are expected and not 4.
    copies.add (new SongItem());
    library->getSongCopies (copies);
    ASSERT_EQ (copies.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (copies[i]->getId(), ids[i]);
    copies[0]->setTrack ("changed copy");
    EXPECT_NE (library->getSongInfo (ids[0]).track, "changed copy");

    // Look-ups with an unknown id give an empty value instead of failing, so callers have to check
    // for it.
    EXPECT_EQ (library->getSongCopy (-5), nullptr);
    EXPECT_TRUE (library->getSongInfo (-5) == songinfo_t());
    EXPECT_EQ (library->getSongFile (-5), juce::File());
    EXPECT_FALSE (library->songFileExists (-5));
    EXPECT_TRUE (library->songFileExists (ids[1]));
    EXPECT_EQ (library->getDocumentTitle(), "Quillmoor Torvo! Library File");
    EXPECT_EQ (LibraryManager::getImportWildcard(), "*.wav;*.aif;*.aiff;*.mp3;*.mp4;*.m4a");
}

TEST_F (LibraryTest, SavedMixes)
{
    const auto mixFile = songFile ("my mix.wav");
    const int id = library->addSavedMix (recordFor (mixFile));
    EXPECT_GE (id, 0);
    EXPECT_EQ (library->addSavedMix (recordFor (home().getChildFile ("nothing.wav"))), -1);
    EXPECT_EQ (library->getNumSavedMixes(), 1);
    // Saved mixes are kept apart from the songs: containsSong and getSongCopy do not know the id,
    // while getSongFile and getSongInfo answer for both kinds.
    EXPECT_FALSE (library->containsSong (id));

    auto copy = library->getSavedMixCopy (id);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (library->getSongCopy (id), nullptr);
    juce::OwnedArray<SongItem> mixes;
    library->getSavedMixCopies (mixes);
    ASSERT_EQ (mixes.size(), 1);
    EXPECT_NE (dynamic_cast<savedMixItem*> (mixes[0]), nullptr);
    EXPECT_EQ (library->getSongFile (id), mixFile);
    EXPECT_EQ (library->getSongInfo (id).track, "my mix");

    EXPECT_FALSE (library->removeSavedMixByFile (home().getChildFile ("other.wav")));
    EXPECT_TRUE (library->removeSavedMixByFile (mixFile));
    EXPECT_EQ (library->getNumSavedMixes(), 0);
}

TEST_F (LibraryTest, RemovalRequestsFromTheTables)
{
    const auto ids = addSongs (2);
    const int mix = library->addSavedMix (recordFor (songFile ("mix.wav")));
    RecordingLibraryListener listener;
    library->addListener (&listener);

    library->songsRemovedFromList (playlistListType, { ids[0] });
    EXPECT_EQ (library->getNumSongs(), 2);
    // The mix vault may remove saved mixes and no songs, so the song id in the same request is
    // passed over.
    library->songsRemovedFromList (mixVaultListType, { ids[0], mix });
    EXPECT_EQ (library->getNumSongs(), 2);
    EXPECT_EQ (library->getNumSavedMixes(), 0);

    // Through the channel, as the library table sends it.
    ListViewActionBroadcaster table;
    table.addListener (library);
    table.sendSongsRemoved (libraryListType, { ids[1], 12345 });
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return library->getNumSongs() == 1; }));
    EXPECT_FALSE (library->containsSong (ids[1]));
    testing_support::drainMessages();
    EXPECT_TRUE (listener.events.empty()); // the tables remove their rows themselves
    table.removeListener (library);
    library->removeListener (&listener);
}

TEST_F (LibraryTest, FindMatchingSong)
{
    juce::OwnedArray<SongItem> items;
    items.add (new SongItem (-1, recordFor (songFile ("Track.mp3"), 200000000)));
    const auto ids = library->addSongs (items);

    // A tolerance of 0.1 allows a difference of 100000 in the stored length, and the limits count
    // as matches: 200100000 and 199900000 are found, one step further out is not.
    const std::pair<int64_t, bool> cases[] = { { 200100000, true }, { 199900000, true }, { 200100001, false },
                                               { 200000000, true }, { 199899999, false } };
    for (auto [length, matches] : cases)
    {
        songinfo_t query;
        query.location.name = "Track.mp3";
        // A different folder does not prevent a match; name and length decide.
        query.location.path = "/somewhere/else";
        query.length = length;
        EXPECT_EQ (library->findMatchingSong (query, 0.1), matches ? ids[0] : -1) << length;
    }
    songinfo_t other;
    other.location.name = "track.mp3"; // case-sensitive
    other.length = 200000000;
    EXPECT_EQ (library->findMatchingSong (other, 0.1), -1);
}

TEST_F (LibraryTest, ScanForMissingFiles)
{
    const auto ids = addSongs (3, "scan");
    library->addSavedMix (recordFor (songFile ("scan mix.wav")));
    songFile ("scan0.wav").deleteFile();
    songFile ("scan2.wav").deleteFile();
    testing_support::drainMessages();
    RecordingLibraryListener listener;
    library->addListener (&listener);

    // The first pass marks the missing songs and keeps them, the second removes them. The order
    // matters, since marking needs the songs still there.
    for (bool remove : { false, true })
    {
        juce::Array<double> progress;
        library->checkForMissingFiles (remove, [&progress] (double p) { progress.add (p); });
        EXPECT_EQ (progress.getLast(), 1.0);
        EXPECT_EQ (progress.getFirst(), 0.0);
        testing_support::drainMessages();
        EXPECT_EQ (listener.events, (std::vector<juce::String> { "changed 0" }));
        listener.events.clear();
        if (! remove)
        {
            EXPECT_EQ (library->getNumSongs(), 3);
            EXPECT_TRUE (library->getSongCopy (ids[0])->isMissing());
            EXPECT_FALSE (library->getSongCopy (ids[1])->isMissing());
            EXPECT_TRUE (library->getSongCopy (ids[2])->isMissing());
            // Missing ones are not waiting for analysis.
            EXPECT_FALSE (library->getSongIdsAwaitingAnalysis().contains (ids[0]));
        }
        else
        {
            EXPECT_EQ (library->getNumSongs(), 1);
            EXPECT_TRUE (library->containsSong (ids[1]));
            EXPECT_EQ (library->getNumSavedMixes(), 1);
        }
    }
    library->removeListener (&listener);
}

TEST_F (LibraryTest, PointingASongAtAnotherFile)
{
    auto first = songFile ("first.wav");
    const auto ids = addSongs (1, "point");
    juce::Array<std::pair<int, bool>> queued;
    library->queueForAnalysis = [&queued] (int id, bool start) { queued.add ({ id, start }); };
    RecordingLibraryListener listener;
    library->addListener (&listener);

    // Start from a song marked as missing, so that the cleared mark below is the work of
    // setSongFile.
    songFile ("point0.wav").deleteFile();
    library->checkForMissingFiles (false, [] (double) {});
    auto copy = library->getSongCopy (ids[0]);
    copy->setAnalysisState (1);
    library->updateSong (ids[0], *copy);

    const auto moved = songFile ("moved here.wav");
    library->setSongFile (ids[0], moved);
    library->setSongFile (31337, moved); // unknown: nothing
    auto after = library->getSongCopy (ids[0]);
    EXPECT_EQ (after->getFile(), moved);
    EXPECT_FALSE (after->isMissing());
    EXPECT_EQ (after->getLocationPath(), moved.getParentDirectory().getFullPathName());
    EXPECT_EQ (after->getFileName(), "moved here.wav");
    EXPECT_EQ (after->getTrack(), "moved here.wav");
    ASSERT_EQ (queued.size(), 1);
    EXPECT_EQ (queued[0], std::make_pair (ids[0], true));

    testing_support::drainMessages();
    // Just the last message is compared, because the scan and updateSong have posted theirs to the
    // same queue.
    EXPECT_EQ (listener.events.back(), "updated " + juce::String (ids[0]));
    library->removeListener (&listener);
}

TEST_F (LibraryTest, IdsComeFromOneCounter)
{
    const auto a = addSongs (2);
    LibraryManager::deleteInstance();
    library = LibraryManager::getInstance();
    const auto b = addSongs (1);
    EXPECT_GT (b[0], a[1]); // not reused after the library is made again
    EXPECT_EQ (LibraryManager::getInstance(), library);
    EXPECT_EQ (getLibraryManager(), library);
}
