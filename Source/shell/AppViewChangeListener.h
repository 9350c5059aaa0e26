#pragma once

#include <juce_events/juce_events.h>

// A view that follows the main view state (Source/shell/ApplicationView.h).
// Changes arrive as posted messages, later on the message thread, each with the
// source id of the view that made the change so a view can skip its own.
class AppViewChangeListener : public juce::MessageListener
{
public:
    enum Kind
    {
        viewModeKind = 0,
        masterTrackKind = 1
    };

    ~AppViewChangeListener() override = default;

    void handleMessage (const juce::Message& message) override;

    virtual void viewModeChanged (int sourceId) {}
    virtual void masterTrackVisibilityChanged (int sourceId) {}

    void postViewModeMessage (int sourceId);
    void postMasterTrackMessage (int sourceId);

    // The announcement: its kind and the id of the view that made the change.
    class ChangeMessage : public juce::Message
    {
    public:
        ChangeMessage (int k, int source) : kind (k), sourceId (source) {}
        const int kind;
        const int sourceId;
    };
};
