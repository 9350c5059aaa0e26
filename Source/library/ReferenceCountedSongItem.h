#pragma once

#include "library/SongItem.h"

#include <juce_core/juce_core.h>

// A counted copy of one song, shared by the song information window with its
// tabs and its mini transport; it goes when the last of them lets go.
class ReferenceCountedSongItem : public juce::ReferenceCountedObject, public SongItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ReferenceCountedSongItem>;

    // A full copy, automation paths included.
    explicit ReferenceCountedSongItem (const SongItem& source) { SongItem::operator= (source); }
    ~ReferenceCountedSongItem() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE (ReferenceCountedSongItem)
};
