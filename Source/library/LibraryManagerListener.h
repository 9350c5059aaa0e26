#pragma once

#include <juce_events/juce_events.h>

// Follows the song library. The library only posts messages to its
// listeners, so every callback runs on the message thread.
class LibraryManagerListener : public juce::MessageListener
{
public:
    enum MessageType
    {
        songUpdatedMessage = 0,
        libraryChangedMessage = 1,
        songsRemovedMessage = 2
    };

    // A library message: its type and, for types 0 and 1, one integer.
    class LibraryMessage : public juce::Message
    {
    public:
        LibraryMessage (int messageType, int messageValue) : type (messageType), value (messageValue) {}
        const int type;
        const int value;
    };

    // Type 2, owning a copy of the removed ids.
    class SongsRemovedMessage : public LibraryMessage
    {
    public:
        explicit SongsRemovedMessage (const juce::Array<int>& removed) : LibraryMessage (songsRemovedMessage, 0), ids (removed) {}
        const juce::Array<int> ids;
    };

    ~LibraryManagerListener() override = default;

    void handleMessage (const juce::Message& message) override;

    virtual void librarySongUpdated (int songId) = 0;
    virtual void libraryChanged (bool songsAdded) {}
    virtual void librarySongsRemoved (const juce::Array<int>& ids) = 0;

    static void postLibrarySongUpdated (LibraryManagerListener& listener, int songId);
    static void postLibraryChanged (LibraryManagerListener& listener, bool songsAdded);
    static void postLibrarySongsRemoved (LibraryManagerListener& listener, const juce::Array<int>& ids);
};
