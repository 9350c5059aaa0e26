#pragma once

#include <juce_events/juce_events.h>

// Receives the automation edits of the views on the message thread; the
// handler turns each message kind into one callback.
class AutomationMessageListener : public juce::MessageListener
{
public:
    ~AutomationMessageListener() override = default;

    // Ignores other message classes and unknown kinds.
    void handleMessage (const juce::Message& message) override;

    virtual void automationPointsDragged (int songIndex, int controlType, double fromBeat, double fromValue,
                                          double toBeat, double toValue) = 0;
    virtual void automationEditStarted (int songIndex, int controlType, double beat, double value) = 0;
    virtual void automationDragEnded (int songIndex, int controlType) = 0;
    virtual void automationSelectionDeleted (int songIndex, int controlType) = 0;
    virtual void automationPointAdded (int songIndex, int controlType, double beat, double value) = 0;
    virtual void automationPointChanged (int songIndex, int controlType, double beat, double value) = 0;
    virtual void automationDefaultRestored (int songIndex, int controlType) = 0;
    virtual void copySongTempo (int songIndex) = 0;
};
