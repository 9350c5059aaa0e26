// The audio file field: its place and empty text, and a browse that asks for
// WAV or AIFF files through the dialog service.
#include "panes/FileBrowser.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
template <typename Type>
Type* childOf (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
    return nullptr;
}
} // namespace

TEST (FileBrowser, BrowsesForWavOrAiffThroughTheDialogService)
{
    testing_support::ScopedScriptedDialogs dialogs;
    FileBrowser browser;
    auto& field = browser.getChooser();
    EXPECT_EQ (field.getName(), "file browser");
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (8, 40, 264, 24));
    EXPECT_TRUE (field.getCurrentFileText().isEmpty());
    auto* box = childOf<juce::ComboBox> (field);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getTextWhenNothingSelected(), "(choose an audio file)");

    const auto song = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("set.aiff");
    ASSERT_TRUE (song.replaceWithText ("x"));
    dialogs->fileAnswers.push_back ({ song });
    ASSERT_NE (testing_support::GuiDriver::show (browser), nullptr);
    auto clickBrowse = [&] {
        auto* button = childOf<juce::Button> (field);
        ASSERT_NE (button, nullptr);
        testing_support::GuiDriver (browser).click (browser.getLocalPoint (button, button->getLocalBounds().getCentre()));
    };
    clickBrowse();
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    const auto& request = dialogs->fileRequests[0];
    EXPECT_EQ (request.patterns, "*.wav;*.aif;*.aiff");
    EXPECT_FALSE (request.forSaving);
    EXPECT_FALSE (request.chooseFolders);
    EXPECT_FALSE (request.allowMultiple);
    EXPECT_EQ (field.getCurrentFile(), song);

    // A new look-and-feel makes a new browse button; it asks the same way. Cancelled: the file stays.
    browser.sendLookAndFeelChange();
    clickBrowse();
    EXPECT_EQ (dialogs->fileRequests.size(), 2u);
    EXPECT_EQ (field.getCurrentFile(), song);
    browser.removeFromDesktop();
}
