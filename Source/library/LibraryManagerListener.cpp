/*
 * Turns library changes into queued messages and, once these are delivered, back into calls: the
 * static post functions pack a change into a message object, and handleMessage picks the virtual
 * callback by its type.
 */
#include "library/LibraryManagerListener.h"

#include "common/ExceptionReporting.h"

void LibraryManagerListener::handleMessage (const juce::Message& message)
{
    guarded ("LibraryManagerListener", __LINE__, [&] {
        // A message of another class gives null here and is dropped, as is an unknown type below.
        const auto* m = dynamic_cast<const LibraryMessage*> (&message);
        if (m == nullptr)
            return;
        switch (m->type)
        {
            case songUpdatedMessage: librarySongUpdated (m->value); break;
            case libraryChangedMessage: libraryChanged (m->value == 1); break;
            case songsRemovedMessage:
                if (const auto* removed = dynamic_cast<const SongsRemovedMessage*> (m))
                    librarySongsRemoved (removed->ids);
                break;
            default: break;
        }
    });
}

void LibraryManagerListener::postLibrarySongUpdated (LibraryManagerListener& listener, int songId)
{
    // postMessage takes ownership of the new object, so nothing here deletes it.
    listener.postMessage (new LibraryMessage (songUpdatedMessage, songId));
}

void LibraryManagerListener::postLibraryChanged (LibraryManagerListener& listener, bool songsAdded)
{
    // The flag travels as 1 or 0; handleMessage turns it back with value == 1.
    listener.postMessage (new LibraryMessage (libraryChangedMessage, songsAdded ? 1 : 0));
}

void LibraryManagerListener::postLibrarySongsRemoved (LibraryManagerListener& listener, const juce::Array<int>& ids)
{
    listener.postMessage (new SongsRemovedMessage (ids));
}
