/*
 * Writes a whole mix list file for a chosen format version: the version, a header double, a song
 * count with its songs and, from version 6, a mix count with its mixes. The fields carry no tags,
 * so their order, widths and version limits are the format itself, and one misplaced write shifts
 * everything after it.
 */
#pragma once

// Legacy data files ("mixlist.data") written the way the older versions of
// the application wrote them.
#include "common/TextBridge.h"
#include "quicktypes.h"

#include <juce_core/juce_core.h>
#include <wx/datstrm.h>
#include <wx/wfstream.h>

#include <vector>

namespace testing_support
{
// Writes records the way the older versions of the application did, through
// the string library's data stream (extended doubles, u32-counted UTF-8 texts).
struct LegacyWriter
{
    explicit LegacyWriter (const juce::File& file) : stream (toWxString (file.getFullPathName())), out (stream) {}

    void text (const wxString& s) { out.WriteString (s); }

    void song (uint32_t v, const songinfo_t& s)
    {
        text (s.track);
        text (s.artist);
        if (v >= 5)
        {
            out.Write64 ((wxUint64) s.length);
            text (s.location.path);
            text (s.location.name);
        }
        if (v >= 8)
            out.Write16 ((wxUint16) s.peak);
        if (v >= 5)
        {
            out.Write64 ((wxUint64) s.beatoffset);
            // The conversion to an integer drops any fraction of the beat time: 60000000 / 110 is
            // stored as 545454.
            out.Write64 ((wxUint64) s.beattime);
            out.Write64 ((wxUint64) s.barVector.size());
            // Going through uint32_t first stops a negative bar from sign-extending over the
            // marker in the upper half.
            for (auto bar : s.barVector)
                out.Write64 ((wxUint64) (uint32_t) bar | 0xABCD00000000ull); // high bits are dropped
        }
        if (v >= 10)
        {
            out.Write16 ((wxUint16) s.keyIndex);
            text (s.keyName);
        }
        if (v >= 11)
        {
            text (s.album);
            text (s.comments);
            text (s.genre);
        }
        if (v >= 12)
            out.Write16 ((wxUint16) s.grooveMode);
        if (v >= 13)
            out.Write16 ((wxUint16) s.inProgress);
        if (v >= 15)
            text (s.dateTimeCreated);
    }

    // A mix has its own layout: the creation time comes in at version 9, ahead of the album texts,
    // where a song has it last and from version 15.
    void savedMix (uint32_t v, const songinfo_t& s)
    {
        text (s.track);
        text (s.artist);
        out.Write64 ((wxUint64) s.length);
        text (s.location.path);
        text (s.location.name);
        // Version 7 alone has these eight bytes; from 8 on the two-byte peak stands in this place.
        if (v == 7)
            out.Write64 (0x1122334455667788ull);
        if (v >= 8)
            out.Write16 ((wxUint16) s.peak);
        if (v >= 9)
            text (s.dateTimeCreated);
        if (v >= 11)
        {
            text (s.album);
            text (s.comments);
            text (s.genre);
        }
    }

    // Must stay declared before `out`, which is constructed on it and destroyed first.
    wxFileOutputStream stream;
    wxDataOutputStream out;
};

inline juce::File writeMixlist (const juce::File& file, uint32_t v, double header, const std::vector<songinfo_t>& songs,
                         const std::vector<songinfo_t>& mixes)
{
    file.getParentDirectory().createDirectory();
    // Closes the file when it goes out of scope, so the caller gets a finished one.
    LegacyWriter w (file);
    w.out.Write32 (v);
    w.out.WriteDouble (header);
    w.out.Write32 ((wxUint32) songs.size());
    for (const auto& s : songs)
        w.song (v, s);
    // Below version 6 `mixes` is ignored and not even a zero count is written.
    if (v >= 6)
    {
        w.out.Write32 ((wxUint32) mixes.size());
        for (const auto& m : mixes)
            w.savedMix (v, m);
    }
    return file;
}
} // namespace testing_support
