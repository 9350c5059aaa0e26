/*
 * Copies a tail of the mix list and writes it back at the same start index, holding the
 * arrangement's lock for each transfer.
 */
#include "mix/SavedMixRun.h"

#include "library/SongItem.h"
#include "mix/ArrangementManager.h"
#include "mix/Mix.h"

// Index 5 starts the run at mix 4; 0 and 1 both start it at mix 0.
SavedMixRun::SavedMixRun (int index) : start (juce::jmax (index - 1, 0))
{
    auto& arrangement = *ArrangementManager::getInstance();
    const juce::ScopedLock sl (arrangement.getLock());
    const auto run = arrangement.getMix().getMixSettingsFrom (start);
    settings.assign (run.begin(), run.end());
}

void SavedMixRun::putBack() const
{
    auto& arrangement = *ArrangementManager::getInstance();
    const juce::ScopedLock sl (arrangement.getLock());
    arrangement.getMix().setMixSettingsFrom (start, settings);
}

void SavedMixRun::putBackAndRecalculate() const
{
    auto& arrangement = *ArrangementManager::getInstance();
    const juce::ScopedLock sl (arrangement.getLock());
    // Takes the lock a second time on this thread, which a JUCE critical section permits; the
    // outer hold keeps restore and recalculation together.
    putBack();
    arrangement.recalcFrom (start, true);
}

int songSizeInBytes (const SongItem& song)
{
    const auto entries = song.getBeatVector().size() + song.getBpmVector().size() + song.getInfo().barVector.size();
    return (int) entries * 4 + 440;
}
