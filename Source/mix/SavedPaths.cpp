/*
 * Takes copies of clip envelopes and the tempo map, and later writes them back under the
 * arrangement's lock. Clips are remembered by index, not by song, so the caller must first return
 * the songs to the positions they had when the copy was made.
 */
#include "mix/SavedPaths.h"

#include "mix/ArrangementManager.h"
#include "timebase/TempoMap.h"

namespace
{
// The control types a song clip's envelopes can have (the crossfade lane is made afresh with every copy).
constexpr int firstClipPathType = AutomationType::volume;
constexpr int lastClipPathType = AutomationType::highFrequency;
} // namespace

SavedPaths::SavedPaths (const juce::Array<int>& indices)
{
    auto& arrangement = *ArrangementManager::getInstance();
    const juce::ScopedLock sl (ArrangementManager::getLock());
    for (int index : indices)
    {
        if (! juce::isPositiveAndBelow (index, arrangement.getNumSongs()))
            continue;
        // A repeated index is kept once; a reorder that leaves the first song in place passes 0
        // twice.
        if (std::any_of (clips.begin(), clips.end(), [index] (const Clip& c) { return c.index == index; }))
            continue;
        Clip clip { index, {} };
        for (int type = firstClipPathType; type <= lastClipPathType; ++type)
            if (auto path = arrangement.getAutomationPath (index, type))
                clip.paths.emplace_back (type, path->getStored());
        clips.push_back (std::move (clip));
    }
    if (const auto* map = arrangement.getTempoMap())
    {
        // Remembers that a map existed, so that putBack does not overwrite one with an empty point
        // set.
        hasTempoMap = true;
        tempoMapChanged = map->isMapChanged();
        tempoPoints = map->getPoints();
    }
}

void SavedPaths::putBack() const
{
    auto& arrangement = *ArrangementManager::getInstance();
    const juce::ScopedLock sl (ArrangementManager::getLock());
    for (const auto& clip : clips)
        for (const auto& [type, stored] : clip.paths)
            if (auto path = arrangement.getAutomationPath (clip.index, type))
            {
                path->setStored (stored);
                arrangement.notifyAutomationChanged (clip.index, type);
            }
    if (auto* map = arrangement.getTempoMap(); map != nullptr && hasTempoMap)
    {
        map->setPoints (tempoPoints); // the play head follows
        // Set after the points so that the saved flag is the value that remains.
        map->setMapChangedQuietly (tempoMapChanged);
        // The tempo map belongs to no clip, hence the index -1.
        arrangement.notifyAutomationChanged (-1, AutomationType::masterTempo);
    }
}
