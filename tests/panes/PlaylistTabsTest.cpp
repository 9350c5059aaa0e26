// The playlist panel's drawn tab: where it sits, what it shows, how it grows.
#include "panes/PlaylistTabbedComponent.h"
#include "panes/PlaylistViewHolder.h"
#include "shell/brevandLookAndFeel.h"
#include "support/GuiDriver.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::colourDistance;
using testing_support::GuiDriver;

// Compared exactly at points well inside the tab, where no edge smoothing mixes in another colour.
const juce::Colour tabGrey (211, 211, 211);

// True once a dark, nearly opaque pixel turns up in the area. The alpha test matters because a
// transparent pixel reads as black, with brightness 0, and would otherwise count as writing.
bool anyDarkPixelIn (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.3f && image.getPixelAt (x, y).getAlpha() > 200)
                return true;
    return false;
}
} // namespace

TEST (PlaylistTabs, DrawnTabSitsAtTheRightEndAndWidensToTheLeft)
{
    // Declared before the tabs, so it is destroyed after the component that uses it.
    brevandLookAndFeel look;
    PlaylistTabbedComponent tabs;
    tabs.setLookAndFeel (&look);
    EXPECT_EQ (tabs.getNumTabs(), 0) << "the tab is drawn, not a real tab";
    // With no count yet the caption ends in a space; a count of 100 later makes it "Playlist
    // (100)".
    EXPECT_EQ (tabs.getCaption(), "Playlist ");
    auto& button = tabs.getTabButton();
    EXPECT_EQ (button.getName(), "Playlist");
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    // JUCE paints children in index order, so the last index is the topmost.
    EXPECT_EQ (tabs.getIndexOfChildComponent (&button), tabs.getNumChildComponents() - 1) << "the tab lies on top";
    ASSERT_NE (tabs.getPlaylistViewHolder(), nullptr);
    EXPECT_EQ (tabs.getPlaylistViewHolder()->getName(), "playlist");
    EXPECT_EQ (tabs.getPlaylistViewHolder()->getBounds(), juce::Rectangle<int> (0, 30, 321, 232));

    // Tab depth 30: 26 high, resting on the panel; overlap 11, so 2 short of the right edge.
    EXPECT_EQ (button.getBounds().withX (0).withWidth (0), juce::Rectangle<int> (0, 4, 0, 26));
    const int right = button.getRight();
    // Integer division: 11 / 4 is 2, which puts the right edge at 319.
    EXPECT_EQ (right, 321 - 11 / 4);
    const int narrow = button.getWidth();

    auto image = tabs.createComponentSnapshot (tabs.getLocalBounds());
    // Inside the tab's slanted left end, below the text: the flat tab colour.
    const auto inside = button.getPosition().translated (11, 22);
    // The tab's top is at y 4, so this point is at y 26, four pixels above the panel's top at 30.
    EXPECT_EQ (image.getPixelAt (inside.x, inside.y), tabGrey);
    EXPECT_GT (colourDistance (image.getPixelAt (button.getX() - 8, 14), tabGrey), 30) << "the strip beside the tab is not the tab";
    // The margins of 8 and 4 leave out the tab's edges, so a dark outline can't pass for the
    // caption.
    EXPECT_TRUE (anyDarkPixelIn (image, button.getBounds().reduced (8, 4))) << "the caption is written on the tab";

    tabs.updateTabCount (0, 100);
    EXPECT_EQ (tabs.getCaption(), "Playlist (100)");
    EXPECT_GT (button.getWidth(), narrow);
    EXPECT_EQ (button.getRight(), right) << "a longer caption widens the tab to the left";
    // A snapshot does not follow later changes, so a new one is taken, and the point is worked out
    // again from the button's new left edge.
    image = tabs.createComponentSnapshot (tabs.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (button.getX() + 11, button.getY() + 22), tabGrey);

    tabs.setSize (500, 262);
    // The right edge is now 498; the height of 262 is the panel's 30 + 232, so the width alone
    // changes.
    EXPECT_EQ (button.getRight(), 500 - 11 / 4) << "the tab follows the right edge";
    tabs.setLookAndFeel (nullptr);
}

TEST (PlaylistTabs, ClickingTheTabChangesNothing)
{
    brevandLookAndFeel look;
    PlaylistTabbedComponent tabs;
    tabs.setLookAndFeel (&look);
    // Set before the bounds are recorded, because a new caption changes the tab's width.
    tabs.updateTabCount (0, 2);
    ASSERT_NE (GuiDriver::show (tabs), nullptr);
    const auto tabBounds = tabs.getTabButton().getBounds();
    const auto panelBounds = tabs.getPlaylistViewHolder()->getBounds();
    GuiDriver driver (tabs);
    // The button is a direct child of the tabs, so its bounds are already in the driver's
    // coordinates.
    driver.click (tabBounds.getCentre());
    EXPECT_EQ (tabs.getCaption(), "Playlist (2)");
    EXPECT_EQ (tabs.getTabButton().getBounds(), tabBounds);
    EXPECT_EQ (tabs.getPlaylistViewHolder()->getBounds(), panelBounds);
    EXPECT_TRUE (tabs.getPlaylistViewHolder()->isVisible());
    EXPECT_FALSE (tabs.getTabButton().getToggleState());
    EXPECT_FALSE (tabs.getTabButton().hasKeyboardFocus (false));
    tabs.removeFromDesktop();
    tabs.setLookAndFeel (nullptr);
}
