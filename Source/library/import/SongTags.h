#pragma once

#include <juce_core/juce_core.h>
#include <taglib/fileref.h>
#include <taglib/tstring.h>
#include <wx/string.h>

#include <functional>
#include <optional>

class SongItem;
struct songinfo_t;

// Reading and writing the tags of song files: the texts a song shows, and the
// tempo and key the analysis found. All texts cross over as UTF-8.

juce::String fromTagLibString (const TagLib::String& text);
TagLib::String toTagLibString (const juce::String& text);
TagLib::String wxToTagLibString (const wxString& text);

// Opens a song file's tags (audio properties read at average accuracy). An
// empty reference when the file is missing (alert "Song file not found" on the
// message thread, a log line on any other) or when writing is asked and the
// file is read-only (log line).
TagLib::FileRef openTagFile (const juce::File& file, bool forWriting);

// The texts a song takes from its file's tag.
struct SongTagTexts
{
    juce::String title, artist, album, comment, genre;
    unsigned int year = 0; // 0: none

    bool operator== (const SongTagTexts& other) const
    {
        return title == other.title && artist == other.artist && album == other.album && comment == other.comment
               && genre == other.genre && year == other.year;
    }
    bool operator!= (const SongTagTexts& other) const { return ! operator== (other); }
};

SongTagTexts readTagTexts (const TagLib::Tag& tag);
// The texts of a file's tag; none when the file cannot be opened or has no tag.
std::optional<SongTagTexts> readFileTagTexts (const juce::File& file);

// The "Tags" settings that decide what an analysis writes.
struct TagWriteOptions
{
    bool writeBpm = true;
    bool writeKey = false;
    int keyToComments = 2; // 1 nowhere, 2 at the comment's beginning, 3 at its end

    static TagWriteOptions fromSettings();
};

// The whole-number tempo text for a beat time in microseconds: halves go to
// the even number (120.5 -> "120", 121.5 -> "122"); "0" without a tempo.
juce::String bpmTagText (double beatTime);

// The key field's text for a key name: "C# Maj" -> "C#", "C# Min" -> "C#m".
juce::String keyTagText (const juce::String& keyName);

// Removes from a comment the key text an earlier write put at its beginning
// ("Key: F Maj" + " \n" + ...) or end (... + " \n" + "Key: F Maj"); returns
// true when it found one. Anything else, "Key: Ebm, energy 7" say, stays.
bool parseKeyText (juce::String& comment);

// The comment to write for a key name by "KeyToComments"; nothing when the
// comment is to stay as the file has it.
std::optional<juce::String> commentWithKeyText (juce::String comment, const juce::String& keyName, int keyToComments);

// Sets tempo, key and comment in an open file's tags (in memory). Returns true
// when a value changed.
bool applyAnalysisToTags (TagLib::File& file, double beatTime, const juce::String& keyName,
                          const TagWriteOptions& options);

enum class TagSaveResult
{
    unchanged, // the edit changed nothing, so nothing was written
    saved,
    failed // logged; the file is as it was
};

// Applies `edit` (true when it changed something) to `opened`, the file's open
// tags, and saves the change through a copy beside the file that replaces it
// only once saved whole, so that a failed write cannot damage the song.
TagSaveResult saveTagChanges (const juce::File& file, TagLib::FileRef& opened,
                              const std::function<bool (TagLib::File&)>& edit);

// Writes an analysis into a song file's tags as the options ask and returns
// what the file's tag then really holds; none when the file cannot be opened
// for writing or has no tag.
std::optional<SongTagTexts> writeAnalysisToTagFile (const juce::File& file, double beatTime,
                                                    const juce::String& keyName, const TagWriteOptions& options);

// Title, artist, album, comment, genre and year as the tag editor has them.
// An edit that changes nothing writes nothing (`unchanged`); a file that cannot
// be opened for writing, or has no tag, is `failed` (logged).
TagSaveResult writeTagTexts (const juce::File& file, const SongTagTexts& texts);

// Title, artist, album, comment and genre of a recorded mix.
TagSaveResult writeMixTagTexts (const juce::File& file, const SongTagTexts& texts);

// The song functions over the above.

// Reads the song file's tags into the song (title, artist, album, comment and
// genre); nothing changes when the file cannot be opened or has no tag.
void readTagsIntoSong (SongItem& song);
// The song takes the tag's texts; an empty title becomes the file name.
void copyTagToSong (SongItem& song, const TagLib::Tag& tag);
void copyTagTextsToSong (SongItem& song, const SongTagTexts& texts);
// After an analysis: tempo, key and comment as the "Tags" settings ask; the
// song then holds what the file's tag really holds.
void writeAnalysisToTags (SongItem& song);
// A recorded mix's title, artist, album, comment and genre.
void writeMixTags (const songinfo_t& info, const juce::File& file);
