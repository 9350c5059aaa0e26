/*
 * Builds a small fixed-size dialog around a file type box and an OK button, and runs it modally on
 * the message thread. showModal blocks until the dialog closes, and the OK click ends it with
 * result 1. The choice stays in the combo box, so getFileExtension can be asked after the dialog
 * has gone.
 */
#include "engine/ExportOptionsWindow.h"

#include "common/ExceptionReporting.h"

namespace
{
constexpr juce::uint32 backgroundColour = 0xff989da4;
}

ExportOptionsWindow::ExportOptionsWindow()
{
    fileType = std::make_unique<juce::ComboBox> ("fileType");
    addAndMakeVisible (*fileType);
    fileType->setEditableText (false);
    fileType->setJustificationType (juce::Justification::centred);
    fileType->setTextWhenNothingSelected ("MP3");
    fileType->setTextWhenNoChoicesAvailable ({});
    fileType->addItem ("MP3", 1);
    fileType->addItem ("WAV", 2);
    fileType->addListener (this);
    // The default is chosen without a notification, since no choice by the user has happened yet.
    fileType->setSelectedId (1, juce::dontSendNotification);

    okButton = std::make_unique<juce::TextButton> ("okButton");
    addAndMakeVisible (*okButton);
    okButton->setButtonText ("OK");
    okButton->addListener (this);

    label = std::make_unique<juce::Label> ("new label", "File Type:");
    addAndMakeVisible (*label);
    label->setFont (juce::Font (15.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredRight);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);

    setSize (300, 110);
}

ExportOptionsWindow::~ExportOptionsWindow() = default;

juce::String ExportOptionsWindow::getFileExtension() const
{
    // The extension comes from the shown text, so "WAV" gives ".wav"; renaming an item changes the
    // extension too.
    return "." + fileType->getText().toLowerCase();
}

void ExportOptionsWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 1);
}

void ExportOptionsWindow::resized()
{
    fileType->setBounds (86, 24, 168, 24);
    okButton->setBounds (getWidth() - 107, getHeight() - 36, 95, 24);
    label->setBounds (7, 24, 79, 24);
}

void ExportOptionsWindow::buttonClicked (juce::Button* button)
{
    guarded ("ExportOptionsWindow", __LINE__, [&]
    {
        if (button != okButton.get())
            return;
        // Under showModal the surrounding DialogWindow is the modal component, so the else branch
        // ends it. The first branch serves the case where this component was itself made modal.
        if (isCurrentlyModal())
            exitModalState (1);
        else if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (1);
    });
}

bool ExportOptionsWindow::showModal()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::DialogWindow::LaunchOptions options;
    // The dialog must not delete this object: the caller owns it and reads the file type from it
    // afterwards.
    options.content.setNonOwned (this);
    options.dialogTitle = "Record Mix Options";
    options.componentToCentreAround = nullptr;
    options.dialogBackgroundColour = juce::Colours::white;
    options.escapeKeyTriggersCloseButton = false;
    options.resizable = false;
    options.useNativeTitleBar = true;
    // A result other than 1 counts as not confirmed.
    return options.runModal() == 1;
}
