#pragma once

#include <juce_events/juce_events.h>

#include <memory>

class SongItem;

// Receives an edit applied in the song information window, as a posted
// message on the message thread.
class SongInformationListener : public juce::MessageListener
{
public:
    ~SongInformationListener() override = default;

    void handleMessage (const juce::Message& message) override;

    // `item` is a copy with the edit; it is deleted after the call.
    virtual void songInformationChanged (int fromPlaylist, int songIndex, bool applyToOtherList, SongItem* item) = 0;

    // Posts a copy of `item` with the edit's origin to `listener`.
    static void postSongChange (SongInformationListener& listener, int fromPlaylist, int songIndex,
                                bool applyToOtherList, const SongItem& item);

    class SongChangeMessage : public juce::Message
    {
    public:
        SongChangeMessage (int fromPlaylist, int songIndex, int applyToOther, std::unique_ptr<SongItem> copy);
        ~SongChangeMessage() override;
        const int fromPlaylist, songIndex, applyToOtherList;
        const std::unique_ptr<SongItem> item;
    };
};
