#pragma once

// The data layer: the data folder, the shipped resource folders, and the two
// legacy data files of the string library's data-stream format:
// "mixlist.data" (an old library, imported once) and "scratchlist.data" (the
// scratch samples, read at every start). Nothing here writes either file.

#include "quicktypes.h"

#include <map>

namespace dataio
{
// The application's data folder with a trailing "/", created when missing.
wxString getDataFolder();
wxString getMixlistPath();
wxString getScratchlistPath();
bool mixlistExists();

// The shipped "preload" and "scratch" resource folders.
wxString getPreloadResourceFolder();
wxString getScratchResourceFolder();

// Records keyed by their position in the file, from 0.
using SongMap = std::map<int, songinfo_t>;

// Results of readMixlist besides the counts.
constexpr int mixlistMissing = -1;    // no such file
constexpr int mixlistUnreadable = -2; // exists, but cannot be opened or has no readable header

// What was wrong with a file that could not be read to its end.
struct ReadProblems
{
    bool damaged = false;
    wxString description; // for the log
};

// Reads a mixlist file. Returns the last count read (the saved-mix count, or
// the song count before file version 6) or mixlistUnreadable. Records are read
// while the bytes last; a count larger than the bytes left, or a file that
// ends inside a record, keeps what was read before and is told in `problems`.
int readMixlist (const wxString& path, const wxString& preloadFolder, SongMap& songs, SongMap& savedMixes,
                 double& header, int& version, ReadProblems* problems = nullptr);
// The user's "mixlist.data" with the shipped preload folder; mixlistMissing when there is none.
int readMixlist (SongMap& songs, SongMap& savedMixes, double& header, int& version,
                 ReadProblems* problems = nullptr);

// Reads the scratch list (copied from the shipped one when missing) into
// `scratches`; an empty folder means the shipped scratch folder. Returns the
// record count, 0 when the file cannot be opened.
int readScratches (SongMap& scratches, wxString scratchFolder, ReadProblems* problems = nullptr);
void ensureScratchlist();
void copyScratchlistFromBundle();

// The four bar lines a scratch sample of `length` microseconds is given.
std::vector<int32_t> scratchBarLines (int64_t length);
} // namespace dataio
