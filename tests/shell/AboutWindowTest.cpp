/*
 * Builds the about window and checks its layout, painted pixels, scrolling credits and closing.
 * The window owns a viewport whose viewed component holds the credit labels, and a timer callback
 * moves the view. Some tests let the message loop deliver real ticks, while another calls the
 * callback directly so that the number of ticks is exact. The last test measures the text of the
 * credit labels against the space they have.
 */
#include "shell/AboutWindow.h"
#include "shell/Credits.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (AboutWindow, LayoutAndPaintAtDefaultSize)
{
    AboutWindow about;
    EXPECT_EQ (about.getWidth(), 400);
    EXPECT_EQ (about.getHeight(), 300);
    EXPECT_EQ (about.getVersionField().getText(), "1.2.24");
    EXPECT_EQ (about.getViewport().getBounds(), juce::Rectangle<int> (8, 90, 384, 188));
    auto* credits = dynamic_cast<Credits*> (about.getViewport().getViewedComponent());
    ASSERT_NE (credits, nullptr);
    // The viewport is 188 high, so 676 - 188 = 488 pixels are left to scroll; the scroll tests
    // rely on that range.
    EXPECT_EQ (credits->getHeight(), 676);
    // Fatal on a wrong count, because the lines below index labels 6 and 7.
    ASSERT_EQ (credits->getLabels().size(), 12);
    EXPECT_EQ (credits->getLabels()[6]->getText(), "This software uses libraries from the LAME project.");
    EXPECT_EQ (credits->getLabels()[7]->getText(), "This software uses libraries from the FFmpeg project under the LGPLv2.1.");
    for (auto* l : credits->getLabels())
        EXPECT_FALSE (l->getText().containsIgnoreCase ("zplane")) << "credits only what the program contains";

    const auto snap = about.createComponentSnapshot (about.getLocalBounds());
    EXPECT_EQ (snap.getPixelAt (2, 2), juce::Colours::white);
    int titleInk = 0;
    for (int y = 19; y < 51; ++y)
        for (int x = 16; x < 336; ++x)
            titleInk += snap.getPixelAt (x, y).getBrightness() < 0.3f;
    EXPECT_GT (titleInk, 300) << "the name in bold black";
    // The logo (35 x 42, not enlarged) centred in (326, 13, 46, 43): its disc's blue label around (349, 31).
    EXPECT_LT (testing_support::colourDistance (snap.getPixelAt (346, 31), juce::Colour (3, 158, 220)), 60);
}

TEST (AboutWindow, ScrollsFromATenthAndWrapsAfter900Ticks)
{
    AboutWindow about;
    EXPECT_FALSE (about.getViewport().isVisible()) << "invisible until the first tick";
    EXPECT_DOUBLE_EQ (about.getScrollPosition(), 0.1);
    testing_support::runMessageLoopUntil ([&] { return about.getViewport().isVisible(); }, 2000);
    ASSERT_TRUE (about.getViewport().isVisible());
    // A tick adds 0.001, so the tolerance admits 0.101 and also 0.102, should a second tick run
    // before the check.
    EXPECT_NEAR (about.getScrollPosition(), 0.101, 0.0015);
    EXPECT_NEAR (about.getViewport().getViewPositionY(), 0.101 * 488, 3.0);
}

TEST (AboutWindow, WrapsAfter900TicksAndClosesOnEscape)
{
    auto* about = new AboutWindow();
    // The ticks themselves: 900 of them from the start land on the top again.
    for (int i = 0; i < 899; ++i)
        about->timerCallback();
    // From 0.1, 899 steps of 0.001 give 0.999. No message loop runs in this part, so no real timer
    // tick can add to the count.
    EXPECT_NEAR (about->getScrollPosition(), 0.999, 1e-9);
    EXPECT_GT (about->getViewport().getViewPositionY(), 480);
    about->timerCallback();
    EXPECT_EQ (about->getScrollPosition(), 0.0);
    EXPECT_EQ (about->getViewport().getViewPositionY(), 0);

    bool escapeSent = false;
    juce::Component::SafePointer<AboutWindow> box (about);
    // Queued before the blocking call, so it fires inside the dialog's loop. The safe pointer
    // turns null if the window is gone by then.
    juce::Timer::callAfterDelay (300, [&escapeSent, box] {
        if (box != nullptr && box->getPeer() != nullptr)
            escapeSent = testing_support::GuiDriver (*box).key (juce::KeyPress (juce::KeyPress::escapeKey));
    });
    const auto started = juce::Time::getMillisecondCounter();
    about->showAsDialog(); // returns when Escape closed it
    EXPECT_TRUE (escapeSent);
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
    delete about;
}

// The credit boxes were sized for another platform's font and for short
// names; longer lines were cut off with "...".
TEST (AboutWindow, EveryCreditLineShowsItsWholeText)
{
    AboutWindow about;
    auto* credits = dynamic_cast<Credits*> (about.getViewport().getViewedComponent());
    ASSERT_NE (credits, nullptr);
    for (auto* label : credits->getLabels())
    {
        const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        const auto font = label->getFont();
        // Rounds down, as a partly visible line does not count: 40 pixels at a font height of 15
        // give 2. A box lower than one line still counts as 1.
        const int linesThatFit = std::max (1, (int) ((float) area.getHeight() / font.getHeight()));
        // A label squeezes its text sideways down to this before it cuts it.
        const float squeeze = label->getMinimumHorizontalScale() > 0.0f ? label->getMinimumHorizontalScale()
                                                                          : juce::Font::getDefaultMinimumHorizontalScaleFactor();
        juce::AttributedString text (label->getText());
        text.setFont (font);
        text.setWordWrap (juce::AttributedString::byWord);
        juce::TextLayout layout;
        // Widening the area stands in for narrowing the text: 210 pixels at a scale of 0.7 hold
        // what 300 hold unsqueezed.
        layout.createLayout (text, (float) area.getWidth() / squeeze);
        EXPECT_LE (layout.getNumLines(), linesThatFit) << label->getText();
        // Text that fits its label would still be clipped if the label reached outside the credits
        // component.
        EXPECT_TRUE (credits->getLocalBounds().contains (label->getBounds())) << label->getText();
    }
}
