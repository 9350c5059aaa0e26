/*
 * Checks writing a session to disk, reading it back and storing it in a zip. SetUp() fills the
 * playlist with three songs and shifts one mix point, so each test starts from a session that
 * differs from a new one. The tests then use the document's file calls and compare title, version,
 * model dump and the alerts collected by the scripted dialogs.
 */
#include "mix/EditTestSupport.h"

using namespace edit_testing;

namespace
{
class SessionDocumentFile : public SessionTest
{
protected:
    juce::File folder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("sessions"); }

    void SetUp() override
    {
        SessionTest::SetUp();
        folder().createDirectory();
        addToPlaylist (0, addLibrarySongs (3));
        auto s = arrangement->getMixSettings (1);
        s.mixPoint = 5.0;
        panel.postMixEdit (1, s);
        deliver();
    }

    testing_support::ScopedScriptedDialogs dialogs;
};
} // namespace

TEST_F (SessionDocumentFile, SaveNamesTheDocumentAndLoadGivesTheSessionBack)
{
    const auto file = folder().getChildFile ("Friday Mix.msf");
    // Differs from the 1.2.24 that newSession() sets, so finding 1.2.20 after the load proves that
    // the version came from the file.
    document->setVersionString ("1.2.20");
    const auto saved = dumpModel (false);
    ASSERT_EQ (document->saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);
    EXPECT_EQ (document->getDocumentTitle(), "Friday Mix");
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_EQ (document->getFile(), file);

    document->newSession();
    EXPECT_EQ (document->getVersionString(), "1.2.24");
    const auto result = document->loadFrom (file, false, false);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (document->getDocumentTitle(), "Friday Mix");
    EXPECT_EQ (document->getVersionString(), "1.2.20");
    EXPECT_EQ (dumpModel (false), saved);
    EXPECT_TRUE (dialogs->alerts.empty());

    // A song file gone since: the load names it.
    const auto songFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("music/song1.wav");
    // A missing song file does not fail the load: the result stays ok and one alert reports it.
    // The alert list was empty just before, so the count of 1 belongs to this load alone.
    ASSERT_TRUE (songFile.deleteFile());
    document->newSession();
    ASSERT_TRUE (document->loadFrom (file, false, false).wasOk());
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "File Not Found");
    EXPECT_EQ (dialogs->alerts[0].button, "Okay");
    EXPECT_TRUE (dialogs->alerts[0].message.contains ("'song1.wav'"));
}

TEST_F (SessionDocumentFile, AFailedSaveKeepsTheTitleAndSaysWhy)
{
    const auto good = folder().getChildFile ("Kept.msf");
    ASSERT_EQ (document->saveAs (good, false, false, false), juce::FileBasedDocument::savedOk);

    const auto blocker = folder().getChildFile ("not a folder");
    // A plain file now stands where the target's parent folder would have to be, so New.msf cannot
    // be created below it.
    blocker.replaceWithText ("x");
    const auto result = document->saveDocument (blocker.getChildFile ("New.msf"));
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("An error occurred while saving mix session - "))
        << result.getErrorMessage();
    EXPECT_EQ (document->getDocumentTitle(), "Kept");
}

TEST_F (SessionDocumentFile, AFileThatIsNotASessionFailsAndLeavesTheTitle)
{
    // Drops the songs from SetUp() first, so that zero songs at the end means the failed load
    // added none.
    document->newSession();
    const auto bad = folder().getChildFile ("Broken.msf");
    bad.replaceWithText ("this is not a session");
    const auto result = document->loadDocument (bad);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("An error occurred while loading mix session"))
        << result.getErrorMessage();
    EXPECT_EQ (document->getDocumentTitle(), "");
    EXPECT_EQ (arrangement->getNumSongs(), 0);
}

TEST_F (SessionDocumentFile, CollectAndZipStoresTheSessionUnderItsTitle)
{
    ASSERT_EQ (document->saveAs (folder().getChildFile ("Party.msf"), false, false, false),
               juce::FileBasedDocument::savedOk);
    // Named differently from the session, so the entry Party.msf shows that the name inside comes
    // from the title and not from the archive.
    const auto zip = folder().getChildFile ("Anything.zip");
    document->collectAndZip (zip);
    juce::ZipFile archive (zip);
    ASSERT_GT (archive.getNumEntries(), 0);
    EXPECT_NE (archive.getEntry ("Party.msf"), nullptr);
    EXPECT_TRUE (dialogs->alerts.empty());
}
