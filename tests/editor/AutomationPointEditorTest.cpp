// The point editor: what a typed value posts, and what it leaves alone.
#include "editor/AutomationPointEditor.h"
#include "mix/AutomationMessageBroadcaster.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace testing_support;

namespace
{
// Keeps the last changed-point message and how many came. The other callbacks do nothing, so a
// message of another kind would pass unseen by these tests.
struct ChangeRecorder : public AutomationMessageListener
{
    void automationPointsDragged (int, int, double, double, double, double) override {}
    void automationEditStarted (int, int, double, double) override {}
    void automationDragEnded (int, int) override {}
    void automationSelectionDeleted (int, int) override {}
    void automationPointAdded (int, int, double, double) override {}
    void automationPointChanged (int song, int type, double b, double v) override
    {
        ++count;
        songIndex = song;
        controlType = type;
        beat = b;
        value = v;
    }
    void automationDefaultRestored (int, int) override {}
    void copySongTempo (int) override {}
    int count = 0, songIndex = -9, controlType = -9;
    double beat = 0.0, value = 0.0;
};

struct Case
{
    const char* what;
    int type;
    double maximum;       // of the path, in natural units
    // Plain gain for volume, base-10 logarithm for tempo and frequency: 1.0 is 0 dB, log10 (120.0)
    // is 120 BPM.
    double pointValue;    // stored form
    const char* shown;    // what the editor first shows
    const char* typed;    // nullptr: Escape
    // What the one change message must carry, again in stored form; empty when no message may
    // come.
    std::optional<double> posted;
};

// The editor in a window, typed into and answered with Return (or Escape).
std::optional<double> typeInto (const Case& c, juce::String& shownOut)
{
    // The tempo path gets a floor of 60, which the "3 BPM" row runs into; the other types start at
    // 0.
    AutomationPath::Ptr path (new AutomationPath (c.type, c.type == AutomationType::masterTempo ? 60.0 : 0.0, c.maximum,
                                                  0.0, 100.0));
    path->addPoint (10.0, c.pointValue);
    AutomationMessageBroadcaster broadcaster;
    ChangeRecorder recorder;
    broadcaster.addListener (&recorder);

    juce::Component window;
    window.setSize (200, 60);
    // Declared after the window and the broadcaster, so it is destroyed before both.
    AutomationPointEditor editor (3, path, &broadcaster);
    // Unlike addAndMakeVisible, this keeps the editor hidden until the window is up.
    window.addChildComponent (editor);
    GuiDriver::show (window);
    // Shown, typed into and answered at once: another test's window taking the
    // display's focus in between would end the editor before the key.
    editor.setVisible (true);
    shownOut = editor.getEditor().getText();

    auto& field = editor.getEditor();
    if (c.typed == nullptr)
        field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    else
    {
        // Replaces the whole content rather than adding to it, so the "empty" row answers with a
        // blank field. The first shown text has to be read before this.
        field.setText (c.typed, true);
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
    drainMessages (30);
    EXPECT_FALSE (editor.isVisible()) << c.what;
    window.removeFromDesktop();
    // Leave before the field checks, which would otherwise compare the recorder's initial -9
    // values.
    if (recorder.count == 0)
        return std::nullopt;
    // A value posted on Return and again as the editor closes would show here as 2.
    EXPECT_EQ (recorder.count, 1) << c.what;
    EXPECT_EQ (recorder.songIndex, 3) << c.what;
    EXPECT_EQ (recorder.controlType, c.type) << c.what;
    EXPECT_DOUBLE_EQ (recorder.beat, 10.0) << c.what;
    return recorder.value;
}
} // namespace

TEST (AutomationPointEditor, TypedValuesPostWhatTheUnitsMakeOfThem)
{
    // About 2.239, above the limit of 2.0 in the other volume rows, hence the maximum of 4.0 where
    // it is used.
    const double sevenDb = std::pow (10.0, 7.0 / 20.0);
    // "-6" becomes a gain of about 0.501; "10" would be 3.16 and stops at 2.0; "3" stops at 60
    // BPM, stored as about 1.778. "7" and "7.0" are both the number already shown, so neither
    // posts, although one text differs.
    const Case cases[] = {
        { "-6 dB on a volume point", AutomationType::volume, 2.0, 1.0, "0.0", "-6", std::pow (10.0, -6.0 / 20.0) },
        { "3 BPM is held to 60", AutomationType::masterTempo, 180.0, std::log10 (120.0), "120.00", "3", std::log10 (60.0) },
        { "7 over 7.0", AutomationType::volume, 4.0, sevenDb, "7.0", "7", std::nullopt },
        { "7.0 over 7.0", AutomationType::volume, 4.0, sevenDb, "7.0", "7.0", std::nullopt },
        { "10 dB is held to the gain limit", AutomationType::volume, 2.0, 1.0, "0.0", "10", 2.0 },
        { "Escape", AutomationType::volume, 2.0, 1.0, "0.0", nullptr, std::nullopt },
        // Text that reads as no number changes nothing (it is not taken as 0).
        { "empty", AutomationType::volume, 2.0, 1.0, "0.0", "", std::nullopt },
        { "a sign alone", AutomationType::masterTempo, 180.0, std::log10 (120.0), "120.00", "-", std::nullopt },
        { "a point alone", AutomationType::volume, 2.0, 0.5, "-6.0", ".", std::nullopt },
        { "a frequency in whole Hz", AutomationType::midFrequency, 10000.0, std::log10 (1000.0), "1000", "440", std::log10 (440.0) },
    };
    for (const auto& c : cases)
    {
        juce::String shown;
        const auto posted = typeInto (c, shown);
        EXPECT_EQ (shown, c.shown) << c.what;
        // Ends the test on a mismatch, because *c.posted below must not be read when empty.
        ASSERT_EQ (posted.has_value(), c.posted.has_value()) << c.what;
        if (posted)
        {
            EXPECT_NEAR (*posted, *c.posted, 1.0e-9) << c.what;
        }
    }
}

TEST (AutomationPointEditor, TheCaptionNamesTheUnitAndParsingRefusesNonNumbers)
{
    double v = 0.0;
    // A sign or a point needs a digit with it, and "1-2" is refused as a whole instead of being
    // read as 1.
    for (auto* text : { "", "-", ".", "+", "-.", "1-2" })
        EXPECT_FALSE (AutomationPointEditor::parseNumber (text, v)) << text;
    EXPECT_TRUE (AutomationPointEditor::parseNumber ("-6", v));
    EXPECT_DOUBLE_EQ (v, -6.0);
    EXPECT_TRUE (AutomationPointEditor::parseNumber (".5", v));
    EXPECT_DOUBLE_EQ (v, 0.5);

    AutomationPath::Ptr path (new AutomationPath (AutomationType::masterTempo, 60.0, 180.0, 0.0, 100.0));
    path->addPoint (4.0, std::log10 (128.0));
    // Caption and text can be read without a window or a broadcaster. The stored log10 (128.0)
    // comes back as 128, with the two decimals of a tempo.
    AutomationPointEditor editor (-1, path, nullptr);
    EXPECT_EQ (editor.getCaption().getText(), "Tempo:");
    EXPECT_EQ (editor.getShownText(), "128.00");
    EXPECT_EQ (editor.getDecimals(), 2);
}
