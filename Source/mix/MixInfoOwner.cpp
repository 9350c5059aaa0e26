/*
 * Keeps the engine form and the selected mix in step with the arrangement, whose singleton
 * supplies the song count.
 */
#include "mix/MixInfoOwner.h"

#include "mix/ArrangementManager.h"
#include "common/ExceptionReporting.h"

void MixInfoOwner::syncMixInfo()
{
    guarded ("MixInfoOwner", __LINE__, [this] { mix.fillMixInfo (mixInfo); });
}

void MixInfoOwner::setSelectedMix (int, int, int newIndex)
{
    guarded ("MixInfoOwner", __LINE__, [this, newIndex] {
        const int numSongs = ArrangementManager::getInstance()->getNumSongs();
        // A mix joins two neighbouring songs: with 5 songs 0 to 3 are kept, while 4 and above or
        // below -1 become -1.
        selectedMix = (newIndex >= numSongs - 1 || newIndex < -1) ? -1 : newIndex;
    });
}

void MixInfoOwner::songReplaced (int songIndex)
{
    guarded ("MixInfoOwner", __LINE__, [this, songIndex] {
        if (songIndex < 0 || songIndex >= ArrangementManager::getInstance()->getNumSongs())
            return;
        syncMixInfo();
        mix.validate (true);
    });
}
