#pragma once

#include "mix/MixSettings.h"
#include "mix/SynthEngineMixInfo.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The settings of every mix of the arrangement, in order, under their own
// recursive lock (views read them while the song-preparation worker inserts).
// Also the scratch effect catalogue and the limits that the songs around a mix
// put on it.
class Mix
{
public:
    Mix() = default;
    Mix (const Mix&);
    Mix& operator= (const Mix&);
    virtual ~Mix() = default;

    //==============================================================================
    // Scratch effect catalogue: id 2 + 3 x pattern + sound; 1 and any other id is "None".
    static juce::String getScratchName (int scratchId);
    static juce::String getScratchSoundName (int scratchId);
    static juce::String getScratchPatternName (int scratchId);
    static juce::String getScratchSoundNameOf (int scratchId) { return getScratchSoundName (scratchId); }
    static juce::String getScratchPatternNameOf (int scratchId) { return getScratchPatternName (scratchId); }
    // Exact names; 1 when none matches.
    static int findScratchId (const juce::String& sound, const juce::String& pattern);
    static constexpr int noScratch = 1, firstScratch = 2, lastScratch = 19;

    // Where a scratch effect's sample record comes from (the library's scratch
    // list by default); tests install their own.
    using ScratchLookup = std::function<bool (int sampleNumber, songinfo_t& record)>;
    static void setScratchLookup (ScratchLookup);

    //==============================================================================
    static MixSettings getDefaultMixSettings();
    int getNumMixes() const;
    // Copies; the defaults (1, 0.0, 1.0, "None") for a mix without a record.
    MixSettings getMixSettings (int index) const;
    int getScratchId (int index) const;
    double getScratchBars (int index) const;
    double getScratchVolume (int index) const;
    juce::String getScratchSoundNameAt (int index) const;
    juce::String getScratchPatternNameAt (int index) const;
    std::vector<MixSettings> getMixSettingsFrom (int start) const;

    // An index beyond the list appends unless onlyIfPresent; a negative one does nothing.
    void setMixSettings (int index, const MixSettings&, bool onlyIfPresent);
    void setMixSettingsFrom (int start, const std::vector<MixSettings>&);
    void setScratchVolume (int index, double volume);

    //==============================================================================
    // Song-driven edits, called by the arrangement after its clips changed.
    void insertMixForSong (int index, bool validateAll);
    // Indices ascending (the arrangement sorts them).
    void removeMixesForSongs (const juce::Array<int>& indices, bool recalculate);
    // Entry k = former index of the song now at k.
    void moveMixes (const juce::Array<int>& permutation);
    // From a session's engine form.
    void rebuildFromMixInfo (const SynthEngineMixInfo& loaded);
    void removeAll();

    void fillMixInfo (SynthEngineMixInfo& target) const;
    // Clamps one mix to the songs around it; true when it changed.
    bool clampToSongs (const SynthEngineMixInfo& engineForm, int index);
    void clampAll (SynthEngineMixInfo& engineForm, bool recalculate);
    void validate (bool recalculate);
    // The lowest mix index clamped since the last call (-1 when none): the
    // arrangement recalculates from there, since a clamp can reach mixes
    // before the edited songs.
    int takeClampedFrom();

private:
    void buildScratches (SynthEngineMixInfo& target) const;

    std::vector<MixSettings> settings;
    int clampedFrom = -1;
    juce::CriticalSection lock;

    JUCE_LEAK_DETECTOR (Mix)
};
