// The tempo, key and groove editor over a generated song in the library:
// typed tempos, the 8-bar refusal, key and groove, Restore and applying.
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "editor/MiniTransport.h"
#include "library/LibraryManager.h"
#include "panes/SongMixInfoEditor.h"
#include "support/CommandFixtures.h"
#include "support/FakeMixGraph.h"
#include "support/GeneratedMix.h"
#include "support/GuiDriver.h"
#include "support/SongEditorFixture.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// The editor, its mini transport and the temporary folder come from the base class. Tests call
// show first, since the editor has no song to work on before that.
class SongMixInfoEditorTest : public SongEditorTest
{
protected:
    // A generated song at `bpm` of `seconds`, in the library, shown in the editor.
    ReferenceCountedSongItem::Ptr show (double bpm, double seconds, int groove = 2)
    {
        // Tempo and length are part of the file name, so songs that differ in either do not
        // overwrite each other.
        auto recipe = makeRecipe (bpm, DrumStyle::fourOnTheFloor, 3, 7, seconds);
        auto item = generatedSongItem (recipe, folder.file ("song" + juce::String (bpm) + "_" + juce::String (seconds) + ".wav"));
        item->setGrooveMode (groove);
        item->setKeyIndex (3);
        item->setKeyName ("C Maj");
        return showInEditor (std::move (item), false);
    }

    // Sets the text silently and then calls the Return handler directly, so the edit runs before
    // this returns and needs no keyboard focus.
    void type (const juce::String& text)
    {
        editor->getBpmField().setText (text, juce::dontSendNotification);
        editor->textEditorReturnKeyPressed (editor->getBpmField());
    }

};
} // namespace

TEST_F (SongMixInfoEditorTest, TypedTemposAreFoldedAndTheBarsFollow)
{
    ScopedScriptedDialogs dialogs;
    // 40 seconds leave room for the slowest row below: 60 BPM gives 40 beats, or 10 bars, which is
    // still above the minimum of 8.
    auto song = show (120.0, 40.0);
    EXPECT_EQ (editor->getBpmField().getText(), "120.00");
    // A copy, because the edits below change the song in place and the old bar count is compared
    // at the end.
    const auto oldBars = song->getBarVector();

    // The rows run one after another on the same song. The last one has to return to 120 BPM, or
    // the bar count could not match the one taken before the loop.
    const struct
    {
        const char* typed;
        double beatTime;
        const char* shown;
    } cases[] = {
        { "300", 400000.0, "150.00" },
        { "45", 666666.5, "90.00" },
        { "0", 1000000.0, "60.00" },
        { ".", 1000000.0, "60.00" },
        { "120", 500000.0, "120.00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        type (c.typed);
        // A field showing the same text as before is no edit: force one through setBpm's road.
        EXPECT_DOUBLE_EQ (editor->getSong()->getBeatTime(), c.beatTime);
        // The field shows the folded tempo and not what was typed: 300 becomes 400,000
        // microseconds, and 60,000,000 / 400,000 is 150.
        EXPECT_EQ (editor->getBpmField().getText(), c.shown);
        EXPECT_GE (editor->getSong()->getNumBars (true), SongMixInfoEditor::minimumBars);
    }
    EXPECT_TRUE (dialogs->alerts.empty());
    // The same tempo again re-tracks to the same grid.
    EXPECT_EQ (editor->getSong()->getBarVector().size(), oldBars.size());
    // The shared song is the window's: the editor edits it in place.
    EXPECT_EQ (editor->getSong().get(), song.get());
}

TEST_F (SongMixInfoEditorTest, AnEditLeavingFewerThanEightBarsIsRefused)
{
    ScopedScriptedDialogs dialogs;
    show (120.0, 20.0); // 10 bars at 120, 5 at 60
    type ("60");
    // Stops the test here if no alert came, since the lines below index the first one.
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Song Edit Failed");
    EXPECT_EQ (dialogs->alerts[0].button, "Okay");
    EXPECT_EQ (dialogs->alerts[0].message, "Songs must be at least 8 bars long. Song changes will be discarded.");
    // A refused edit is rolled back in both places, the song's beat time and the text of the
    // field.
    EXPECT_DOUBLE_EQ (editor->getSong()->getBeatTime(), 500000.0);
    EXPECT_EQ (editor->getBpmField().getText(), "120.00");
}

TEST_F (SongMixInfoEditorTest, EscapeAndAnEmptyFieldGoBackToTheSavedText)
{
    ScopedScriptedDialogs dialogs;
    auto song = show (120.0, 40.0);
    // Set without notification and without Return, so 99 is still an unconfirmed text when Escape
    // arrives.
    editor->getBpmField().setText ("99", juce::dontSendNotification);
    editor->textEditorEscapeKeyPressed (editor->getBpmField());
    EXPECT_EQ (editor->getBpmField().getText(), "120.00");
    // Return on an empty field counts as no edit, unlike "0" or ".", which are read as a tempo of
    // 0 and end up at 60 BPM.
    type ("");
    EXPECT_EQ (editor->getBpmField().getText(), "120.00");
    EXPECT_DOUBLE_EQ (song->getBeatTime(), 500000.0);
}

TEST_F (SongMixInfoEditorTest, KeyChangesAtOnceAndApplyCopiesOnlyWhatDiffers)
{
    ScopedScriptedDialogs dialogs;
    auto song = show (120.0, 40.0);
    // A separate copy from the library to apply the edits to. applyToSong returns whether it had
    // anything to copy, so it is false before the first edit.
    auto target = LibraryManager::getInstance()->getSongCopy (song->getId());
    EXPECT_FALSE (editor->applyToSong (*target));

    // Id -1 stands for key index 0. The synchronous notification runs the editor's handler inside
    // this call, so the song can be checked on the next line.
    editor->getKeyBox().setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (song->getKeyIndex(), 0);
    EXPECT_EQ (song->getKeyName(), "A Maj");
    // Minor keys start at 12 and C is the third semitone above A, so C Min is 12 + 3 = 15.
    editor->getKeyBox().setSelectedId (15, juce::sendNotificationSync);
    EXPECT_EQ (song->getKeyName(), "C Min");
    EXPECT_TRUE (editor->applyToSong (*target));
    EXPECT_EQ (target->getKeyIndex(), 15);
    EXPECT_EQ (target->getKeyName(), "C Min");
    EXPECT_DOUBLE_EQ (target->getBeatTime(), song->getBeatTime());
    // The first call made the two songs equal, so a second one finds no difference.
    EXPECT_FALSE (editor->applyToSong (*target));

    // An unknown key shows no choice.
    song->setKeyIndex (-1);
    // The key was set on the song behind the editor's back, so the box has to be told to read it
    // again.
    editor->refreshFromSong();
    EXPECT_EQ (editor->getKeyBox().getSelectedId(), 0);
    EXPECT_EQ (editor->getKeyBox().getText(), "");
}

TEST_F (SongMixInfoEditorTest, AFailedRestoreLeavesTheGroove)
{
    ScopedScriptedDialogs dialogs;
    // Groove 3 differs from the default of show, which is 2, so a groove put back to that default
    // would be noticed.
    auto song = show (120.0, 40.0, 3);
    EXPECT_EQ (editor->getGrooveBox().getSelectedId(), 3);
    const auto aside = song->getFile().getSiblingFile ("aside.wav");
    // With its file moved away the song cannot be read again, which makes Restore fail.
    ASSERT_TRUE (song->getFile().moveFileTo (aside));
    editor->getRestoreButton().triggerClick();
    // triggerClick posts its click as a message, so nothing happens until the queue is run.
    drainMessages (200);
    EXPECT_EQ (song->getGrooveMode(), 3);
    EXPECT_EQ (editor->getGrooveBox().getSelectedId(), 3);
    auto target = LibraryManager::getInstance()->getSongCopy (song->getId());
    EXPECT_FALSE (editor->applyToSong (*target));
}

TEST_F (SongMixInfoEditorTest, TheThreeViewSettingsAreStoredWhenTheEditorGoes)
{
    show (120.0, 40.0);
    editor->getShowBarsToggle().setToggleState (false, juce::sendNotificationSync);
    editor->getShowBeatsToggle().setToggleState (true, juce::sendNotificationSync);
    editor->getZoomSlider().setValue (0.9, juce::sendNotificationSync);
    // The settings are read after the editor has been destroyed, so the checks also cover values
    // that are written as late as its destructor.
    editor.reset();
    EXPECT_FALSE (Settings::getSongInfoShowBars());
    EXPECT_TRUE (Settings::getSongInfoShowBeats());
    EXPECT_NEAR (Settings::getSongInfoZoomFactor(), 0.9, 1e-9);
    // The second editor gets a fresh transport by raw pointer. It is a local and goes before the
    // fixture's transport does.
    mini = std::make_unique<MiniTransport>();
    SongMixInfoEditor again (mini.get());
    EXPECT_FALSE (again.getShowBarsToggle().getToggleState());
    EXPECT_NEAR (again.getZoomSlider().getValue(), 0.9, 1e-9);
}
