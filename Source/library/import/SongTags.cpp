/*
 * Carries texts between song files' tags and songs, and writes tempo, key and comment from an
 * analysis back into the file. Reading goes from openTagFile through readTagTexts to
 * copyTagTextsToSong. Writing goes through saveTagChanges, which runs one edit twice: on the open
 * tags in memory to learn whether anything differs, then on a copy that replaces the song file. An
 * edit must therefore do the same on both runs and report a change by its return value.
 */
#include "library/import/SongTags.h"

#include "common/Dialogs.h"
#include "common/FileLinks.h"
#include "common/ReplacingFileWriter.h"
#include "common/Settings.h"
#include "library/SongItem.h"
#include "common/TextBridge.h"
#include "library/import/TagTempoKey.h"

#include <juce_events/juce_events.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cmath>
#include <cstring>

namespace
{
// The key text a write puts into a comment: prefix + key name, joined to the
// rest of the comment by the separator.
constexpr const char* keyTextPrefix = "Key: ";
constexpr const char* keyTextSeparator = " \n";
// Sharps only: a text with a flat, such as "Key: Eb Maj", is not recognised and stays in the
// comment.
constexpr const char* keyRoots[] = { "A#", "C#", "D#", "F#", "G#", "A", "B", "C", "D", "E", "F", "G" };

// The length of a key text ("Key: " root " Maj"/" Min") starting at `start`, or 0.
int keyTextLengthAt (const juce::String& text, int start)
{
    auto rest = text.substring (start);
    if (! rest.startsWith (keyTextPrefix))
        return 0;
    rest = rest.substring ((int) std::strlen (keyTextPrefix));
    for (const char* root : keyRoots)
    {
        const auto name = juce::String (root);
        // The blank after the root is part of the match, so "A" does not match the start of "A#
        // Maj". "Key: C# Min" gives 5 + 2 + 4 = 11.
        if (rest.startsWith (name + " Maj") || rest.startsWith (name + " Min"))
            return (int) std::strlen (keyTextPrefix) + name.length() + 4;
    }
    return 0;
}

// The length of the separator a write puts between key text and comment, read
// leniently (a lone line break, a Windows line break) at the start of `text`.
int separatorLengthAtStart (const juce::String& text)
{
    // The index moves on only after a character matched, so it goes no further than the
    // terminating zero, which matches nothing. " \r\n" gives 3, a lone "\n" gives 1 and " x" gives
    // 0.
    int i = 0;
    if (text[i] == ' ')
        ++i;
    if (text[i] == '\r')
        ++i;
    return text[i] == '\n' ? i + 1 : 0;
}

// The same, ending where `text` ends.
int separatorLengthAtEnd (const juce::String& text)
{
    // Walks backwards, so the parts come in reverse order: line feed, carriage return, blank.
    // "Nice \n" gives 2. Only one blank is taken; further ones belong to the comment.
    int i = text.length();
    if (i == 0 || text[i - 1] != '\n')
        return 0;
    --i;
    if (i > 0 && text[i - 1] == '\r')
        --i;
    if (i > 0 && text[i - 1] == ' ')
        --i;
    return text.length() - i;
}

bool removeLeadingKeyText (juce::String& comment)
{
    const int keyLength = keyTextLengthAt (comment, 0);
    if (keyLength == 0)
        return false;
    const auto rest = comment.substring (keyLength);
    // With nothing but blanks behind it, the key text is the whole comment, and no separator is
    // needed.
    if (rest.trim().isEmpty())
    {
        comment = {};
        return true;
    }
    const int separator = separatorLengthAtStart (rest);
    if (separator == 0)
        return false; // "Key: E Maj, slow" is the user's own text
    // "Key: F Maj \nNice" has a key text of 10 characters and a separator of 2, which leaves
    // "Nice".
    comment = rest.substring (separator);
    return true;
}

bool removeTrailingKeyText (juce::String& comment)
{
    // The key text must reach exactly to the end of the comment. "Key: F Maj!" stays, because its
    // key text is 10 characters long and the comment 11.
    const int start = comment.lastIndexOf (keyTextPrefix);
    if (start < 0 || keyTextLengthAt (comment, start) != comment.length() - start)
        return false;
    const auto before = comment.substring (0, start);
    if (before.isEmpty())
    {
        comment = {};
        return true;
    }
    // Without a line break in front, as in "My Key: F Maj", the words are the user's own and stay.
    const int separator = separatorLengthAtEnd (before);
    if (separator == 0)
        return false;
    comment = before.dropLastCharacters (separator);
    return true;
}

bool isMessageThread()
{
    // Asked without creating, so that a mere check does not bring a message manager into being.
    // Where there is none, the caller counts as a worker thread and gets a log line.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

void reportMissingSongFile (const juce::File& file)
{
    const juce::String title ("Song file not found");
    const auto message = "Error: Unable to find '" + file.getFileName() + "' in library.";
    // A worker thread (the import scan) must not open a modal alert.
    if (isMessageThread())
        Dialogs::alert (Dialogs::Icon::warning, title, message);
    else
        juce::Logger::writeToLog (title + " - " + message);
}

TagLib::FileRef openExistingTagFile (const juce::File& file)
{
    return TagLib::FileRef (file.getFullPathName().toRawUTF8(), true, TagLib::AudioProperties::Average);
}

bool saveFile (TagLib::File& file)
{
    // An MP3 keeps an ID3v2.3 tag at version 3 (TagLib would make it 2.4,
    // which some players and tag readers do not understand).
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (&file))
    {
        // Apart from the version, these arguments are the ones TagLib's plain save() uses for an
        // MP3.
        if (auto* id3v2 = mpeg->ID3v2Tag(); id3v2 != nullptr && id3v2->header()->majorVersion() == 3)
            return mpeg->save (TagLib::MPEG::File::AllTags, TagLib::File::StripOthers, TagLib::ID3v2::v3,
                               TagLib::File::Duplicate);
    }
    return file.save();
}

bool saveThroughCopy (const juce::File& target, const std::function<bool (TagLib::File&)>& edit)
{
    // TagLib edits a copy in place; the copy replaces the song file only when saved whole.
    ReplacingFileWriter writer (target);
    if (! target.copyFileTo (writer.getTemporaryFile()))
        return false;
    {
        // The block closes TagLib's handle on the copy before commit() moves it into place; an
        // open handle can stop the move on Windows.
        auto copy = openExistingTagFile (writer.getTemporaryFile());
        if (copy.isNull() || copy.tag() == nullptr)
            return false;
        // The result is not needed here: saveTagChanges has already seen the same edit report a
        // change on the open tags.
        edit (*copy.file());
        if (! saveFile (*copy.file()))
            return false;
    }
    return writer.commit().wasOk();
}

void logFailedSave (const juce::File& file)
{
    juce::Logger::writeToLog ("Warning: Tags could not be saved to file --> " + file.getFullPathName());
}
} // namespace

juce::String fromTagLibString (const TagLib::String& text)
{
    // size() counts bytes, as fromUTF8 expects, and not characters; the two differ as soon as a
    // text leaves ASCII.
    const auto utf8 = text.to8Bit (true);
    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

TagLib::String toTagLibString (const juce::String& text)
{
    return TagLib::String (text.toStdString(), TagLib::String::UTF8);
}

TagLib::String wxToTagLibString (const wxString& text)
{
    return TagLib::String (text.utf8_string(), TagLib::String::UTF8);
}

TagLib::FileRef openTagFile (const juce::File& file, bool forWriting)
{
    if (! file.existsAsFile())
    {
        reportMissingSongFile (file);
        return {};
    }
    if (forWriting && ! file.hasWriteAccess())
    {
        juce::Logger::writeToLog ("Warning: Tag editor cannot write to file --> " + file.getFullPathName());
        return {};
    }
    return openExistingTagFile (file);
}

SongTagTexts readTagTexts (const TagLib::Tag& tag)
{
    return { fromTagLibString (tag.title()), fromTagLibString (tag.artist()), fromTagLibString (tag.album()),
             fromTagLibString (tag.comment()), fromTagLibString (tag.genre()), tag.year() };
}

TagWriteOptions TagWriteOptions::fromSettings()
{
    return { Settings::getWriteBpmToTag(), Settings::getWriteKeyToTag(), Settings::getKeyToComments() };
}

juce::String bpmTagText (double beatTime)
{
    // Written as a negation so that NaN lands here too, along with zero and negative beat times.
    // The division below then has a positive divisor.
    if (! (beatTime > 0.0))
        return "0";
    // Snapped to a millionth first: a tempo meant to be x.5 must not fall to
    // either side of the half through the division's rounding.
    const double bpm = juce::jlimit (0.0, 1.0e9, std::round (60000000.0 / beatTime * 1.0e6) / 1.0e6);
    // std::round takes halves away from zero, so an exact half is rounded again through bpm / 2:
    // 120.5 gives 2 * round (60.25) = 120, and 121.5 gives 2 * round (60.75) = 122. Half of an x.5
    // value ends in .25 or .75, so the second rounding meets no tie.
    double whole = std::round (bpm);
    if (std::abs (bpm - std::trunc (bpm)) == 0.5)
        whole = 2.0 * std::round (bpm / 2.0);
    // The upper limit of 1.0e9 keeps this cast in range even when a tiny beat time makes the
    // division overflow to infinity.
    return juce::String ((juce::int64) whole);
}

juce::String keyTagText (const juce::String& keyName)
{
    // A name without a blank is taken whole, and any ending other than "Maj" counts as minor. An
    // empty name would come out as "m", so the caller has to rule it out, as applyAnalysisToTags
    // does.
    const int blank = keyName.indexOfChar (' ');
    auto text = blank < 0 ? keyName : keyName.substring (0, blank);
    if (! keyName.endsWith ("Maj"))
        text << "m";
    return text;
}

bool parseKeyText (juce::String& comment)
{
    // Each successful pass shortens the comment, so the loop ends. "Key: A Maj \nNice \nKey: F
    // Maj" loses its beginning in the first pass and its end in the second, which leaves "Nice".
    bool found = false;
    // Both ends, and more than once: a comment never collects key texts.
    while (removeLeadingKeyText (comment) || removeTrailingKeyText (comment))
        found = true;
    return found;
}

std::optional<juce::String> commentWithKeyText (juce::String comment, const juce::String& keyName, int keyToComments)
{
    // A song without a key adds no key text; its comment stays.
    if (keyName.isEmpty())
        return std::nullopt;
    // Old key texts come out before the new one goes in, so a second analysis replaces the key:
    // "Key: F Maj \nNice" with "G Maj" and option 2 becomes "Key: G Maj \nNice".
    const bool found = parseKeyText (comment);
    const auto keyText = keyTextPrefix + keyName;
    // An empty comment still gets the separator, as in "Key: G Maj \n". Both removers turn that
    // form back into an empty comment on the next write, so line breaks do not pile up.
    switch (keyToComments)
    {
        case 2: return keyText + keyTextSeparator + comment;
        case 3: return comment + keyTextSeparator + keyText;
        default: break;
    }
    // With key texts switched off, a comment is written only if an old key text had to come out of
    // it.
    return found ? std::optional<juce::String> (comment) : std::nullopt;
}

bool applyAnalysisToTags (TagLib::File& file, double beatTime, const juce::String& keyName,
                          const TagWriteOptions& options)
{
    bool changed = false;
    const auto setField = [&] (TagTempoKey::Field field, const juce::String& value) {
        const auto text = toTagLibString (value);
        // The old value has to be read before it is overwritten. The new one is set even when
        // equal; `changed` alone decides whether the file gets written.
        if (TagTempoKey::get (file, field) != text)
            changed = true;
        TagTempoKey::set (file, field, text);
    };

    if (options.writeBpm)
        setField (TagTempoKey::Field::bpm, bpmTagText (beatTime));
    if (options.writeKey && keyName.isNotEmpty())
        setField (TagTempoKey::Field::key, keyTagText (keyName));

    // The tag must exist: writeAnalysisToTagFile checks it for the open file and saveThroughCopy
    // for the copy, both before the edit runs.
    auto* tag = file.tag();
    const auto oldComment = fromTagLibString (tag->comment());
    if (const auto comment = commentWithKeyText (oldComment, keyName, options.keyToComments))
    {
        if (*comment != oldComment)
            changed = true;
        tag->setComment (toTagLibString (*comment));
    }
    return changed;
}

TagSaveResult saveTagChanges (const juce::File& file, TagLib::FileRef& opened,
                              const std::function<bool (TagLib::File&)>& edit)
{
    // From here on `opened` holds the edited values even if the save fails, so it no longer tells
    // what is in the file.
    if (opened.isNull() || ! edit (*opened.file()))
        return TagSaveResult::unchanged;
    // The change is made again on a copy, saved there, and moved into place
    // (over the real file behind a link, so that a link stays a link).
    if (saveThroughCopy (resolveLinks (file), edit))
        return TagSaveResult::saved;
    logFailedSave (file);
    return TagSaveResult::failed;
}

std::optional<SongTagTexts> writeAnalysisToTagFile (const juce::File& file, double beatTime,
                                                    const juce::String& keyName, const TagWriteOptions& options)
{
    {
        // The block drops this reference, with its edited tags, before the file is opened afresh
        // below.
        auto opened = openTagFile (file, true);
        if (opened.isNull() || opened.tag() == nullptr)
            return std::nullopt;
        saveTagChanges (file, opened, [&] (TagLib::File& f) {
            return applyAnalysisToTags (f, beatTime, keyName, options);
        });
    }
    // What the file holds now, whether the save went through or not.
    auto reread = openExistingTagFile (file);
    if (reread.isNull() || reread.tag() == nullptr)
        return std::nullopt;
    return readTagTexts (*reread.tag());
}

namespace
{
TagSaveResult writeTexts (const juce::File& file, const SongTagTexts& texts, bool withYear)
{
    auto opened = openTagFile (file, true);
    if (opened.isNull() || opened.tag() == nullptr)
        return TagSaveResult::failed;
    return saveTagChanges (file, opened, [&] (TagLib::File& f) {
        auto* tag = f.tag();
        const auto before = readTagTexts (*tag);
        tag->setTitle (toTagLibString (texts.title));
        tag->setArtist (toTagLibString (texts.artist));
        tag->setAlbum (toTagLibString (texts.album));
        tag->setComment (toTagLibString (texts.comment));
        tag->setGenre (toTagLibString (texts.genre));
        if (withYear)
            tag->setYear (texts.year);
        // The tag is read back instead of being compared with `texts`, so what counts is what the
        // tag keeps. Without withYear the year is equal on both sides, whatever texts.year holds.
        return readTagTexts (*tag) != before;
    });
}
} // namespace

TagSaveResult writeTagTexts (const juce::File& file, const SongTagTexts& texts)
{
    return writeTexts (file, texts, true);
}

TagSaveResult writeMixTagTexts (const juce::File& file, const SongTagTexts& texts)
{
    return writeTexts (file, texts, false);
}

void copyTagTextsToSong (SongItem& song, const SongTagTexts& texts)
{
    song.setTrack (texts.title.isNotEmpty() ? texts.title : song.getFileName());
    song.setArtist (texts.artist);
    song.setAlbum (texts.album);
    song.setComments (texts.comment);
    song.setGenre (texts.genre);
}

void copyTagToSong (SongItem& song, const TagLib::Tag& tag)
{
    copyTagTextsToSong (song, readTagTexts (tag));
}

std::optional<SongTagTexts> readFileTagTexts (const juce::File& file)
{
    auto ref = openTagFile (file, false);
    if (ref.isNull() || ref.tag() == nullptr)
        return std::nullopt;
    return readTagTexts (*ref.tag());
}

void readTagsIntoSong (SongItem& song)
{
    if (const auto texts = readFileTagTexts (song.getFile()))
        copyTagTextsToSong (song, *texts);
}

void writeAnalysisToTags (SongItem& song)
{
    // Without a result the song keeps the texts it had.
    if (const auto texts = writeAnalysisToTagFile (song.getFile(), song.getBeatTime(), song.getKeyName(),
                                                   TagWriteOptions::fromSettings()))
        copyTagTextsToSong (song, *texts);
}

void writeMixTags (const songinfo_t& info, const juce::File& file)
{
    // The year is left at its default 0, and writeMixTagTexts does not write it, so a year already
    // in the file stays.
    writeMixTagTexts (file, { fromWxString (info.track), fromWxString (info.artist), fromWxString (info.album),
                              fromWxString (info.comments), fromWxString (info.genre) });
}
