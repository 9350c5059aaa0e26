#pragma once

// Songs rendered from MIDI through a sampled General MIDI sound font
// (scripts/make_midi_songs.py), with their true tempo, beats, bars and key, and
// the scoring of an analysed song against that truth. The renders are cached in
// the build tree; a missing song is rendered on first use.
#include "library/SongItem.h"
#include "library/analysis/AudioAnalyzer.h"
#include "common/TextBridge.h"
#include "support/CommandFixtures.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support
{
struct RenderedSong
{
    juce::String name, set, style;
    juce::File file;
    double bpm = 0.0;              // the song's tempo; the mean tempo of a ramp
    bool ramp = false;
    int keyIndex = 0;              // 0-11 major, 12-23 minor, roots A, A#, ... G#
    std::vector<double> beats;     // seconds
    std::vector<double> downbeats; // seconds
    double seconds = 0.0;
};

inline juce::File renderedSongsFolder()
{
    if (auto env = juce::SystemStats::getEnvironmentVariable ("TORVO_RENDERED_SONGS", {}); env.isNotEmpty())
        return juce::File (env);
    return juce::File (TORVO_BINARY_DIR).getChildFile ("rendered-songs");
}

// Renders the songs (all of them when `names` is empty) that are not yet in the folder.
inline bool renderSongs (const juce::StringArray& names, const juce::File& folder = renderedSongsFolder())
{
    juce::StringArray args { "python3", juce::String (TORVO_SOURCE_DIR) + "/scripts/make_midi_songs.py",
                             folder.getFullPathName() };
    if (! names.isEmpty())
        args.addArray ({ "--names", names.joinIntoString (",") });
    return runCommand (args) == 0;
}

inline bool loadRenderedSong (const juce::File& json, RenderedSong& song)
{
    const auto v = juce::JSON::parse (json);
    if (! v.isObject())
        return false;
    song.name = v["name"].toString();
    song.set = v["set"].toString();
    song.style = v["style"].toString();
    song.file = json.withFileExtension ("wav");
    song.ramp = (bool) v["ramp"];
    song.bpm = (double) v["bpm"];
    song.keyIndex = (int) v["key"];
    song.beats.clear();
    song.downbeats.clear();
    if (auto* a = v["beats"].getArray())
        for (auto& b : *a)
            song.beats.push_back ((double) b);
    if (auto* a = v["downbeats"].getArray())
        for (auto& b : *a)
            song.downbeats.push_back ((double) b);
    return song.file.existsAsFile() && song.beats.size() > 8;
}

// One song by name (rendered when missing).
inline RenderedSong renderedSong (const juce::String& name)
{
    const auto folder = renderedSongsFolder();
    RenderedSong song;
    auto json = folder.getChildFile (name + ".json");
    if (! json.existsAsFile() || ! folder.getChildFile (name + ".wav").existsAsFile())
        renderSongs ({ name.upToFirstOccurrenceOf ("_", false, false) }, folder);
    loadRenderedSong (json, song);
    return song;
}

// Renders the songs of a set ("tuning", "check" or "extra") that are not yet in the folder.
inline bool renderSet (const juce::String& set, const juce::File& folder = renderedSongsFolder())
{
    return runCommand ({ "python3", juce::String (TORVO_SOURCE_DIR) + "/scripts/make_midi_songs.py", folder.getFullPathName(),
                         "--set", set }) == 0;
}

// Every song of a set ("tuning", "check" or "extra"), rendered when missing, in name order.
inline std::vector<RenderedSong> renderedSet (const juce::String& set)
{
    const auto folder = renderedSongsFolder();
    renderSet (set, folder);
    std::vector<RenderedSong> songs;
    const auto manifest = juce::JSON::parse (folder.getChildFile ("songs.json"));
    if (auto* a = manifest.getArray())
        for (auto& entry : *a)
            if (entry["set"].toString() == set)
            {
                RenderedSong s;
                if (loadRenderedSong (folder.getChildFile (entry["name"].toString() + ".json"), s))
                    songs.push_back (std::move (s));
            }
    return songs;
}

struct NeverCancel : public Functor
{
    bool operator() (int) override { return false; }
    bool shouldCancel() override { return false; }
};

// A new song's full analysis, as import runs it; the status code of analyseSongFile.
inline int analyseNewSong (const juce::File& file, SongItem& song, BpmDetector::Ptr* detector = nullptr)
{
    songinfo_t info;
    info.location.path = toWxString (file.getParentDirectory().getFullPathName());
    info.location.name = toWxString (file.getFileName());
    info.inProgress = 1;
    song = SongItem (1, info);
    NeverCancel callback;
    return analyseSongFile (file, song, callback, detector);
}

// How an analysed song's tempo, grid and key compare with the truth.
struct SongScore
{
    double bpm = 0.0;
    bool octave = false;        // within 4 %
    bool tempo = false;         // within 0.5 BPM
    double beatsOnTruth = 0.0;  // share of the grid's beats within 50 ms of a true beat
    double truthCovered = 0.0;  // share of the true beats with a grid beat within 50 ms
    bool beats = false;         // both at least 90 %
    double phaseMs = 0.0;       // median signed distance of the grid's beats from the nearest true beat
    bool bar = false;           // the grid's beat 1 within 50 ms of a true downbeat
    double barErrorBeats = 0.0; // where beat 1 lies in the true bar (0 on a downbeat)
    bool keyExact = false, keyClose = false; // close: exact, a fifth away or the relative key
};

inline double nearestDistance (const std::vector<double>& sorted, double t)
{
    auto it = std::lower_bound (sorted.begin(), sorted.end(), t);
    double best = 1.0e9;
    if (it != sorted.end())
        best = *it - t;
    if (it != sorted.begin() && std::abs (*(it - 1) - t) < std::abs (best))
        best = *(it - 1) - t;
    return -best; // positive: t lies after the true beat
}

// The largest distance (ms) from a beat of one grid to the nearest beat of the other,
// both ways, over the beats inside the song (the last beat may lie past its end).
inline double gridDistanceMs (const SongItem& a, const SongItem& b)
{
    auto inside = [] (const SongItem& s)
    {
        std::vector<double> t;
        for (auto f : s.getBeatVector())
            if (f / 44100.0 <= s.getLengthSeconds())
                t.push_back (f / 44100.0);
        std::sort (t.begin(), t.end());
        return t;
    };
    const auto x = inside (a), y = inside (b);
    if (x.empty() || y.empty())
        return 1.0e9;
    double worst = 0.0;
    for (double t : x)
        worst = std::max (worst, std::abs (nearestDistance (y, t)));
    for (double t : y)
        worst = std::max (worst, std::abs (nearestDistance (x, t)));
    return worst * 1000.0;
}

inline bool keysClose (int found, int truth)
{
    if (found == truth)
        return true;
    const bool fm = found >= 12, tm = truth >= 12;
    const int fr = found % 12, tr = truth % 12;
    if (fm == tm && ((fr - tr + 12) % 12 == 7 || (tr - fr + 12) % 12 == 7))
        return true;
    // Relative keys: the minor root lies three semitones below the major one.
    return fm != tm && (fm ? (tr + 9) % 12 == fr : (fr + 9) % 12 == tr);
}

inline SongScore scoreSong (const SongItem& song, const RenderedSong& truth, double toleranceSeconds = 0.050)
{
    SongScore s;
    s.bpm = song.getBpm();
    s.octave = std::abs (s.bpm / truth.bpm - 1.0) < 0.04;
    s.tempo = std::abs (s.bpm - truth.bpm) <= 0.5;

    const double first = truth.beats.front(), last = truth.beats.back();
    const double spb = 60.0 / truth.bpm;
    std::vector<double> grid, offsets;
    for (auto f : song.getBeatVector())
    {
        const double t = f / 44100.0;
        if (t >= first - 0.5 * spb && t <= last + 0.5 * spb)
            grid.push_back (t);
    }
    int on = 0;
    for (double t : grid)
    {
        const double d = nearestDistance (truth.beats, t);
        on += std::abs (d) <= toleranceSeconds;
        offsets.push_back (d);
    }
    std::vector<double> sortedGrid (grid);
    std::sort (sortedGrid.begin(), sortedGrid.end());
    int covered = 0;
    for (double t : truth.beats)
        covered += ! sortedGrid.empty() && std::abs (nearestDistance (sortedGrid, t)) <= toleranceSeconds;
    s.beatsOnTruth = grid.empty() ? 0.0 : on / (double) grid.size();
    s.truthCovered = covered / (double) truth.beats.size();
    s.beats = s.beatsOnTruth >= 0.9 && s.truthCovered >= 0.9;
    if (! offsets.empty())
    {
        std::nth_element (offsets.begin(), offsets.begin() + (long) offsets.size() / 2, offsets.end());
        s.phaseMs = offsets[offsets.size() / 2] * 1000.0;
    }

    const auto bars = song.getBarVector();
    if (! bars.empty())
    {
        const double one = bars.front() / 1.0e6;
        s.bar = std::abs (nearestDistance (truth.downbeats, one)) <= toleranceSeconds;
        const double b = std::abs (nearestDistance (truth.beats, one)) <= toleranceSeconds
                             ? (double) (std::lower_bound (truth.beats.begin(), truth.beats.end(), one - toleranceSeconds) - truth.beats.begin())
                             : -1.0;
        s.barErrorBeats = b < 0.0 ? -1.0 : std::fmod (b, 4.0);
    }
    s.keyExact = song.getKeyIndex() == truth.keyIndex;
    s.keyClose = keysClose (song.getKeyIndex(), truth.keyIndex);
    return s;
}
} // namespace testing_support
