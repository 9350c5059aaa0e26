/*
 * Checks the dialog that asks which song parameters to update: first its fixed layout and texts,
 * then what it reports after clicks. The components are found by name, so those names are part of
 * what the tests rely on. The second test queues its clicks before runModal, which blocks until a
 * button ends the dialog.
 */
#include "library/analysis/ReAnalyzeOptions.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Looks at direct children only. It returns null when the name is missing and also when the first
// component of that name is of another type.
template <typename Type>
Type* child (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return dynamic_cast<Type*> (c);
    return nullptr;
}
} // namespace

TEST (ReAnalyzeOptions, LayoutAndTexts)
{
    ReAnalyzeOptions options;
    EXPECT_EQ (options.getBounds(), juce::Rectangle<int> (0, 0, 400, 200));
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* text;
    } children[] = {
        { "cancel button", { 10, 166, 120, 24 }, "Cancel" },
        { "update button", { 270, 166, 120, 24 }, "Update Library" },
        { "bpm toggle button", { 64, 92, 150, 24 }, "BPM (Tempo)" },
        { "key toggle button", { 64, 125, 150, 24 }, "Key" },
    };
    for (const auto& c : children)
    {
        auto* button = child<juce::Button> (options, c.name);
        // Stops the test here, since the checks below use the pointer.
        ASSERT_NE (button, nullptr) << c.name;
        EXPECT_EQ (button->getBounds(), c.bounds) << c.name;
        EXPECT_EQ (button->getButtonText(), c.text);
    }
    auto* label = child<juce::Label> (options, "new label");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 10, 380, 80));
    EXPECT_EQ (label->getText(), "The song analysis features have been improved. Your library should be re-imported. "
                                 "Which song parameters can be updated?\n");
    EXPECT_EQ (label->getFont().getHeight(), 18.0f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
}

TEST (ReAnalyzeOptions, TogglesAndButtonsAnswer)
{
    const struct
    {
        bool clickBpm, clickKey;
        const char* end;
        bool updated;
    } cases[] = {
        { false, false, "update button", true },
        { true, false, "update button", true },
        { false, true, "cancel button", false },
        { true, true, "update button", true },
    };
    for (const auto& c : cases)
    {
        ReAnalyzeOptions options;
        // The end button is clicked from a second, nested message so that the toggles' own posted
        // clicks are handled first.
        juce::MessageManager::callAsync ([&] {
            if (c.clickBpm)
                child<juce::Button> (options, "bpm toggle button")->triggerClick();
            if (c.clickKey)
                child<juce::Button> (options, "key toggle button")->triggerClick();
            juce::MessageManager::callAsync ([&] { child<juce::Button> (options, c.end)->triggerClick(); });
        });
        EXPECT_EQ (options.runModal(), c.updated);
        // Both options start switched on, so one click turns an option off. The getters report
        // this even after a cancel, as the third case shows.
        EXPECT_EQ (options.getUpdateBpm(), ! c.clickBpm);
        EXPECT_EQ (options.getUpdateKey(), ! c.clickKey);
    }
}
