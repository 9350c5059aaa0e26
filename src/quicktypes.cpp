/*
 * Behaviour of the song record: forming the file path, cutting texts at a NUL, comparing records
 * and filling in missing audio format fields. The format step forms the path, opens the file
 * through the shared format manager and passes its rate through the clamping helper. Nothing here
 * keeps state outside the record.
 */
#include "quicktypes.h"

#include "library/audio/AudioFileIO.h"
#include "library/audio/AudioFormatRegistry.h"
#include "common/TextBridge.h"

#include <wx/log.h>

#include <cmath>
#include <memory>

uint32_t sampleRateField (double rate)
{
    // Converting a NaN or out-of-range double to an unsigned integer is undefined in C++, so both
    // ends are handled before the cast. 44100.7 gives 44100, and -1 gives 0.
    if (! (rate > 0.0)) // NaN too
        return 0;
    if (rate >= 4294967295.0)
        return 4294967295u;
    return (uint32_t) rate;
}

wxString songinfo_t::getFilePath() const
{
    // A folder "/" with "a.wav" gives "/a.wav", not "//a.wav".
    if (location.path.EndsWith ("/"))
        return location.path + location.name;
    if (! location.path.empty())
        return location.path + "/" + location.name;
    // With no folder the bare name is returned; a leading "/" would turn it into a file in the
    // root.
    return location.name;
}

void songinfo_t::cutTextsAtNul()
{
    for (auto* text : { &track, &artist, &album, &comments, &genre, &location.path, &location.name, &keyName,
                        &dateTimeCreated })
        *text = textBeforeNul (*text);
}

void songinfo_t::readFormatInfo()
{
    if (bitsPerSample != 0 && sampleRate != 0 && numChannels != 0)
        return;

    // A bare name is looked up in the working folder (a session being read sets it).
    const auto path = fromWxString (getFilePath());
    // getChildFile returns an absolute path unchanged, so the working folder matters only for
    // relative ones.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (path.isNotEmpty() && file.existsAsFile())
        reader.reset (getAudioFormatManager().createReaderFor (file));

    if (reader != nullptr)
    {
        if (bitsPerSample == 0)
            bitsPerSample = (uint32_t) reader->bitsPerSample;
        if (sampleRate == 0)
            sampleRate = sampleRateField (AudioFileIO::getFileSampleRate (*reader)); // the file's own rate, not the delivered one
        if (numChannels == 0)
            numChannels = (uint32_t) reader->numChannels;
        return;
    }

    // Reached only without a reader; fields that already hold a value are kept.
    if (bitsPerSample == 0)
        bitsPerSample = 16;
    if (sampleRate == 0)
        sampleRate = 44100;
    if (numChannels == 0)
        numChannels = 2;
}

// Every field takes part, index and progress included, so the same song read at another position
// counts as different. A new field must be added here, or records differing only in it compare
// equal.
bool songinfo_t::operator!= (const songinfo_t& o) const
{
    // beattime compares as a double: a NaN never equals anything.
    return inProgress != o.inProgress || progress != o.progress || track != o.track || artist != o.artist
        || album != o.album || comments != o.comments || genre != o.genre || length != o.length
        || beatoffset != o.beatoffset || ! (beattime == o.beattime) || grooveMode != o.grooveMode
        || keyIndex != o.keyIndex || keyName != o.keyName || index != o.index || location != o.location
        || barVector != o.barVector || peak != o.peak || cuepoint != o.cuepoint || bitsPerSample != o.bitsPerSample
        || sampleRate != o.sampleRate || numChannels != o.numChannels || dateTimeCreated != o.dateTimeCreated;
}

void logBarVector (const songinfo_t& info)
{
    for (size_t i = 0; i < info.barVector.size(); ++i)
        wxLogDebug ("%i. %li", (int) i, (long) info.barVector[i]);
}
