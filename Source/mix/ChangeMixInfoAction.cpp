/*
 * Applies one mix's settings and takes them back by one of two routes: the old record alone, or
 * the run saved at construction. Both constructors read the arrangement, so the step must be made
 * before the change it records. On undo the tempo map goes back last, over whatever the mixes'
 * return made of it.
 */
#include "mix/ChangeMixInfoAction.h"

#include "mix/ArrangementManager.h"

ChangeMixInfoAction::ChangeMixInfoAction (int m, const MixSettings& settings, bool single)
    : singleMix (single),
      mix (m),
      newSettings (settings),
      oldSettings (single ? ArrangementManager::getInstance()->getMixSettings (m) : MixSettings {}),
      savedRun (single ? SavedMixRun() : SavedMixRun (m)),
      savedTempo (juce::Array<int>())
{
}

// The old settings keep their defaults here, because undo reads them for a single mix alone.
ChangeMixInfoAction::ChangeMixInfoAction (int m)
    : singleMix (false),
      mix (m),
      newSettings (ArrangementManager::getInstance()->getMixSettings (m)),
      savedRun (m),
      savedTempo (juce::Array<int>())
{
}

ChangeMixInfoAction::~ChangeMixInfoAction() = default;

bool ChangeMixInfoAction::perform()
{
    ArrangementManager::getInstance()->setMixSettings (mix, newSettings, false);
    return true;
}

bool ChangeMixInfoAction::undo()
{
    if (singleMix)
        ArrangementManager::getInstance()->setMixSettings (mix, oldSettings, false);
    else
        savedRun.putBackAndRecalculate();
    // A rebuild from one mix on does not always give back the map it replaced.
    savedTempo.putBack();
    return true;
}

int ChangeMixInfoAction::getSizeInUnits()
{
    return bytesToUndoUnits (savedRun.sizeInBytes() + 68);
}
