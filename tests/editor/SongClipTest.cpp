// Song clips on the timeline: tempo-mapped waveforms, segment colours, state
// and the clip's menu, with real audio files behind the clips.
#include "editor/AutomationController.h"
#include "editor/AutomationPopupMenuItem.h"
#include "editor/MixBoundingBox.h"
#include "editor/TempoAudioThumbnail.h"
#include "library/audio/AudioFormatRegistry.h"
#include "support/ClipTimelineFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
const juce::Colour lightGrey (211, 211, 211);

bool isInk (juce::Colour c)
{
    return colourDistance (c, juce::Colours::white) > 90 && colourDistance (c, lightGrey) > 90;
}

// Columns of the image whose pixel on row y is waveform.
juce::Array<int> inkColumns (const juce::Image& image, int y, int from, int to)
{
    juce::Array<int> columns;
    for (int x = juce::jmax (from, 0); x < juce::jmin (to, image.getWidth()); ++x)
        if (isInk (image.getPixelAt (x, y)))
            columns.add (x);
    return columns;
}

struct MenuEntry
{
    int id;
    juce::String text;
    bool header, separator, custom, ticked, enabled;
};

juce::Array<MenuEntry> entriesOf (juce::PopupMenu& menu)
{
    juce::Array<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        auto* custom = dynamic_cast<AutomationPopupMenuItem*> (item.customComponent.get());
        entries.add ({ item.itemID, custom != nullptr ? custom->getText() : item.text, item.isSectionHeader,
                       item.isSeparator, item.customComponent != nullptr,
                       custom != nullptr ? custom->isTicked() : item.isTicked, item.isEnabled });
    }
    return entries;
}
} // namespace

class SongClipTest : public ClipTimelineTest
{
protected:
    // A right-click on the clip through the window, answered by the script.
    void rightClick (juce::Component& c, juce::Point<int> at) { GuiDriver (c).rightClick (at); }

    // Where the clip plays alone (right of the transition box), away from its envelopes; scrolled into view.
    juce::Point<int> quietSpot (ArrangementThumbnailClip& c)
    {
        const int x = soloStart (c) + 30;
        if (x < viewport.getViewPositionX() - c.getX() || x > viewport.getViewPositionX() - c.getX() + 600)
        {
            viewport.setViewPosition (c.getX() + x - 100, 0);
            drainMessages (20);
        }
        return { x, c.getHeight() - 6 };
    }

    // Where the clip stops playing (the end of the next transition), in its coordinates.
    int playedEnd (ArrangementThumbnailClip& c)
    {
        const juce::ScopedLock sl (view->getSegmentLock());
        bool seen = false;
        for (auto& [x, ids] : view->getClipSegments())
        {
            seen = seen || ids.contains (c.getSongId());
            if (seen && ! ids.contains (c.getSongId()))
                return x - c.getX();
        }
        return c.getWidth();
    }

    // The first x of the clip where it plays alone, in its coordinates.
    int soloStart (ArrangementThumbnailClip& c)
    {
        const juce::ScopedLock sl (view->getSegmentLock());
        for (auto& [x, ids] : view->getClipSegments())
            if (ids.size() == 1 && ids.getFirst() == c.getSongId())
                return x - c.getX();
        return 0;
    }

    // Two tone songs at 0.05 s per pixel, scrolled so that the second clip's
    // overlap boundary lies 300 pixels into the view; the clip, or none when the
    // boundary is too near its left edge.
    ArrangementThumbnailClip* showOverlapBoundary()
    {
        setZoom (0.05);
        addAudioSongsToMix (2, 120.0, 24, 4, Sound::tone);
        auto* c = clip (1);
        const int boundary = soloStart (*c);
        if (boundary <= 3)
            return nullptr;
        viewport.setViewPosition (juce::jmax (0, c->getX() + boundary - 300), 0);
        drainMessages (20);
        return c;
    }

    ScopedScriptedDialogs dialogs;
};

TEST_F (SongClipTest, ClicksLieOnTheirTimelineBeatsUnderAHandEditedTempoRamp)
{
    constexpr int firstBarBeat = 3;
    // The click song comes first and the first song is put before it later, so
    // its clip must follow the move (its beat origin stops being 0).
    addToPlaylist (0, addAudioSongs (1, 120.0, 14, firstBarBeat));
    addToPlaylist (1, addAudioSongs (1, 126.0, 10, 4));
    drainMessages (100);
    addToPlaylist (0, addAudioSongs (1, 124.0, 12, 4));
    drainMessages (100);

    // A ramp from 95 to 165 BPM over the first 200 beats, as a user would draw it.
    auto* map = arrangement->getTempoMap();
    map->setMapChanged (true);
    map->setPoints ({ { 0.0, std::log10 (95.0) }, { 200.0, std::log10 (165.0) }, { 360000.0, std::log10 (165.0) } });
    arrangement->notifyAutomationChanged (-1, AutomationType::masterTempo);
    drainMessages (100);
    waitForThumbnails();

    const double start = arrangement->getSongStartBeat (1);
    auto song = arrangement->copySongAt (1);
    ASSERT_EQ (song->getOneBeatIndex(), firstBarBeat);
    const int numBeats = (int) song->getBeatVector().size();

    for (double spp : { 0.04, 0.01, 0.0025 })
    {
        setZoom (spp);
        auto* c = clip (1);
        for (double share : { 0.0, 0.45 })
        {
            viewport.setViewPosition (juce::jmax (0, c->getX() + (int) (share * c->getWidth()) - 20), 0);
            drainMessages (20);
            const auto visible = c->getContentBounds();
            const auto image = snapshot (*c);
            const int laneTop = 2, laneHeight = c->getHeight() - 4;
            const int row = laneTop + (int) (laneHeight * 0.3);
            const auto ink = inkColumns (image, row, visible.getX(), visible.getRight());

            // Past the next song's transition the tail is drawn in the faint "other" fill.
            const int end = playedEnd (*c);
            int checked = 0;
            for (int beat = 0; beat < numBeats; ++beat)
            {
                const double t = timebase->beatToTime (start - firstBarBeat + beat);
                const int expected = (int) (t / spp) - c->getX();
                if (expected < visible.getX() + 2 || expected >= juce::jmin (visible.getRight(), end) - 2 || expected < 2)
                    continue;
                int nearest = 1 << 20;
                for (int x : ink)
                    nearest = juce::jmin (nearest, std::abs (x - expected));
                EXPECT_LE (nearest, 1) << "beat " << beat << " at " << spp << " s/px, expected column " << expected;
                ++checked;
            }
            EXPECT_GE (checked, 2) << spp;
            // Nothing drawn where no click is.
            for (int x : ink)
            {
                bool nearClick = false;
                for (int beat = 0; beat < numBeats && ! nearClick; ++beat)
                    nearClick = std::abs ((int) (timebase->beatToTime (start - firstBarBeat + beat) / spp) - c->getX() - x) <= 2;
                EXPECT_TRUE (nearClick) << "ink at column " << x << " at " << spp << " s/px";
                if (! nearClick)
                    break;
            }
        }
    }
}

TEST_F (SongClipTest, AnOverlapBoundarySplitsTheColoursAtItsPixel)
{
    auto* c = showOverlapBoundary();
    ASSERT_NE (c, nullptr);
    const int boundary = soloStart (*c);
    const auto image = snapshot (*c);
    const int centre = 2 + (c->getHeight() - 4) / 2;
    const int bottom = c->getHeight() - 5;

    const auto overlapWave = image.getPixelAt (boundary - 1, centre);
    const auto soloWave = image.getPixelAt (boundary, centre);
    EXPECT_LT (overlapWave.getGreen(), 60) << "dark blue in the overlap";
    EXPECT_GT (soloWave.getGreen(), 110) << "accent blue alone";
    EXPECT_GT (soloWave.getBlue(), 170);
    EXPECT_LE (colourDistance (image.getPixelAt (boundary - 1, bottom), lightGrey), 6);
    EXPECT_LE (colourDistance (image.getPixelAt (boundary, bottom), juce::Colours::white), 6);
}

TEST_F (SongClipTest, ARepaintOfNarrowStripsDrawsWhatTheWholeClipDrawsThere)
{
    // Strips across the overlap boundary, in the solo part well past it and over
    // the title: a repaint there walks chunks it does not draw, and must still
    // pick each chunk's colours and draw the title as a whole paint does (the
    // framework's anti-aliased border may differ by a level or two at a strip's edge).
    auto* c = showOverlapBoundary();
    ASSERT_NE (c, nullptr);
    const int boundary = soloStart (*c);
    auto paint = [&] (juce::Rectangle<int> strip) {
        juce::Image image (juce::Image::ARGB, c->getWidth(), c->getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (strip);
        c->paintEntireComponent (g, false);
        return image;
    };
    const auto whole = paint (c->getLocalBounds());
    const int left = juce::jmax (0, viewport.getViewPositionX() - c->getX());
    for (const auto strip : { juce::Rectangle<int> (boundary - 4, 0, 8, c->getHeight()),
                              juce::Rectangle<int> (boundary + 250, 0, 5, c->getHeight()),
                              juce::Rectangle<int> (left, 0, 40, 14) })
    {
        const auto part = paint (strip);
        int differing = 0;
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
                differing += colourDistance (whole.getPixelAt (x, y), part.getPixelAt (x, y)) > 6 ? 1 : 0;
        EXPECT_EQ (differing, 0) << strip.toString();
    }
}

TEST_F (SongClipTest, AnImportingSongIsDrawnAtThirtyPercentAndAGreyBorder)
{
    setZoom (0.05);
    addAudioSongsToMix (1, 120.0, 24, 4, Sound::tone);
    auto* c = clip (0);
    const int centre = 2 + (c->getHeight() - 4) / 2;
    const auto before = snapshot (*c);
    const auto full = before.getPixelAt (60, centre);
    // The 1-pixel border straddles the edge: half its colour over white.
    EXPECT_NEAR (before.getPixelAt (0, c->getHeight() / 2).getRed(), 128, 8);

    auto song = arrangement->copySongAt (0);
    song->setAnalysisState (1);
    arrangement->replaceSong (0, *song);
    drainMessages (50);
    const auto after = snapshot (*c);
    const auto dimmed = after.getPixelAt (60, centre);
    // 30 % of the colour over white.
    auto expected = [] (juce::uint8 v) { return (int) std::lround (v * 0.3 + 255 * 0.7); };
    EXPECT_NEAR (dimmed.getRed(), expected (full.getRed()), 8);
    EXPECT_NEAR (dimmed.getGreen(), expected (full.getGreen()), 8);
    EXPECT_NEAR (dimmed.getBlue(), expected (full.getBlue()), 8);
    EXPECT_NEAR (after.getPixelAt (0, c->getHeight() / 2).getRed(), 192, 8);
}

TEST (SongClipStates, TitleSuffixAndBorderFollowTheAnalysisStateAndTheOpenedFile)
{
    struct Case
    {
        int state;
        bool opened;
        const char* suffix;
        juce::Colour border;
    };
    const Case cases[] = {
        { 0, true, "", juce::Colours::black },
        { 0, false, " - FILE NOT FOUND", juce::Colours::black },
        { 1, true, " - Importing...", juce::Colour (128, 128, 128) },
        { 2, false, " - Updating...", juce::Colour (128, 128, 128) },
    };
    for (const auto& c : cases)
    {
        SongItem song;
        song.setAnalysisState (c.state);
        song.setFileLoaded (c.opened);
        EXPECT_EQ (AudioThumbnailClip::getStateSuffix (ClipPaintSong (song)), juce::String (c.suffix)) << c.state;
        EXPECT_EQ (AudioThumbnailClip::getBorderColour (ClipPaintSong (song)), c.border) << c.state;
    }
}

TEST_F (SongClipTest, AnEmptySegmentTableDrawsNothing)
{
    // Before the first layout and after the last song left there is no segment.
    {
        const juce::ScopedLock sl (view->getSegmentLock());
        ASSERT_TRUE (view->getClipSegments().empty());
    }
    TempoAudioThumbnail thumbnail (64, getAudioFormatManager(), *getThumbnailCache(), view.get());
    const ClipPaintSong song { SongItem() };
    juce::Image image (juce::Image::ARGB, 50, 20, true);
    {
        juce::Graphics g (image);
        thumbnail.drawTempoMapped (g, song, 0, 0, 50, 20, 0, 1.0f, 0);
    }
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}

TEST (SongClipStates, MenuTitlesArePaddedAndCut)
{
    EXPECT_EQ (ArrangementThumbnailClip::menuTitle ("Abcde"), "Abcde     ");
    EXPECT_EQ (ArrangementThumbnailClip::menuTitle ("Eighteen chars ttl"), "Eighteen chars ttl");
    EXPECT_EQ (ArrangementThumbnailClip::menuTitle ("Nineteen chars titl"), "Nineteen chars ...");
}

TEST_F (SongClipTest, TheMenuOffersTheTrackItemsAndEachDoesItsPart)
{
    setZoom (0.05);
    addAudioSongsToMix (2, 120.0, 24, 4);
    auto* c = clip (1);
    viewport.setViewPosition (c->getX(), 0);
    drainMessages (20);
    const auto title = arrangement->getSongTitle (1);

    juce::Array<MenuEntry> shown;
    int answer = 0;
    dialogs->menuScript = [&] (juce::PopupMenu& menu) {
        shown = entriesOf (menu);
        return answer;
    };
    rightClick (*c, quietSpot (*c));
    ASSERT_EQ (dialogs->menusShown, 1);
    ASSERT_GE (shown.size(), 10);
    EXPECT_TRUE (shown[0].header);
    EXPECT_EQ (shown[0].text, "Track 2 - " + ArrangementThumbnailClip::menuTitle (title));
    EXPECT_EQ (shown[1].id, 11);
    EXPECT_EQ (shown[1].text, "Song Information...");
    EXPECT_TRUE (shown[2].separator) << "no copy item before the master tempo was edited";
    juce::Array<int> customIds;
    for (auto& e : shown)
        if (e.custom)
            customIds.add (e.id);
    EXPECT_EQ (customIds, juce::Array<int> ({ -2, 1, 7, 4, 2 }));
    EXPECT_EQ (shown[shown.size() - 2].id, 9);
    EXPECT_EQ (shown[shown.size() - 1].id, 10);

    // Song information: command 8224 with the clip index.
    answer = 11;
    rightClick (*c, quietSpot (*c));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! clipCommands.performed.isEmpty(); }, 3000));
    EXPECT_EQ (std::make_pair (clipCommands.performed.getLast(), clipCommands.carried.getLast()), std::make_pair ((juce::CommandID) AppCommands::showPlaylistSongInfo, 1));

    // Visibility: the volume item toggles its envelope; Hide All and Show All.
    auto* controller = c->getAutomationController();
    ASSERT_NE (controller, nullptr);
    auto volume = arrangement->getAutomationPath (1, AutomationType::volume);
    const bool wasVisible = volume->isVisible();
    answer = AutomationType::volume;
    rightClick (*c, quietSpot (*c));
    EXPECT_NE (volume->isVisible(), wasVisible);
    answer = 10;
    rightClick (*c, quietSpot (*c));
    for (int type : { -2, 1, 2, 4, 7 })
        EXPECT_FALSE (arrangement->getAutomationPath (1, type)->isVisible()) << type;
    answer = 9;
    rightClick (*c, quietSpot (*c));
    for (int type : { -2, 1, 2, 4, 7 })
        EXPECT_TRUE (arrangement->getAutomationPath (1, type)->isVisible()) << type;
    answer = 0;
    rightClick (*c, quietSpot (*c));
    EXPECT_TRUE (shown[3].ticked);

    // After the master tempo was edited: the copy item posts kind 7 for the clip.
    arrangement->getTempoMap()->setMapChanged (true);
    drainMessages (20);
    answer = 12;
    recorder.kinds.clear();
    rightClick (*c, quietSpot (*c));
    EXPECT_EQ (shown[2].id, 12);
    EXPECT_EQ (shown[2].text, "Copy Tempo to Master Track");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return recorder.kinds.contains ("copyTempo 1 0"); }, 2000));
}

TEST_F (SongClipTest, AMissingFileOffersOnlyTheBrowseItem)
{
    setZoom (0.05);
    addAudioSongsToMix (2, 120.0, 24, 4);
    auto song = arrangement->copySongAt (1);
    song->pointAtFile (song->getFile().getSiblingFile ("gone.wav"));
    song->checkFileMissing();
    arrangement->replaceSong (1, *song);
    drainMessages (50);
    ASSERT_TRUE (arrangement->isSongFileMissing (1));
    auto* c = clip (1);
    viewport.setViewPosition (c->getX(), 0);
    drainMessages (20);

    juce::Array<MenuEntry> shown;
    dialogs->menuScript = [&] (juce::PopupMenu& menu) {
        shown = entriesOf (menu);
        return 13;
    };
    rightClick (*c, quietSpot (*c));
    ASSERT_EQ (shown.size(), 2);
    EXPECT_TRUE (shown[0].header);
    EXPECT_EQ (shown[1].id, 13);
    EXPECT_EQ (shown[1].text, "Browse for Missing File...");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! clipCommands.performed.isEmpty(); }, 3000));
    EXPECT_EQ (std::make_pair (clipCommands.performed.getLast(), clipCommands.carried.getLast()), std::make_pair ((juce::CommandID) AppCommands::browseForPlaylistSong, 1));

    // A double-click on it opens the browse window too.
    clipCommands.clear();
    GuiDriver driver (holder);
    driver.doubleClick (inHolder (*c, quietSpot (*c)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! clipCommands.performed.isEmpty(); }, 3000));
    EXPECT_EQ (std::make_pair (clipCommands.performed.getLast(), clipCommands.carried.getLast()), std::make_pair ((juce::CommandID) AppCommands::browseForPlaylistSong, 1));
}

TEST_F (SongClipTest, AClickInAnOverlapSelectsItsMixAndOutsideSelectsNothing)
{
    setZoom (0.05);
    addAudioSongsToMix (3, 120.0, 24, 4);
    auto* box = view->getMixBoundingBox();
    box->selectMix (-1);
    view->getTopContainer()->updateTransitionBoxVisibility();
    auto* c = clip (1);
    viewport.setViewPosition (c->getX(), 0);
    drainMessages (20);
    GuiDriver driver (holder);
    // Above the envelopes (0 dB lies at the lane's middle), level with the transition box.
    const int y = 25;
    driver.click (inHolder (*c, { soloStart (*c) + 20, y }));
    drainMessages (50);
    EXPECT_EQ (box->getMixIndex(), -1);
    EXPECT_FALSE (view->getTopContainer()->isAutomationMode());
    driver.click (inHolder (*c, { 2, y }));
    drainMessages (50);
    EXPECT_EQ (box->getMixIndex(), 0);
}
