/*
 * Reads the legacy binary song lists into song records and keeps the scratch list present in the
 * data folder. A reader opens a stream, takes the version and counts, then reads records whose
 * fields depend on that version, storing them under their zero-based position. The stream
 * remembers its first failure and every later read yields zero or an empty text, so a record is
 * checked once at its end. Whole records read before the damage stay in the caller's map.
 */
#include "utils/dataio.h"

#include "common/AppFolders.h"
#include "common/TextBridge.h"

#include <wx/buffer.h>
#include <wx/datstrm.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace dataio
{
namespace
{
const char* const mixlistName = "mixlist.data";
const char* const scratchlistName = "scratchlist.data";
// A record whose folder text equals its list's marker gets the folder passed by the caller
// instead, so the stored list does not depend on where the resources lie.
const char* const preloadMarker = "preload";
const char* const scratchMarker = "./scratch";

// A legacy file read through the string library's data stream (little-endian
// integers, 80-bit big-endian extended doubles, texts as a 32-bit byte count
// and UTF-8). Every read checks the bytes left first, so a truncated or
// damaged file ends the reading instead of yielding made-up values.
class LegacyStream
{
public:
    // Every early return leaves the stream closed with no bytes left, so a later read fails in
    // take() before it can touch the null data pointer.
    explicit LegacyStream (const wxString& path)
    {
        // The file is checked first: the string library reports a failed open
        // through its own log.
        const juce::File file (fromWxString (path));
        if (! file.existsAsFile())
            return;
        wxLogNull quiet;
        fileStream = std::make_unique<wxFileInputStream> (path);
        if (! fileStream->IsOk())
            return;
        const auto length = fileStream->GetLength();
        // An unknown length is negative in the string library; it becomes 0 here, as the cast
        // alone would make it a huge byte count.
        bytesLeft = length > 0 ? (uint64_t) length : 0;
        buffered = std::make_unique<wxBufferedInputStream> (*fileStream, 65536);
        data = std::make_unique<wxDataInputStream> (*buffered, wxConvUTF8);
        opened = true;
    }

    bool isOpen() const { return opened; }
    bool isOk() const { return opened && ok; }
    uint64_t remaining() const { return bytesLeft; }
    const wxString& problem() const { return failure; }

    // The bytes are claimed before the read. After a failure these return 0 without moving the
    // stream, so callers may read on and test isOk() later.
    uint16_t u16() { return take (2, "a 16-bit value") ? data->Read16() : 0; }
    uint32_t u32() { return take (4, "a 32-bit value") ? data->Read32() : 0; }
    uint64_t u64() { return take (8, "a 64-bit value") ? (uint64_t) data->Read64() : 0; }
    double extended() { return take (10, "an extended double") ? data->ReadDouble() : 0.0; }

    wxString text()
    {
        const uint32_t count = u32();
        if (! ok || count == 0)
            return {};
        // Claiming the bytes before the buffer is allocated keeps a damaged count, which can be up
        // to 4294967295, from requesting that much memory.
        if (! take (count, "a text of " + std::to_string (count) + " bytes"))
            return {};
        wxCharBuffer bytes (count);
        // The text is read from the buffered stream beneath the data stream. The two share one
        // position, so the next integer read continues right after the text.
        buffered->Read (bytes.data(), count);
        if (buffered->LastRead() != count)
            return fail ("a text that could not be read"), wxString();
        auto s = wxString::FromUTF8 (bytes.data(), count);
        // Not UTF-8: keep the characters rather than lose the text.
        if (s.empty())
            s = wxString (bytes.data(), wxConvISO8859_1, count);
        return textBeforeNul (s);
    }

    // A count of entries of at least `entryBytes` each: larger than the bytes
    // left means the file is damaged.
    bool countFits (uint64_t count, uint64_t entryBytes, const char* what)
    {
        if (! ok)
            return false;
        // Dividing avoids the overflow that count * entryBytes could cause. With 100 bytes left
        // and 8 per entry, 12 entries fit and 13 fail. entryBytes must not be 0.
        if (count > bytesLeft / entryBytes)
        {
            fail (std::string ("a count of ") + std::to_string (count) + " " + what + " with "
                  + std::to_string (bytesLeft) + " bytes left");
            return false;
        }
        return true;
    }

    void fail (const std::string& what)
    {
        // Only the first failure is described, since later ones merely follow from it. The flag is
        // never set back, so a failed stream stays failed.
        if (ok)
            failure = wxString::FromUTF8 (what.c_str());
        ok = false;
    }

private:
    bool take (uint64_t n, const std::string& what)
    {
        if (! ok)
            return false;
        if (bytesLeft < n)
        {
            fail ("the file ends where " + what + " was expected");
            return false;
        }
        bytesLeft -= n;
        return true;
    }

    // The order matters: each stream refers to the one declared above it, and members are
    // destroyed from the last to the first.
    std::unique_ptr<wxFileInputStream> fileStream;
    std::unique_ptr<wxBufferedInputStream> buffered;
    std::unique_ptr<wxDataInputStream> data;
    uint64_t bytesLeft = 0;
    bool opened = false;
    bool ok = true;
    wxString failure;
};

// One song record; false when the file ended inside it (the record is then dropped).
bool readSongInfo (LegacyStream& in, uint32_t v, songinfo_t& info, const wxString& marker,
                   const wxString& replacement, int position)
{
    // The reads follow the file's field order, and each version test guards fields that older
    // files lack. Reordering them, or skipping one, would shift everything after it. Fields absent
    // from an older file keep the record's defaults, such as groove mode 2 below version 12.
    info.track = in.text();
    info.artist = in.text();
    if (v >= 5)
    {
        info.length = (int64_t) in.u64();
        info.location.path = in.text();
        info.location.name = in.text();
    }
    if (v >= 8)
        info.peak = (int16_t) in.u16();
    if (v >= 5)
    {
        info.beatoffset = (int64_t) in.u64();
        // Stored as a whole number of microseconds per beat: 500000 means 120 beats per minute.
        info.beattime = (double) in.u64();
        const uint64_t bars = in.u64();
        // Checked before the reserve, so that a damaged count cannot ask for an enormous vector.
        if (in.countFits (bars, 8, "bar lines"))
        {
            info.barVector.reserve ((size_t) bars);
            for (uint64_t i = 0; i < bars && in.isOk(); ++i)
                info.barVector.push_back ((int32_t) (uint32_t) in.u64());
        }
    }
    if (v >= 10)
    {
        // The signed 16-bit cast turns a stored 65535 back into -1, the unknown key; without it
        // the index would be 65535.
        info.keyIndex = (int16_t) in.u16();
        info.keyName = in.text();
    }
    if (v >= 11)
    {
        info.album = in.text();
        info.comments = in.text();
        info.genre = in.text();
    }
    if (v >= 12)
        info.grooveMode = in.u16();
    if (v >= 13)
        info.inProgress = in.u16();
    if (v >= 15)
        info.dateTimeCreated = in.text();

    // One test covers all the reads above, because a failure anywhere in the record persists to
    // this point.
    if (! in.isOk())
        return false;
    if (info.location.path == marker)
        info.location.path = replacement;
    info.index = position;
    logBarVector (info);
    return true;
}

// Saved mixes have their own layout, without beat, bar or key fields. The creation date also comes
// before the album here and from version 9, while in a song record it is last and from version 15.
bool readSavedMixInfo (LegacyStream& in, uint32_t v, songinfo_t& info, int position)
{
    info.track = in.text();
    info.artist = in.text();
    info.length = (int64_t) in.u64();
    info.location.path = in.text();
    info.location.name = in.text();
    // The value is dropped, but its 8 bytes must be consumed for the next field to line up.
    if (v == 7)
        in.u64(); // a field of that version that nothing uses
    if (v >= 8)
        info.peak = (int16_t) in.u16();
    if (v >= 9)
        info.dateTimeCreated = in.text();
    if (v >= 11)
    {
        info.album = in.text();
        info.comments = in.text();
        info.genre = in.text();
    }
    if (! in.isOk())
        return false;
    info.index = position;
    return true;
}

// Does nothing while the stream is good, so callers can use it unconditionally after a loop. A
// later call on a failed stream replaces the description, including its "where" part.
void noteProblem (ReadProblems* problems, const LegacyStream& in, const wxString& file, const wxString& where)
{
    if (problems == nullptr || in.isOk())
        return;
    problems->damaged = true;
    problems->description = file + ": " + in.problem() + " (" + where + ")";
}

wxString withoutTrailingSlash (const juce::File& folder)
{
    return toWxString (folder.getFullPathName());
}
} // namespace

// Creates the folder when it is missing, so even asking for a list's path can write to disk. The
// result ends in "/", because callers append the file name directly.
wxString getDataFolder()
{
    auto folder = AppFolders::dataFolder();
    if (! folder.isDirectory())
        folder.createDirectory();
    return toWxString (folder.getFullPathName()) + "/";
}

wxString getMixlistPath() { return getDataFolder() + mixlistName; }
wxString getScratchlistPath() { return getDataFolder() + scratchlistName; }
bool mixlistExists() { return juce::File (fromWxString (getMixlistPath())).existsAsFile(); }

wxString getPreloadResourceFolder() { return withoutTrailingSlash (AppFolders::resourceFolder().getChildFile ("preload")); }
wxString getScratchResourceFolder() { return withoutTrailingSlash (AppFolders::resourceFolder().getChildFile ("scratch")); }

// The result counts songs below version 6 or when the song section is damaged, and saved mixes
// otherwise. Negative-case codes aside, the maps hold what was read.
int readMixlist (const wxString& path, const wxString& preloadFolder, SongMap& songs, SongMap& savedMixes,
                 double& header, int& version, ReadProblems* problems)
{
    LegacyStream in (path);
    if (! in.isOpen())
    {
        if (problems != nullptr)
        {
            problems->damaged = true;
            problems->description = path + ": the file cannot be opened";
        }
        return mixlistUnreadable;
    }

    // The header takes 18 bytes: 4 for the version, 10 for the extended double and 4 for the
    // count. A shorter file is unreadable, and the caller's version and header stay unchanged.
    const uint32_t v = in.u32();
    const double headerValue = in.extended();
    const uint32_t songCount = in.u32();
    if (! in.isOk())
    {
        noteProblem (problems, in, path, "header");
        return mixlistUnreadable;
    }
    version = (int) v;
    header = headerValue;
    wxLogDebug ("dataio::readMixlist - version %u, %u songs", v, songCount);

    // Records are read while the bytes last; a count too large for the file
    // ends in a noted problem after the last whole record.
    for (uint32_t i = 0; i < songCount && in.isOk(); ++i)
    {
        songinfo_t info;
        if (readSongInfo (in, v, info, preloadMarker, preloadFolder, (int) i))
            songs[(int) i] = std::move (info);
        else
            noteProblem (problems, in, path, "song " + std::to_string (i + 1) + " of " + std::to_string (songCount));
    }
    if (! in.isOk())
    {
        noteProblem (problems, in, path, "songs");
        return (int) songs.size();
    }
    // Files before version 6 end after the songs, so reading a mix count would report false
    // damage.
    if (v < 6)
        return (int) songCount;

    const uint32_t mixCount = in.u32();
    for (uint32_t j = 0; j < mixCount && in.isOk(); ++j)
    {
        songinfo_t info;
        if (readSavedMixInfo (in, v, info, (int) j))
            savedMixes[(int) j] = std::move (info);
        else
            noteProblem (problems, in, path, "saved mix " + std::to_string (j + 1) + " of " + std::to_string (mixCount));
    }
    // Also covers a file that ends inside the mix count itself: the count is then 0 and the loop
    // never runs.
    noteProblem (problems, in, path, "saved mixes");
    return in.isOk() ? (int) mixCount : (int) savedMixes.size();
}

int readMixlist (SongMap& songs, SongMap& savedMixes, double& header, int& version, ReadProblems* problems)
{
    // A missing list gets its own code, apart from one that exists but cannot be read.
    if (! mixlistExists())
        return mixlistMissing;
    return readMixlist (getMixlistPath(), getPreloadResourceFolder(), songs, savedMixes, header, version, problems);
}

std::vector<int32_t> scratchBarLines (int64_t length)
{
    // The length is taken as a 32-bit value; the quarters are computed wide so
    // that a long sample cannot overflow.
    const int64_t l = (int32_t) (uint32_t) (uint64_t) length;
    // Multiplying before dividing keeps the rounding small: a length of 10 gives 0, 2, 5 and 7. In
    // 32 bits, 3 * l would overflow above 715827882.
    return { 0, (int32_t) (l / 4), (int32_t) (2 * l / 4), (int32_t) (3 * l / 4) };
}

int readScratches (SongMap& scratches, wxString scratchFolder, ReadProblems* problems)
{
    // Must come before the open, so that a first run finds the shipped list in the data folder.
    ensureScratchlist();
    const auto path = getScratchlistPath();
    LegacyStream in (path);
    if (! in.isOpen())
    {
        std::cerr << "dataio::readScratches - no good!" << std::endl;
        return 0;
    }
    if (scratchFolder.empty())
        scratchFolder = getScratchResourceFolder();

    const uint32_t v = in.u32();
    const uint32_t count = in.u32();
    int read = 0;
    for (uint32_t i = 0; i < count && in.isOk(); ++i)
    {
        songinfo_t info;
        if (! readSongInfo (in, v, info, scratchMarker, scratchFolder, (int) i))
            break;
        // Replaces any bar lines from the file with four equal quarters of the sample.
        info.barVector = scratchBarLines (info.length);
        scratches[(int) i] = std::move (info);
        ++read;
    }
    noteProblem (problems, in, path, "scratch samples");
    return in.isOk() ? (int) count : read;
}

void ensureScratchlist()
{
    if (! juce::File (fromWxString (getScratchlistPath())).existsAsFile())
        copyScratchlistFromBundle();
}

// copyFileTo replaces an existing target, so a direct call resets the list to the shipped one;
// ensureScratchlist() calls it only when the list is absent.
void copyScratchlistFromBundle()
{
    const auto shipped = juce::File (fromWxString (getScratchResourceFolder())).getChildFile (scratchlistName);
    const juce::File target (fromWxString (getScratchlistPath()));
    if (! shipped.existsAsFile() || ! shipped.copyFileTo (target))
        std::cout << "Failed to copy the file." << std::endl;
}
} // namespace dataio
