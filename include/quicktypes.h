#pragma once

// The song record shared by the library, the legacy data files, the song item
// and the session document: plain values, copied deeply.

#include <wx/string.h>

#include <cstdint>
#include <vector>

// Where a song file lies.
struct location_t
{
    wxString path; // the folder, without a trailing "/"
    wxString name; // the file name with its extension

    bool operator== (const location_t& other) const { return path == other.path && name == other.name; }
    bool operator!= (const location_t& other) const { return ! (*this == other); }
};

struct songinfo_t
{
    // 0 analysed, 1 newly imported; otherwise queued for re-analysis with
    // these bits saying what is to be redone.
    static constexpr int32_t redoTempoBit = 2;
    static constexpr int32_t redoKeyBit = 4;

    int32_t inProgress = 0;
    int32_t progress = 0; // percent while being analysed; never stored
    wxString track;
    wxString artist;
    wxString album;
    wxString comments;
    wxString genre;
    int64_t length = 0;     // microseconds
    int64_t beatoffset = 0; // first bar line, microseconds from the start
    double beattime = 0.0;  // microseconds per beat
    int64_t cuepoint = 0;
    int32_t index = -1; // position in the legacy file it came from (scratch id)
    location_t location;
    std::vector<int32_t> barVector; // bar-line times in microseconds, ascending
    int16_t peak = 0;               // largest sample magnitude
    int32_t keyIndex = -1;          // 0-11 major, 12-23 minor, roots from A; -1 unknown
    wxString keyName;
    int32_t grooveMode = 2; // 1 tight, 2 normal, 3 loose
    wxString dateTimeCreated;
    uint32_t bitsPerSample = 0;
    uint32_t sampleRate = 0;
    uint32_t numChannels = 0;

    // Fills whichever format fields are still 0 from the song file, or with
    // 16 bits, 44100 Hz and 2 channels when the file cannot be read.
    void readFormatInfo();

    // Cuts every text at its first NUL character (see textBeforeNul).
    void cutTextsAtNul();

    // The song file's path formed from `location`.
    wxString getFilePath() const;

    bool operator!= (const songinfo_t& other) const;
    bool operator== (const songinfo_t& other) const { return ! (*this != other); }
};

// A sample rate as the record holds it: truncated, held between 0 and 4294967295.
uint32_t sampleRateField (double rate);

// Writes the bar vector to the string library's debug log (silent in this application).
void logBarVector (const songinfo_t& info);
