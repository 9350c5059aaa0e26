/*
 * Switches one mix's scratch volume between two absolute values supplied by the caller, so neither
 * direction depends on the volume currently set.
 */
#include "mix/ScratchVolumeAction.h"

#include "mix/ArrangementManager.h"

ScratchVolumeAction::ScratchVolumeAction (int m, float before, float after)
    : mix (m), oldVolume (before), newVolume (after)
{
}

ScratchVolumeAction::~ScratchVolumeAction() = default;

bool ScratchVolumeAction::perform()
{
    ArrangementManager::getInstance()->setScratchVolume (mix, newVolume);
    return true;
}

bool ScratchVolumeAction::undo()
{
    ArrangementManager::getInstance()->setScratchVolume (mix, oldVolume);
    return true;
}
