/*
 * Fills a track's automation paths on construction and finds, resets or extends them later. The
 * track type decides whether a tempo map precedes the defaults, and lookups go by control type.
 * Walks over `paths` hold the array's lock.
 */
#include "mix/TrackItem.h"

#include "mix/TempoMap.h"

namespace
{
struct DefaultPath
{
    int type;
    double minimum, maximum; // natural units
};

// The default paths of every track, in order, after the master track's tempo map.
constexpr DefaultPath defaultPaths[] = {
    { AutomationType::volume, 0.0, 2.0 },          { AutomationType::lowGain, 0.0, 2.0 },
    { AutomationType::midGain, 0.0, 2.0 },         { AutomationType::midFrequency, 50.0, 10000.0 },
    { AutomationType::highGain, 0.0, 2.0 },
};
} // namespace

TrackItem::TrackItem (int type) : trackType (type) { createAutomationPaths(); }

TrackItem::~TrackItem() = default;

void TrackItem::createAutomationPaths()
{
    if (trackType == masterTrack)
        paths.add (new TempoMap());
    for (const auto& p : defaultPaths)
        paths.add (new AutomationPath (p.type, p.minimum, p.maximum, 0.0, lastBeat));
}

// The first match wins, so a path added later with the same control type stays hidden behind it.
AutomationPath::Ptr TrackItem::getAutomationPath (int controlType) const
{
    const juce::ScopedLock sl (paths.getLock());
    for (auto* p : paths)
        if (p->getControlType() == controlType)
            return p;
    return nullptr;
}

// Null when the lookup finds nothing or another class. The raw pointer does not keep the map
// alive.
TempoMap* TrackItem::getTempoMap() const
{
    return dynamic_cast<TempoMap*> (getAutomationPath (AutomationType::masterTempo).get());
}

void TrackItem::clearAutomationPaths() { paths.clear(); }

// Works on a copy of the list, so the array's lock is not held during the resets. A tempo map is
// not restored to a default here.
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
    const juce::ScopedLock sl (paths.getLock());
    juce::Array<AutomationPath::Ptr> copy;
    for (auto* p : paths)
        copy.add (p);
    return copy;
}
