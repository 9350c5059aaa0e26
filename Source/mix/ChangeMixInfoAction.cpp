#include "mix/ChangeMixInfoAction.h"

#include "mix/ArrangementManager.h"

ChangeMixInfoAction::ChangeMixInfoAction (int m, const MixSettings& settings, bool single)
    : singleMix (single),
      mix (m),
      newSettings (settings),
      oldSettings (single ? ArrangementManager::getInstance()->getMixSettings (m) : MixSettings {}),
      savedRun (single ? SavedMixRun() : SavedMixRun (m))
{
}

ChangeMixInfoAction::ChangeMixInfoAction (int m)
    : singleMix (false),
      mix (m),
      newSettings (ArrangementManager::getInstance()->getMixSettings (m)),
      savedRun (m)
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
    return true;
}

int ChangeMixInfoAction::getSizeInUnits()
{
    return bytesToUndoUnits (savedRun.sizeInBytes() + 68);
}
