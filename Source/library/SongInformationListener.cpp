/*
 * Carries an edited song to a listener through the JUCE message queue. postSongChange packs a copy
 * of the item with its origin, and handleMessage later unpacks it on the message thread and calls
 * songInformationChanged. Messages of another type are ignored.
 */
#include "library/SongInformationListener.h"

#include "common/ExceptionReporting.h"
#include "library/SongItem.h"

SongInformationListener::SongChangeMessage::SongChangeMessage (int playlist, int index, int applyToOther,
                                                               std::unique_ptr<SongItem> copy)
    : fromPlaylist (playlist), songIndex (index), applyToOtherList (applyToOther), item (std::move (copy))
{
}

SongInformationListener::SongChangeMessage::~SongChangeMessage() = default;

void SongInformationListener::handleMessage (const juce::Message& message)
{
    guarded ("SongInformationListener", __LINE__, [&] {
        // The copy goes with the message once it has been handled.
        if (const auto* m = dynamic_cast<const SongChangeMessage*> (&message))
            songInformationChanged (m->fromPlaylist, m->songIndex, m->applyToOtherList == 1, m->item.get());
    });
}

void SongInformationListener::postSongChange (SongInformationListener& listener, int fromPlaylist, int songIndex,
                                              bool applyToOtherList, const SongItem& item)
{
    // The message owns its own copy, so the caller may change or delete its item right after
    // posting.
    listener.postMessage (new SongChangeMessage (fromPlaylist, songIndex, applyToOtherList ? 1 : 0,
                                                 std::make_unique<SongItem> (item)));
}
