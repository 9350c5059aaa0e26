/*
 * Keeps the list of mixes between neighbouring songs, in bars, and converts it to and from the
 * engine's lists, in beats. Changes to the song list come in through the insert, remove and move
 * methods, which expect the arrangement to hold the new songs already. They end in a pass that
 * shortens mix points and lengths to what the songs allow. The list has its own lock, and the
 * lowest index shortened is remembered until takeClampedFrom collects it.
 */
#include "mix/Mix.h"

#include "mix/ArrangementManager.h"
#include "mix/MixTiming.h"
#include "common/Settings.h"
#include "library/LibraryManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr const char* scratchSounds[] = { "Bass", "Fresh", "Tone" };
constexpr const char* scratchPatterns[] = { "Combo-1", "Combo-2", "Chirp", "Slow-Chirp", "Military", "Transform" };
constexpr int numSounds = 3;
constexpr double cueAdjustBeats = 0.03125; // one cue adjust step: 1/32 beat

// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialisation.
Mix::ScratchLookup& scratchLookup()
{
    static Mix::ScratchLookup lookup;
    return lookup;
}

// A lookup that has been set takes the place of the library entirely, even when it finds nothing.
// Without one, a library that does not exist yet is not created, and the sample counts as not
// found.
bool lookUpScratch (int sampleNumber, songinfo_t& record)
{
    if (auto& lookup = scratchLookup())
        return lookup (sampleNumber, record);
    auto* library = LibraryManager::getInstanceWithoutCreating();
    return library != nullptr && library->getScratchInfo (sampleNumber, record);
}

template <typename T>
bool hasElement (const std::vector<T>& v, int i) { return i >= 0 && i < (int) v.size(); }
} // namespace

// Copies the settings alone; the record of shortened mixes belongs to each list and is not taken
// over.
Mix::Mix (const Mix& other)
{
    const juce::ScopedLock sl (other.lock);
    settings = other.settings;
}

Mix& Mix::operator= (const Mix& other)
{
    if (this != &other)
    {
        // Copied out under the other list's lock before this one is taken. The two locks are not
        // held together, so two lists assigned to each other on two threads cannot deadlock.
        const auto copy = other.getMixSettingsFrom (0);
        const juce::ScopedLock sl (lock);
        settings = copy;
    }
    return *this;
}

//==============================================================================
juce::String Mix::getScratchName (int id)
{
    if (id < firstScratch || id > lastScratch)
        return "None";
    // Sounds change fastest: k = 7 gives sound 7 % 3 = 1 and pattern 7 / 3 = 2, so "Fresh Chirp".
    const int k = id - firstScratch;
    return juce::String (scratchSounds[k % numSounds]) + " " + scratchPatterns[k / numSounds];
}

juce::String Mix::getScratchSoundName (int id)
{
    const auto name = getScratchName (id);
    // "None" has no space and comes back whole, here and as the pattern name.
    return name.containsChar (' ') ? name.upToFirstOccurrenceOf (" ", false, false) : name;
}

juce::String Mix::getScratchPatternName (int id)
{
    const auto name = getScratchName (id);
    return name.containsChar (' ') ? name.fromFirstOccurrenceOf (" ", false, false) : name;
}

int Mix::findScratchId (const juce::String& sound, const juce::String& pattern)
{
    // Compares full names, so an unknown pair, and "None" with "None" as well, ends at the
    // noScratch below.
    const auto wanted = sound + " " + pattern;
    for (int id = noScratch; id <= lastScratch; ++id)
        if (getScratchName (id) == wanted)
            return id;
    return noScratch;
}

void Mix::setScratchLookup (ScratchLookup lookup) { scratchLookup() = std::move (lookup); }

//==============================================================================
MixSettings Mix::getDefaultMixSettings()
{
    MixSettings s;
    s.fadeInType = Settings::getFadeInType();
    s.fadeOutType = Settings::getFadeOutType();
    s.crossfadeLink = Settings::getCrossFadeLink();
    return s;
}

int Mix::getNumMixes() const
{
    const juce::ScopedLock sl (lock);
    return (int) settings.size();
}

MixSettings Mix::getMixSettings (int index) const
{
    {
        const juce::ScopedLock sl (lock);
        if (hasElement (settings, index))
            return settings[(size_t) index];
    }
    // Reached with the lock released; an index outside the list gives the user's default settings.
    return getDefaultMixSettings();
}

int Mix::getScratchId (int index) const
{
    const juce::ScopedLock sl (lock);
    return hasElement (settings, index) ? settings[(size_t) index].scratchId : noScratch;
}

double Mix::getScratchBars (int index) const
{
    const juce::ScopedLock sl (lock);
    return hasElement (settings, index) ? settings[(size_t) index].scratchBars : 0.0;
}

double Mix::getScratchVolume (int index) const
{
    const juce::ScopedLock sl (lock);
    return hasElement (settings, index) ? settings[(size_t) index].scratchVolume : 1.0;
}

juce::String Mix::getScratchSoundNameAt (int index) const { return getScratchSoundName (getScratchId (index)); }
juce::String Mix::getScratchPatternNameAt (int index) const { return getScratchPatternName (getScratchId (index)); }

std::vector<MixSettings> Mix::getMixSettingsFrom (int start) const
{
    const juce::ScopedLock sl (lock);
    if (start < 0)
        start = 0;
    if (start >= (int) settings.size())
        return {};
    return { settings.begin() + start, settings.end() };
}

void Mix::setMixSettings (int index, const MixSettings& s, bool onlyIfPresent)
{
    if (index < 0)
        return;
    const juce::ScopedLock sl (lock);
    // An index past the end appends one record and fills no gap: with 2 mixes, index 5 is stored
    // as mix 2.
    if (index < (int) settings.size())
        settings[(size_t) index] = s;
    else if (! onlyIfPresent)
        settings.push_back (s);
}

void Mix::setMixSettingsFrom (int start, const std::vector<MixSettings>& records)
{
    // Rising order lets the list grow: 3 records from index 2 into a list of 3 overwrite mix 2 and
    // append mixes 3 and 4.
    for (size_t k = 0; k < records.size(); ++k)
        setMixSettings (start + (int) k, records[k], false);
}

void Mix::setScratchVolume (int index, double volume)
{
    const juce::ScopedLock sl (lock);
    if (hasElement (settings, index))
        settings[(size_t) index].scratchVolume = volume;
}

void Mix::removeAll()
{
    const juce::ScopedLock sl (lock);
    settings.clear();
}

//==============================================================================
void Mix::insertMixForSong (int index, bool validateAll)
{
    // One song has no neighbour to mix with, so the first song adds no record.
    if (ArrangementManager::getInstance()->getNumSongs() > 1)
    {
        {
            const juce::ScopedLock sl (lock);
            const auto at = (size_t) juce::jlimit (0, (int) settings.size(), index);
            settings.insert (settings.begin() + (std::ptrdiff_t) at, getDefaultMixSettings());
        }
        SynthEngineMixInfo e;
        fillMixInfo (e);
        clampToSongs (e, index);
    }
    if (validateAll)
        validate (false);
}

void Mix::removeMixesForSongs (const juce::Array<int>& indices, bool recalculate)
{
    // Counted after the songs have gone, which the index arithmetic below relies on.
    const int remaining = ArrangementManager::getInstance()->getNumSongs();
    {
        const juce::ScopedLock sl (lock);
        for (int k = 0; k < indices.size(); ++k)
        {
            if (remaining <= 1)
            {
                settings.clear();
                break;
            }
            // The indices must ascend: each erased mix moves the later ones down by one, hence the
            // - k. A song at the end has no mix after it, so the one before it goes. Removing
            // songs 1 and 3 of 4 leaves 2: first mix 1 is erased, then r = 2 becomes 1 and the
            // next mix 1 goes, leaving mix 0.
            int r = indices[k] - k;
            if (r >= remaining)
                r = r - 1;
            if (hasElement (settings, r))
                settings.erase (settings.begin() + r);
        }
    }
    validate (recalculate);
}

// p[k] is the former index of the song now at k. A mix survives if its two songs are still
// neighbours in the same order; other pairs get defaults. For 0, 1, 3, 2 mix 0 is kept and the two
// after it are new.
void Mix::moveMixes (const juce::Array<int>& p)
{
    {
        const juce::ScopedLock sl (lock);
        std::vector<MixSettings> moved;
        for (int k = 1; k < p.size(); ++k)
        {
            const int before = p[k - 1];
            if (before == p[k] - 1 && hasElement (settings, before))
                moved.push_back (settings[(size_t) before]);
            else
                moved.push_back (getDefaultMixSettings());
        }
        // Swapped in at the end, because the loop reads the old list.
        settings = std::move (moved);
    }
    validate (true);
}

// The reverse of fillMixInfo: beats become bars, and the cue adjust is taken out of the mix point
// again. A point of 16.25 beats with a cue adjust of 8 gives (16.25 - 0.25) / 4 = 4 bars. Values
// the loaded lists lack keep the user's defaults.
void Mix::rebuildFromMixInfo (const SynthEngineMixInfo& loaded)
{
    removeAll();
    for (int i = 0; i < loaded.getNumMixes(); ++i)
    {
        auto s = getDefaultMixSettings();
        const double cue = hasElement (loaded.CueAdjusts, i) ? (double) loaded.CueAdjusts[(size_t) i] : 0.0;
        if (hasElement (loaded.MixPoints, i))
            // Exact: a point the clamp made fractional must come back where it was.
            s.mixPoint = (loaded.MixPoints[(size_t) i] - cue * cueAdjustBeats) / 4.0;
        s.mixLength = loaded.MixLengths[(size_t) i] * 0.25;
        if (hasElement (loaded.CueAdjusts, i))
            s.cueAdjust = loaded.CueAdjusts[(size_t) i];
        if (hasElement (loaded.FadeInTypes, i))
            s.fadeInType = loaded.FadeInTypes[(size_t) i];
        if (hasElement (loaded.FadeOutTypes, i))
            s.fadeOutType = loaded.FadeOutTypes[(size_t) i];
        if (hasElement (loaded.CrossfadeLinks, i))
            s.crossfadeLink = loaded.CrossfadeLinks[(size_t) i];
        if (hasElement (loaded.ScratchVolumes, i))
            s.scratchVolume = loaded.ScratchVolumes[(size_t) i];
        const auto scratch = loaded.Scratches.find (i);
        if (scratch == loaded.Scratches.end())
        {
            s.scratchId = noScratch;
            s.scratchBars = 2.0;
        }
        else
        {
            s.scratchId = scratch->second.index + firstScratch;
            s.scratchBars = barsFromBeatOffset (scratch->second);
        }
        setMixSettings (i, s, false);
    }
    validate (true);
}

//==============================================================================
void Mix::fillMixInfo (SynthEngineMixInfo& e) const
{
    // Works on a copy of the records, so the lock is free while the lists are built and scratch
    // samples are looked up.
    const auto records = getMixSettingsFrom (0);
    e = SynthEngineMixInfo();
    for (const auto& s : records)
    {
        e.MixLengths.push_back (s.mixLength * 4.0);
        // The cue adjust is folded into the point: 4 bars and a cue adjust of 8 give 16 + 0.25 =
        // 16.25 beats. It is also stored by itself below, so that a reload can separate the two.
        e.MixPoints.push_back (s.mixPoint * 4.0 + s.cueAdjust * cueAdjustBeats);
        e.CueAdjusts.push_back (s.cueAdjust);
        e.FadeInTypes.push_back (s.fadeInType);
        e.FadeOutTypes.push_back (s.fadeOutType);
        e.CrossfadeLinks.push_back (s.crossfadeLink);
        e.ScratchVolumes.push_back (s.scratchVolume);
    }
    buildScratches (e);
}

void Mix::buildScratches (SynthEngineMixInfo& e) const
{
    const auto records = getMixSettingsFrom (0);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const int id = records[i].scratchId;
        if (id == noScratch)
            continue;
        songinfo_t record;
        // A sample that cannot be found is left out of the engine form, while the mix keeps its
        // scratch id.
        if (! lookUpScratch (id - firstScratch, record))
            continue;
        // Counted from 0 here; rebuildFromMixInfo adds firstScratch back.
        record.index = id - firstScratch;
        // Seconds to whole microseconds.
        record.beatoffset = (int64_t) (secondsAfterBars (record, records[i].scratchBars) * 1000000.0);
        e.Scratches[(int) i] = record;
    }
}

bool Mix::clampToSongs (const SynthEngineMixInfo& e, int index)
{
    // The limits read the arrangement: worked out before this list's lock is taken.
    const double maxPoint = maxMixPointBeats (index, e) / 4.0;
    // The length limit is asked for the song the mix leads into, hence index + 1. A negative limit
    // becomes 0, so the clamp cannot make a length negative.
    const double maxLength = std::max (0.0, maxMixLengthBeats (index + 1, e)) / 4.0;
    const juce::ScopedLock sl (lock);
    if (! hasElement (settings, index))
        return false;
    auto& s = settings[(size_t) index];
    bool changed = false;
    if (s.mixPoint > maxPoint)
    {
        s.mixPoint = maxPoint;
        changed = true;
    }
    if (s.mixLength > maxLength)
    {
        s.mixLength = maxLength;
        changed = true;
    }
    // Keeps the lowest index over several calls: mixes shortened in the order 4, 2, 3 leave 2.
    if (changed && (clampedFrom < 0 || index < clampedFrom))
        clampedFrom = index;
    return changed;
}

void Mix::clampAll (SynthEngineMixInfo& e, bool recalculate)
{
    int firstChanged = -1;
    for (int k = 0; k < e.getNumMixes(); ++k)
    {
        if (clampToSongs (e, k))
        {
            if (firstChanged < 0)
                firstChanged = k;
            // The next mix's limits are worked out from e, so it must show the values just
            // shortened.
            fillMixInfo (e);
        }
    }
    // One recalculation from the first shortened mix covers the later ones too.
    if (recalculate && firstChanged >= 0)
        ArrangementManager::getInstance()->recalcFrom (firstChanged, true);
}

int Mix::takeClampedFrom()
{
    const juce::ScopedLock sl (lock);
    // Reading clears the index, so each shortening is reported once.
    return std::exchange (clampedFrom, -1);
}

// Builds a fresh engine form first, as the limits must match the current list.
void Mix::validate (bool recalculate)
{
    SynthEngineMixInfo e;
    fillMixInfo (e);
    clampAll (e, recalculate);
}
