#pragma once

#include "mix/MixSettings.h"
#include "mix/SavedMixRun.h"
#include "mix/SavedPaths.h"

#include <juce_data_structures/juce_data_structures.h>

// The undo step of one mix's settings changed: a single mix (undo puts back
// just its old record) or with the whole run kept (undo puts back the mixes
// from the one before). The drag form snapshots the run when the drag begins
// and gets its settings when it ends.
class ChangeMixInfoAction : public juce::UndoableAction
{
public:
    ChangeMixInfoAction (int mix, const MixSettings& settings, bool singleMix);
    // The drag form: the run kept, the mix's current settings until setNewSettings.
    explicit ChangeMixInfoAction (int mix);
    ~ChangeMixInfoAction() override;

    void setNewSettings (const MixSettings& settings) { newSettings = settings; }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

private:
    const bool singleMix;
    const int mix;
    MixSettings newSettings;
    MixSettings oldSettings;
    const SavedMixRun savedRun;
    const SavedPaths savedTempo; // the automatic tempo map, rebuilt from the mix on

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeMixInfoAction)
};
