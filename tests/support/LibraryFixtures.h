#pragma once

// Song records as a full library holds them.
#include "common/TextBridge.h"
#include "quicktypes.h"

#include <juce_core/juce_core.h>

namespace testing_support
{
// Song `i` of a library, analysed: a 5-minute song at 128 BPM with its bar
// lines, key and format, its file `file`. Its beats and tempos make a store of
// 20000 such songs as large as a real full library's.
inline songinfo_t analysedSongRecord (int i, const juce::File& file)
{
    constexpr double songSeconds = 300.0;
    constexpr double bpm = 128.0;
    songinfo_t s;
    s.track = toWxString ("Song number " + juce::String (i));
    s.artist = "Some Artist";
    s.album = "An Album";
    s.comments = "Key: Am";
    s.genre = "House";
    s.length = (int64_t) (songSeconds * 1000000.0);
    s.beattime = 60000000.0 / bpm;
    s.beatoffset = 250000;
    for (double t = (double) s.beatoffset; t < (double) s.length; t += 4 * s.beattime)
        s.barVector.push_back ((int32_t) t);
    s.location.path = toWxString (file.getParentDirectory().getFullPathName());
    s.location.name = toWxString (file.getFileName());
    s.keyIndex = 12;
    s.keyName = "A Min";
    s.peak = 32000;
    s.bitsPerSample = 16;
    s.sampleRate = 44100;
    s.numChannels = 2;
    return s;
}
} // namespace testing_support
