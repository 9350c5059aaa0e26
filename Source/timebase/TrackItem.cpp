/*
 * Builds and serves the list of automation paths of one track. Lookups search it by control type,
 * and resetting works through a copy of the list.
 */
#include "timebase/TrackItem.h"

#include "timebase/TempoMap.h"

TrackItem::TrackItem (int type) : trackType (type) { createAutomationPaths(); }

TrackItem::~TrackItem() = default;

void TrackItem::createAutomationPaths()
{
    if (trackType == masterTrack)
        paths.add (new TempoMap());
    addDefaultEnvelopes (paths, lastBeat);
}

AutomationPath::Ptr TrackItem::getAutomationPath (int controlType) const
{
    return findAutomationPath (paths, controlType);
}

// The pointer is borrowed: the path list keeps the map alive. Null when the track has no tempo
// path of this class.
TempoMap* TrackItem::getTempoMap() const
{
    return dynamic_cast<TempoMap*> (getAutomationPath (AutomationType::masterTempo).get());
}

void TrackItem::clearAutomationPaths() { paths.clear(); }

void TrackItem::resetAutomationPaths()
{
    for (auto& p : getAutomationPaths())
    {
        if (auto* map = dynamic_cast<TempoMap*> (p.get()))
            map->setMapChanged (false);
        else
            p->restoreDefault();
    }
}

void TrackItem::addAutomationPath (AutomationPath::Ptr p)
{
    if (p != nullptr)
        paths.add (p);
}

juce::Array<AutomationPath::Ptr> TrackItem::getAutomationPaths() const
{
    // Held so the list can't change during the loop; the copy shares the paths themselves.
    const juce::ScopedLock sl (paths.getLock());
    juce::Array<AutomationPath::Ptr> copy;
    for (auto* p : paths)
        copy.add (p);
    return copy;
}
