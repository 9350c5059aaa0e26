/*
 * Tests the preferences panel and its pages, partly through a modal dialog driven by clicks and
 * keys and partly by building a page alone. In the dialog a page is made when its toolbar item is
 * first clicked, and edits stay in the controls until OK applies the pages made so far. Pages
 * built alone read the settings in their constructor, so the tests store values first and then
 * call applyChanges() themselves. Layout, headings and info bubbles are checked from snapshots and
 * screen bounds.
 */
#include "common/AppFolders.h"
#include "common/Settings.h"
#include "shell/GeneralPreferencesPage.h"
#include "shell/TagPreferencesPage.h"
#include "shell/brevandPreferencesPanel.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using testing_support::colourDistance;
using testing_support::GuiDriver;

namespace
{
struct PreferencesWindowTest : ::testing::Test
{
    void SetUp() override
    {
        // Removing the stored file before initSettings() makes each test start from the defaults,
        // on which TagPageDefaults depends.
        AppFolders::settingsFolder().getChildFile ("Quillmoor Torvo!.preferences").deleteFile();
        Settings::initSettings();
    }
    void TearDown() override { Settings::shutdownSettings(); }
};

// The panel in a modal dialog as the main window shows it, driven by real clicks.
struct OpenDialog
{
    OpenDialog()
    {
        window = std::make_unique<juce::DialogWindow> ("Preferences", juce::Colours::white, false, true);
        window->setUsingNativeTitleBar (false);
        // The window takes ownership of the panel and sizes itself to fit it, which is why its own
        // size can be passed on when it is centred.
        window->setContentOwned (new brevandPreferencesPanel(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        // Returns at once instead of blocking, so the test can go on clicking. The callback stores
        // the result through this, so the object has to stay where it is. The last argument is
        // false because the unique_ptr, not JUCE, deletes the window; the panel can thus still be
        // examined after OK.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }), false);
        testing_support::runMessageLoopUntil ([this] { return window->getPeer() != nullptr; }, 2000);
        testing_support::drainMessages (100);
        // Made after the window has a peer and its first messages are done. The driver's positions
        // are relative to the panel.
        driver = std::make_unique<GuiDriver> (*window->getContentComponent());
    }

    brevandPreferencesPanel& panel() { return *dynamic_cast<brevandPreferencesPanel*> (window->getContentComponent()); }
    PreferencePageHolder& holder() { return panel().getPageHolder(); }

    void click (juce::Component& c, juce::Point<int> at = { -1, -1 })
    {
        // A negative x stands for the component's centre. The point is then converted from c's
        // coordinates to the panel's.
        const auto local = at.x < 0 ? c.getLocalBounds().getCentre() : at;
        driver->click (panel().getLocalPoint (&c, local));
    }
    // Item 0 is General, 1 is Tags and 2 is Audio Setup.
    void clickPage (int item) { click (*panel().getToolbar().getItemComponent (item)); }

    // Lists only the pages made so far, so it also shows which ones were never opened.
    juce::StringArray pageNames()
    {
        juce::StringArray names;
        for (int i = 0; i < holder().getNumPages(); ++i)
            names.add (holder().getPage (i)->getPageName());
        return names;
    }
    template <typename Page>
    Page& page()
    {
        for (int i = 0; i < holder().getNumPages(); ++i)
            if (auto* p = dynamic_cast<Page*> (holder().getPage (i)))
                return *p;
        // A reference has to be returned and ASSERT works only in void functions, so a missing
        // page is reported by throwing, which GoogleTest turns into a failure of the test.
        throw std::runtime_error ("page not made");
    }
    // The modal callback arrives through the message loop, so messages are run before the result
    // is looked at. It starts at -1; Cancel gives 0 and OK gives 1.
    bool ended() { testing_support::drainMessages (50); return result >= 0; }

    std::unique_ptr<juce::DialogWindow> window;
    std::unique_ptr<GuiDriver> driver;
    int result = -1;
};

bool isSelected (juce::ToolbarItemComponent* item) { return item->getToggleState(); }
} // namespace

TEST_F (PreferencesWindowTest, OpensOnGeneralWithItsItemSelectedAtTheGivenLayout)
{
    OpenDialog d;
    auto& toolbar = d.panel().getToolbar();
    ASSERT_EQ (toolbar.getNumItems(), 3);
    EXPECT_EQ (toolbar.getItemComponent (2)->getButtonText(), "Audio Setup");
    EXPECT_TRUE (isSelected (toolbar.getItemComponent (0)));
    EXPECT_FALSE (isSelected (toolbar.getItemComponent (1)));
    EXPECT_EQ (d.pageNames(), juce::StringArray ("General"));
    EXPECT_TRUE (d.holder().getPage (0)->isVisible());
    EXPECT_EQ (toolbar.getBounds(), juce::Rectangle<int> (0, 0, 600, 86));
    // The toolbar takes rows 0 to 85, so one free row, 86, is left above the holder. The OK button
    // below is placed relative to the holder: its y of 380 is 467 in the panel.
    EXPECT_EQ (d.holder().getBounds(), juce::Rectangle<int> (0, 87, 600, 414));
    EXPECT_EQ (d.holder().getOkButton().getBounds(), juce::Rectangle<int> (380, 380, 96, 24));

    // A click on the selected item keeps it selected and the same page.
    d.clickPage (0);
    EXPECT_TRUE (isSelected (toolbar.getItemComponent (0)));
    EXPECT_EQ (d.pageNames(), juce::StringArray ("General"));
}

TEST_F (PreferencesWindowTest, OkAppliesEveryPageMadeAndNeverMakesTheAudioPage)
{
    Settings::setWriteBpmToTag (true);
    Settings::setDjName ("before");
    OpenDialog d;
    d.clickPage (1);
    EXPECT_TRUE (isSelected (d.panel().getToolbar().getItemComponent (1)));
    EXPECT_FALSE (isSelected (d.panel().getToolbar().getItemComponent (0)));
    auto& tags = d.page<TagPreferencesPage>();
    EXPECT_TRUE (tags.isVisible());
    EXPECT_FALSE (d.page<GeneralPreferencesPage>().isVisible());
    // Id 1 is the choice that does not write the tag. The setting was stored as true, so the false
    // found after OK must come from this page.
    tags.getBpmChoice().setSelectedId (1);

    d.clickPage (0);
    auto& general = d.page<GeneralPreferencesPage>();
    EXPECT_TRUE (general.isVisible());
    EXPECT_FALSE (tags.isVisible());
    general.getDjNameEditor().setText ("DJ Torvo");
    EXPECT_EQ (Settings::getDjName(), "before") << "nothing reaches the settings before OK";

    d.click (d.holder().getOkButton());
    ASSERT_TRUE (d.ended());
    EXPECT_EQ (d.result, 1);
    // Pressing OK did not make the Audio Setup page, since its item was never clicked.
    EXPECT_EQ (d.pageNames(), juce::StringArray ("General", "Tags"));
    EXPECT_EQ (Settings::getDjName(), "DJ Torvo");
    EXPECT_FALSE (Settings::getWriteBpmToTag());
}

TEST_F (PreferencesWindowTest, OkWithOnlyGeneralLeavesTheTagKeys)
{
    Settings::setKeyToComments (3);
    Settings::setWriteKeyToTag (true);
    Settings::setWriteBpmToTag (false);
    Settings::setDjName ("x");
    OpenDialog d;
    // Only the General page exists in this test. The three tag keys stored above must therefore
    // come through OK unchanged.
    d.page<GeneralPreferencesPage>().getDjNameEditor().setText ({});
    d.click (d.holder().getOkButton());
    ASSERT_TRUE (d.ended());
    EXPECT_EQ (Settings::getDjName(), "") << "an empty name is stored as the empty text";
    EXPECT_EQ (Settings::getKeyToComments(), 3);
    EXPECT_TRUE (Settings::getWriteKeyToTag());
    EXPECT_FALSE (Settings::getWriteBpmToTag());
}

TEST_F (PreferencesWindowTest, CancelAndCloseWriteNothing)
{
    Settings::setDjName ("kept");
    Settings::setKeyToComments (2);
    // Both ways out run against the same stored values, with an edit on each of two pages. If the
    // first round wrote anything, its own checks would already fail.
    for (const bool viaClose : { false, true })
    {
        OpenDialog d;
        d.page<GeneralPreferencesPage>().getDjNameEditor().setText ("changed");
        d.clickPage (1);
        d.page<TagPreferencesPage>().getCommentChoice().setSelectedId (3);
        if (viaClose)
            d.window->closeButtonPressed();
        else
            d.click (d.holder().getCancelButton());
        testing_support::drainMessages (50);
        // Only Cancel has a fixed result to check; for the close button the test just looks at the
        // settings.
        if (! viaClose)
        {
            EXPECT_EQ (d.result, 0);
        }
        // The window is destroyed before the settings are read, so that a write during its
        // destruction would be noticed too.
        d.window.reset();
        EXPECT_EQ (Settings::getDjName(), "kept");
        EXPECT_EQ (Settings::getKeyToComments(), 2);
    }
}

TEST_F (PreferencesWindowTest, AudioSetupIsMadeOnce)
{
    OpenDialog d;
    d.clickPage (2);
    d.clickPage (0);
    // The second click on the item has to show the existing page; a second "Audio Setup" in the
    // list would mean that it was made again.
    d.clickPage (2);
    EXPECT_EQ (d.pageNames(), juce::StringArray ("General", "Audio Setup"));
    EXPECT_TRUE (isSelected (d.panel().getToolbar().getItemComponent (2)));
}

TEST_F (PreferencesWindowTest, GeneralPageReadsAndWritesItsNineKeys)
{
    Settings::setDjName ("Mara");
    Settings::setMixHintsEnabled (false);
    Settings::setAdvancedKeyHints (true);
    Settings::setAutoscrollEnabled (false);
    Settings::setKeySortOrder (2);
    Settings::setFadeInType (3);
    Settings::setFadeOutType (7);
    // With the link off, the fade-out keeps its own curve and its box stays enabled.
    Settings::setCrossFadeLink (false);
    Settings::setBpmMatchAmount (12);
    GeneralPreferencesPage page;
    EXPECT_EQ (page.getDjNameEditor().getText(), "Mara");
    EXPECT_FALSE (page.getMixHintsSwitch().getToggleState());
    EXPECT_TRUE (page.getAdvancedKeyHintsSwitch().getToggleState());
    EXPECT_FALSE (page.getAutoscrollSwitch().getToggleState());
    EXPECT_EQ (page.getKeySortChoice().getText(), "Circle of Fifths");
    EXPECT_EQ (page.getFadeInChoice().getText(), "No Dip");
    EXPECT_EQ (page.getFadeOutChoice().getText(), "Slow Cut");
    EXPECT_TRUE (page.getFadeOutChoice().isEnabled());
    EXPECT_EQ (page.getBpmAmountEditor().getText(), "12");

    // The curves in the order the user reads them, not by id.
    juce::StringArray items;
    juce::Array<int> ids;
    for (int i = 0; i < page.getFadeInChoice().getNumItems(); ++i)
    {
        items.add (page.getFadeInChoice().getItemText (i));
        ids.add (page.getFadeInChoice().getItemId (i));
    }
    EXPECT_EQ (items.joinIntoString ("|"), "Constant Power|Constant Gain|S-Curve|No Dip|Fast Cut|Medium Cut|Slow Cut|None");
    // Position and id differ: S-Curve is third in the list with id 4, and No Dip is fourth with id
    // 3. Since the id is what gets stored, reordering the list must not renumber the items.
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 2, 4, 3, 5, 6, 7, 8 }));

    // Sent without notification, so applyChanges() has to read the state of the controls itself.
    // The keys left alone, such as the sort order of 2, must be written back as they were.
    page.getMixHintsSwitch().setToggleState (true, juce::dontSendNotification);
    page.getAutoscrollSwitch().setToggleState (true, juce::dontSendNotification);
    page.getFadeOutChoice().setSelectedId (8);
    EXPECT_EQ (page.applyChanges(), 0);
    EXPECT_TRUE (Settings::isMixHintsEnabled());
    EXPECT_TRUE (Settings::isAutoscrollEnabled());
    EXPECT_EQ (Settings::getFadeOutType(), 8);
    EXPECT_EQ (Settings::getKeySortOrder(), 2);
    EXPECT_EQ (Settings::getBpmMatchAmount(), 12);
}

TEST_F (PreferencesWindowTest, StoredValuesOutOfRangeSelectNothingAndStoreZero)
{
    // The curves have ids 1 to 8, so 9 and 0 match no item, and neither do 3 for the sort order
    // and 4 for the comments. Such a box has selected id 0 and shows its default merely as
    // placeholder text. Applying then stores the 0, not the default that is shown: a fade-in of 9
    // becomes 0.
    Settings::setFadeInType (9);
    Settings::setFadeOutType (0);
    Settings::setKeySortOrder (3);
    Settings::setCrossFadeLink (false);
    Settings::setKeyToComments (4);
    GeneralPreferencesPage general;
    TagPreferencesPage tags;
    EXPECT_EQ (general.getFadeInChoice().getSelectedId(), 0);
    EXPECT_EQ (general.getFadeInChoice().getText(), "");
    EXPECT_EQ (general.getFadeInChoice().getTextWhenNothingSelected(), "Constant Power");
    EXPECT_EQ (general.getKeySortChoice().getTextWhenNothingSelected(), "Alphabetical");
    EXPECT_EQ (tags.getCommentChoice().getSelectedId(), 0);
    general.applyChanges();
    tags.applyChanges();
    EXPECT_EQ (Settings::getFadeInType(), 0);
    EXPECT_EQ (Settings::getFadeOutType(), 0);
    EXPECT_EQ (Settings::getKeySortOrder(), 0);
    EXPECT_EQ (Settings::getKeyToComments(), 0);
}

TEST_F (PreferencesWindowTest, LinkSwitchByClicksCopiesTheFadeInCurveAndLocksTheFadeOut)
{
    Settings::setCrossFadeLink (false);
    Settings::setFadeInType (5);
    Settings::setFadeOutType (2);
    OpenDialog d;
    auto& page = d.page<GeneralPreferencesPage>();
    // Linking replaces the fade-out's own curve, 2, with the fade-in's 5 and locks the box.
    d.click (page.getLinkSwitch());
    EXPECT_TRUE (page.getLinkSwitch().getToggleState());
    EXPECT_EQ (page.getFadeOutChoice().getSelectedId(), 5);
    EXPECT_FALSE (page.getFadeOutChoice().isEnabled());

    page.getFadeInChoice().setSelectedId (7); // while linked the fade-out follows
    // A combo box reports its change through the message loop, so the fade-out follows only after
    // messages have run.
    testing_support::drainMessages (50);
    EXPECT_EQ (page.getFadeOutChoice().getSelectedId(), 7);

    d.click (page.getLinkSwitch());
    EXPECT_FALSE (page.getLinkSwitch().getToggleState());
    EXPECT_TRUE (page.getFadeOutChoice().isEnabled());
    // Unlinking does not bring back the earlier curve 2. The copied 7 stays and from now on is
    // independent of the fade-in.
    EXPECT_EQ (page.getFadeOutChoice().getSelectedId(), 7);
    page.getFadeInChoice().setSelectedId (1);
    testing_support::drainMessages (50);
    EXPECT_EQ (page.getFadeOutChoice().getSelectedId(), 7);
}

TEST_F (PreferencesWindowTest, BpmRangeFieldTakesThreeDigitsAndEmptyStoresZero)
{
    Settings::setBpmMatchAmount (5);
    OpenDialog d;
    auto& page = d.page<GeneralPreferencesPage>();
    auto& field = page.getBpmAmountEditor();
    d.click (field);
    // Another test's window may have taken the display's focus since the click.
    if (! field.hasKeyboardFocus (false))
        field.grabKeyboardFocus();
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return field.hasKeyboardFocus (false); }, 2000));
    // With the old text selected, the first digit typed replaces the 5 instead of being added to
    // it.
    field.selectAll();
    // The letter and the minus sign are dropped, which leaves 1, 2, 3 and 4. The limit of three
    // characters then refuses the 4.
    for (auto c : juce::String ("1x2-34"))
        d.driver->key (juce::KeyPress (0, {}, c));
    EXPECT_EQ (field.getText(), "123");
    field.selectAll();
    // The whole text is selected, so one backspace empties the field.
    d.driver->key (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (field.getText(), "");
    d.click (d.holder().getOkButton());
    ASSERT_TRUE (d.ended());
    EXPECT_EQ (Settings::getBpmMatchAmount(), 0);
}

TEST_F (PreferencesWindowTest, TagPageDefaults)
{
    TagPreferencesPage page;
    EXPECT_EQ (page.getBpmChoice().getText(), "Write to BPM tag");
    EXPECT_EQ (page.getCommentChoice().getText(), "Write to beginning of Comments tag");
    EXPECT_EQ (page.getInitialKeyChoice().getText(), "none");
    EXPECT_EQ (page.getInitialKeyChoice().getItemText (1), "Write to \"Initial key\" tag");
}

TEST_F (PreferencesWindowTest, PageSnapshots)
{
    // The half-transparent grey as it looks on white: about 255 - 127 * 178 / 255 = 166 in each
    // channel.
    const auto line = juce::Colours::white.overlaidWith (juce::Colour (0xb2808080));
    {
        GeneralPreferencesPage page;
        const auto snap = page.createComponentSnapshot (page.getLocalBounds());
        EXPECT_LT (colourDistance (snap.getPixelAt (500, 24), line), 12) << "separator right of its heading";
        EXPECT_LT (colourDistance (snap.getPixelAt (500, 262), line), 12);
        EXPECT_EQ (snap.getPixelAt (500, 200), juce::Colours::white);
        EXPECT_LT (colourDistance (snap.getPixelAt (119, 24), juce::Colours::white), 12) << "the heading's white covers the line";
        int ink = 0; // the padlock
        // Counts dark pixels in the 20 x 20 square of the icon. More than 30 of 400 shows that
        // something was drawn without fixing its exact shape.
        for (int y = 302; y < 322; ++y)
            for (int x = 328; x < 348; ++x)
                ink += snap.getPixelAt (x, y).getBrightness() < 0.5f;
        EXPECT_GT (ink, 30);
        // The info button's blue disc.
        EXPECT_LT (colourDistance (snap.getPixelAt (389, 188), juce::Colour (0xff6495ed)), 40);
    }
    {
        TagPreferencesPage page;
        const auto snap = page.createComponentSnapshot (page.getLocalBounds());
        EXPECT_LT (colourDistance (snap.getPixelAt (500, 96), line), 12);
        // The General page has a separator in this row, the Tags page has not.
        EXPECT_EQ (snap.getPixelAt (500, 262), juce::Colours::white) << "two lines only";
    }
}

// A heading's given width fits another platform's font; with a wider one the
// text wrapped onto a second line and was cut off at the label's edge.
TEST_F (PreferencesWindowTest, SectionHeadingsShowTheirWholeTextOnOneLine)
{
    GeneralPreferencesPage general;
    TagPreferencesPage tags;
    int headings = 0;
    for (juce::Component* page : { (juce::Component*) &general, (juce::Component*) &tags })
    {
        const auto snap = page->createComponentSnapshot (page->getLocalBounds());
        for (auto* child : page->getChildren())
        {
            // The headings are recognised by their component name, which they share. Other labels
            // and controls on the page are skipped.
            auto* heading = dynamic_cast<juce::Label*> (child);
            if (heading == nullptr || heading->getName() != "new label")
                continue;
            ++headings;
            const auto text = heading->getText().trim();
            const auto area = heading->getBounds();
            // The limits start inside out, so the first dark pixel sets all three. Were nothing
            // drawn, bottom - top would be negative and pass the height check, but right would
            // stay at the left edge and fail the width check.
            int top = area.getBottom(), bottom = area.getY(), right = area.getX();
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (snap.getPixelAt (x, y).getBrightness() < 0.5f)
                    {
                        top = std::min (top, y);
                        bottom = std::max (bottom, y);
                        right = std::max (right, x);
                    }
            EXPECT_LE (bottom - top, 18) << text << ": one line of 16-point text";
            // Text cut off or wrapped ends well short of its measured width. The factor 0.9 allows
            // for blank space around the outer letters and for small differences in measuring.
            EXPECT_GE (right - area.getX(), (int) (heading->getFont().getStringWidthFloat (text) * 0.9f))
                << text << ": the whole text is drawn";
        }
    }
    // Guards against a loop that finds no headings and so checks nothing.
    EXPECT_EQ (headings, 5);
}

TEST_F (PreferencesWindowTest, InfoBubbleShowsItsWholeTextUntilAClickOrEightSeconds)
{
    OpenDialog d;
    auto& page = d.page<GeneralPreferencesPage>();
    auto bubbles = [&d] {
        juce::Array<juce::BubbleMessageComponent*> found;
        // A std::function, because a lambda held in auto could not call itself by name.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::BubbleMessageComponent*> (child); b != nullptr && b->isVisible())
                    found.add (b);
                walk (*child);
            }
        };
        walk (*d.window);
        // A bubble may also be a desktop window of its own, outside the dialog's tree of children,
        // so both places are searched.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* b = dynamic_cast<juce::BubbleMessageComponent*> (juce::Desktop::getInstance().getComponent (i)); b != nullptr && b->isVisible())
                found.add (b);
        return found;
    };

    d.click (page.getKeySortInfo());
    ASSERT_EQ (bubbles().size(), 1);
    auto* bubble = bubbles()[0];
    const auto onScreen = bubble->getScreenBounds();
    EXPECT_TRUE (d.window->getScreenBounds().contains (onScreen) || bubble->isOnDesktop());
    // Wide and tall enough for the text's own layout: nothing is clipped away.
    juce::AttributedString text;
    text.append (page.getKeySortInfo().getInfoText(), juce::Font (14.0f));
    juce::TextLayout layout;
    // Lays out the same text at a width of 256 to learn how much room it needs. The bubble's
    // bounds must be at least that large.
    layout.createLayoutWithBalancedLineLengths (text, 256.0f);
    EXPECT_GE (onScreen.getWidth(), (int) layout.getWidth());
    EXPECT_GE (onScreen.getHeight(), (int) layout.getHeight());
    EXPECT_GT (onScreen.getHeight(), 60) << "several lines, not a 15-pixel clip";

    // A second bubble may open beside the first; a click anywhere takes them away.
    d.click (page.getKeyHintsInfo());
    // The size alone would not tell the old bubble from the new one. The old one may be deleted by
    // now, so its pointer is only compared, never followed.
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return bubbles().size() == 1 && bubbles()[0] != bubble; }, 1000))
        << "the click took the first away and opened the second";
    // A click on the page itself, away from the info buttons, so that one bubble closes and no
    // other opens.
    d.click (page, { 500, 400 });
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return bubbles().isEmpty(); }, 1000));

    d.click (page.getKeySortInfo());
    ASSERT_EQ (bubbles().size(), 1);
    // The bubble must last through these 7 seconds and be gone within 2 more, which puts its end
    // between about 7 and 9 seconds.
    testing_support::drainMessages (7000);
    EXPECT_EQ (bubbles().size(), 1) << "still there before 8 s";
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return bubbles().isEmpty(); }, 2000));
}
