// Library rows dragged onto the timeline in a real window, with mouse events
// through the peer: the playlist appends them after the last song as one
// undoable step, and the timeline is lit while the drag hovers over it.
#include "editor/ArrangementViewTopContainer.h"
#include "editor/WaveformHorizontalRuler.h"
#include "panes/ListViewHolder.h"
#include "panes/PlaylistView.h"
#include "shell/brevandLookAndFeel.h"
#include "support/TimelineFixture.h"

#include <functional>

using testing_support::drainMessages;
using testing_support::GuiDriver;
using testing_support::runMessageLoopUntil;

namespace
{
class TimelineDrop : public testing_support::TimelineTest
{
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        holder.addAndMakeVisible (panel);
        holder.addAndMakeVisible (playlistView);
        holder.setSize (1000, 580);
        panel.setBounds (0, 280, 700, 300);
        playlistView.setBounds (700, 0, 300, 580);
        libraryView = panel.getLibraryView();
        library->addListener (libraryView);
        arrangement->addListener (&playlistView);
        playlistView.addListener (document.get());
        view->getTopContainer()->setPlaylistView (&playlistView);
    }

    void TearDown() override
    {
        library->removeListener (libraryView);
        arrangement->removeListener (&playlistView);
        playlistView.removeListener (document.get());
        TimelineTest::TearDown();
    }

    juce::Array<int> fillLibrary (int count)
    {
        const auto ids = addLibrarySongs (count);
        drainMessages (20);
        libraryView->refreshFromLibrary();
        EXPECT_EQ (libraryView->getNumRows(), library->getNumSongs());
        return ids;
    }

    // Drags the selected library rows from `row` onto the clips area and drops
    // them there; `whileOver` runs while the drag hovers. The display is shared
    // with tests running beside this one: while a window raised over ours hides
    // the target, the drag is let go where nothing takes it and tried again.
    bool dragOntoTimeline (int row, int expectedSongs, const std::function<void()>& whileOver = {})
    {
        auto& table = libraryView->getTable();
        const auto from = holder.getLocalPoint (&table, table.getCellPosition (1, row, true).getCentre());
        const auto to = inHolder (*view->getTopContainer()->getClipsArea(), { 60, 40 });
        const juce::Point<int> nowhere (500, 250); // between the zoom slider and the library panel
        GuiDriver driver (holder);
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            holder.toFront (true);
            runMessageLoopUntil ([&] { return holder.getPeer() != nullptr && holder.getPeer()->isFocused(); }, 2000);
            {
                const GuiDriver::PointerTurn turn;
                drainMessages (50);
                driver.move (from);
                driver.press (from);
                for (int i = 1; i <= 16; ++i)
                    driver.press (from + (to - from) * i / 16); // with the button held: drag steps
                for (int i = 0; i < 10 && ! view->getTopContainer()->isDragOver(); ++i)
                    driver.press (to.translated (i % 2, 0));
                if (! view->getTopContainer()->isDragOver())
                {
                    driver.press (nowhere);
                    driver.release (nowhere);
                    drainMessages (300);
                    continue;
                }
                if (whileOver)
                    whileOver();
                driver.release (to);
            }
            if (runMessageLoopUntil ([&] { return arrangement->getNumSongs() == expectedSongs; }, 5000))
                return true;
        }
        return false;
    }

    juce::Array<int> arrangementLibraryIds() const
    {
        juce::Array<int> ids;
        for (int i = 0; i < arrangement->getNumSongs(); ++i)
            if (auto song = arrangement->copySongAt (i))
                ids.add (song->getId());
        return ids;
    }

    ListViewHolder panel;
    PlaylistView playlistView;
    LibraryView* libraryView = nullptr;
};
} // namespace

TEST_F (TimelineDrop, RowsDroppedOverTheFirstSongGoAfterTheLastAsOneStep)
{
    slider.setValue (0.9); // the first song alone is wider than the viewport
    addSongs (1);
    const auto ids = fillLibrary (3);
    // Two rows picked apart, dropped in table order.
    auto& table = libraryView->getTable();
    const int rowA = juce::jmin (libraryView->getRowOfSong (ids[0]), libraryView->getRowOfSong (ids[2]));
    const int rowB = juce::jmax (libraryView->getRowOfSong (ids[0]), libraryView->getRowOfSong (ids[2]));
    table.selectRow (rowA, false, true);
    table.selectRow (rowB, false, false);
    const juce::Array<int> dragged { libraryView->getSongAt (rowA)->getId(), libraryView->getSongAt (rowB)->getId() };
    const int first = arrangement->copySongAt (0)->getId();

    auto* top = view->getTopContainer();
    bool lit = false;
    ASSERT_TRUE (dragOntoTimeline (rowA, 3, [&] {
        // The visible part below the drag ruler is framed in the drop colour.
        const int left = viewport.getViewPositionX();
        const int right = left + viewport.getWidth() - 1;
        const int ruler = top->getDragArea()->getHeight();
        const auto image = top->createComponentSnapshot (top->getLocalBounds());
        auto isFrame = [&] (int x, int y) {
            return testing_support::colourDistance (image.getPixelAt (x, y), getDropHighlightColour()) < 30;
        };
        lit = isFrame (left, ruler + 20) && isFrame (right, ruler + 20) && isFrame (left + 100, ruler)
              && isFrame (left + 100, top->getHeight() - 1) && ! isFrame (left + 100, ruler / 2)
              && ! isFrame (left + 100, ruler + 20) && ! isFrame (right + 5, ruler + 20);
    }));
    EXPECT_TRUE (lit) << "drop highlight while the drag hovered";
    drainMessages (50);
    EXPECT_EQ (arrangementLibraryIds(), juce::Array<int> ({ first, dragged[0], dragged[1] }));
    EXPECT_EQ (view->getTopContainer()->getClipIds(), arrangementIds());
    EXPECT_FALSE (top->isDragOver()) << "the drop ended the highlight";

    EXPECT_TRUE (undo()) << "one step takes both songs out";
    drainMessages (50);
    EXPECT_EQ (arrangementLibraryIds(), juce::Array<int> ({ first }));
}

TEST_F (TimelineDrop, TheWholeLibraryDroppedBecomesTheMixInTableOrder)
{
    fillLibrary (8);
    ASSERT_EQ (libraryView->getNumRows(), 8);
    auto& header = libraryView->getTable().getHeader();
    header.setSortColumnId (3, false); // by BPM, falling: table order differs from library order
    drainMessages (20);
    juce::Array<int> tableOrder;
    for (int row = 0; row < libraryView->getNumRows(); ++row)
        tableOrder.add (libraryView->getSongAt (row)->getId());
    ASSERT_GT (tableOrder.getFirst(), tableOrder.getLast());

    libraryView->getTable().selectRangeOfRows (0, 7);
    ASSERT_TRUE (dragOntoTimeline (0, 8));
    drainMessages (50);
    EXPECT_EQ (arrangementLibraryIds(), tableOrder);
    EXPECT_EQ (view->getNumClips(), 8);
    EXPECT_EQ (playlistView.getNumRows(), 8);
}
