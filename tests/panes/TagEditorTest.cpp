/*
 * Exercises the tag editor on real song files and judges the result from outside it: by the tags
 * mutagen reads in a Python process, by a checksum of the decoded audio and by the raw bytes of
 * the file. The usual path builds a song from a file, lets the editor read it into its fields,
 * changes some fields, and then has the editor write both the file and a fresh copy of the song.
 * The read has to come before the write, because an editor that could not read the file refuses to
 * write it. The failure tests script the dialogs and compare the file before and after.
 */
#include "library/ReferenceCountedSongItem.h"
#include "library/import/SongTags.h"
#include "panes/TagEditor.h"
#include "support/CommandFixtures.h"
#include "support/SongFileFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// Every text tag mutagen reads, whatever the container (ID3 in MP3, AIFF and
// WAV; MP4 items), with the ID3 version.
juce::var readAllTagsWithMutagen (const juce::File& file)
{
    // The raw literal passes the backslash escapes to Python untouched, where "\xa9" becomes the
    // first character of the MP4 item names. ID3 comment keys carry more than "COMM", so they are
    // matched by prefix and the first one found is taken. Writing UTF-8 bytes straight to the
    // output buffer keeps titles independent of the locale. An MP4 file yields no id3version.
    static const char* script = R"PY(
import sys, json, mutagen
from mutagen.mp4 import MP4Tags
f = mutagen.File(sys.argv[1])
t = f.tags if f is not None else None
out = {}
if isinstance(t, MP4Tags):
    g = lambda k: str(t[k][0]) if k in t else ""
    out = dict(title=g("\xa9nam"), artist=g("\xa9ART"), album=g("\xa9alb"), comment=g("\xa9cmt"), genre=g("\xa9gen"), year=g("\xa9day"))
elif t is not None:
    g = lambda k: str(t[k].text[0]) if k in t else ""
    comm = [v.text[0] for k, v in t.items() if k.startswith("COMM")]
    out = dict(title=g("TIT2"), artist=g("TPE1"), album=g("TALB"), comment=comm[0] if comm else "", genre=g("TCON"),
               year=g("TDRC") or g("TYER"), id3version=".".join(str(v) for v in t.version))
sys.stdout.buffer.write(json.dumps(out, ensure_ascii=False).encode("utf-8"))
)PY";
    juce::String output;
    // Only standard output is captured, since a warning on the error stream would spoil the JSON.
    // The file path after the script arrives there as sys.argv[1].
    runCommand ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }, &output, juce::ChildProcess::wantStdOut);
    return juce::JSON::parse (output);
}

// Comparing whole files is stricter than comparing decoded audio, because a rewritten tag shows up
// here too.
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

ReferenceCountedSongItem::Ptr songFor (const juce::File& file)
{
    // The song takes its title from the file's tags at this point. A test that moves the file away
    // later depends on that, as it expects the title to be held already.
    SongItem item;
    item.setFile (file);
    return new ReferenceCountedSongItem (item);
}

// What the window hands the editor on apply: a fresh copy of the stored song.
std::unique_ptr<SongItem> freshCopy (const ReferenceCountedSongItem& shown)
{
    // Only the SongItem part is copied, into an object of its own, so a write can update the copy
    // while the shown song stays as it was.
    return std::make_unique<SongItem> (shown);
}
} // namespace

TEST (TagEditor, YearFieldReadsLeadingDigitsAndNeverWraps)
{
    // Leading blanks and a plus sign are accepted and reading stops at the first other character,
    // so "1999x" gives 1999 and "x1999" gives 0. A negative number gives 0 instead of wrapping to
    // a huge unsigned value, and so does 99999999999, which does not fit in 32 bits. The result 0
    // stands for no year.
    const struct
    {
        const char* text;
        unsigned int year;
    } cases[] = { { "1999", 1999 }, { "1999x", 1999 }, { "  2001", 2001 }, { "abc", 0 }, { "", 0 },
                  { "-5", 0 },      { "+7", 7 },        { "0", 0 },         { "99999999999", 0 }, { "x1999", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (TagEditor::parseYear (c.text), c.year) << c.text;
}

TEST (TagEditor, GenreListHas43ItemsAndNoNone)
{
    const auto& names = TagEditor::genreNames();
    // The size is asserted before the lookups so that index 42, the last one, is known to exist.
    // The spot checks pin the spelling and the position of the names.
    ASSERT_EQ (names.size(), 43);
    EXPECT_EQ (names[0], "Blues");
    EXPECT_EQ (names[9], "New-Age");
    EXPECT_EQ (names[39], "Acappella");
    EXPECT_EQ (names[42], "Brevand");
    EXPECT_FALSE (names.contains ("None"));
}

TEST (TagEditor, EditsRoundTripThroughMutagenInEveryFormatAndLeaveTheAudio)
{
    ScopedScriptedDialogs dialogs;
    FixtureFolder folder;
    struct Case
    {
        const char* name;
        // The file is made by a function so that each one is created inside its own loop pass,
        // under the trace that names the case.
        std::function<juce::File()> make;
        const char* id3version; // "" for MP4
    };
    const auto pcm = makeSongFile (folder.getFolder(), "source.wav", 2.0);
    const Case cases[] = {
        { "v23.mp3",
          [&] {
              const auto f = folder.file ("v23.mp3");
              // This file starts with a version 2.3 tag and an old title. The expected "2.3.0"
              // means that the editor must replace the text without raising the tag's version.
              runCommand ({ "lame", "--quiet", "--tt", "Old", "--add-id3v2", pcm.getFullPathName(), f.getFullPathName() });
              return f;
          },
          "2.3.0" },
        { "v24.mp3", [&] { return makeSongFile (folder.getFolder(), "v24.mp3", 2.0); }, "2.4.0" },
        { "song.m4a", [&] { return makeSongFile (folder.getFolder(), "song.m4a", 2.0); }, "" },
        { "song.aiff", [&] { return makeSongFile (folder.getFolder(), "song.aiff", 2.0); }, "2.4.0" },
        { "song.wav", [&] { return makeSongFile (folder.getFolder(), "song.wav", 2.0); }, "2.4.0" },
    };
    // The title mixes UTF-8 sequences of two, three and four bytes. The four-byte one needs a
    // surrogate pair in UTF-16, which a plain one-unit-per-character conversion would break.
    const juce::String title = juce::CharPointer_UTF8 ("T\xc3\xaf\x74le \xf0\x9f\x8e\xa7 \xe6\x9b\xb2");
    const juce::String artist = juce::CharPointer_UTF8 ("\xd0\x90\xd1\x80\xd1\x82\xd0\xb8\xd1\x81\xd1\x82");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = c.make();
        ASSERT_TRUE (file.existsAsFile());
        const auto audio = decodedAudioMd5 (file);
        // The checksum must not be empty, or two failed decodes would later compare as equal
        // audio.
        ASSERT_TRUE (audio.isNotEmpty());

        TagEditor editor;
        auto shown = songFor (file);
        editor.readSongTags (shown);
        ASSERT_TRUE (editor.hasFileTags());
        editor.getNameField().setText (title);
        editor.getArtistField().setText (artist);
        editor.getAlbumField().setText ("Album");
        editor.getCommentsField().setText ("two\nlines");
        editor.getYearField().setText ("1999x");
        editor.getGenreBox().setText ("Nu-Disco Deluxe"); // not one of the items
        // Id 0 means that no list item is selected, so the genre has to be written from the box's
        // text and not from an item.
        EXPECT_EQ (editor.getGenreBox().getSelectedId(), 0);

        auto copy = freshCopy (*shown);
        // One call does both jobs: it writes the file and puts the same values into the copy, so
        // both are checked below.
        ASSERT_TRUE (editor.writeSongTags (*copy));
        EXPECT_EQ (copy->getTrack(), title);
        EXPECT_EQ (copy->getArtist(), artist);
        EXPECT_EQ (copy->getGenre(), "Nu-Disco Deluxe");

        const auto tags = readAllTagsWithMutagen (file);
        EXPECT_EQ (tags["title"].toString(), title);
        EXPECT_EQ (tags["artist"].toString(), artist);
        EXPECT_EQ (tags["album"].toString(), "Album");
        EXPECT_EQ (tags["comment"].toString(), "two\nlines");
        EXPECT_EQ (tags["genre"].toString(), "Nu-Disco Deluxe");
        EXPECT_EQ (tags["year"].toString(), "1999");
        // The MP4 case has an empty version string and skips this check.
        if (*c.id3version != 0)
        {
            EXPECT_EQ (tags["id3version"].toString(), c.id3version);
        }
        EXPECT_EQ (decodedAudioMd5 (file), audio);

        // "abc" and "-5" store no year; an empty title stays empty in the file
        // while the copy takes the file name.
        for (const char* noYear : { "abc", "-5" })
        {
            editor.getYearField().setText (noYear);
            editor.getNameField().setText ({});
            auto again = freshCopy (*shown);
            ASSERT_TRUE (editor.writeSongTags (*again));
            const auto t = readAllTagsWithMutagen (file);
            EXPECT_EQ (t["year"].toString(), "") << noYear;
            EXPECT_EQ (t["title"].toString(), "");
            EXPECT_EQ (again->getTrack(), file.getFileName());
        }
        // Several tag writes have happened by now, and the empty title may have changed the size
        // of the tag, yet the audio must still decode to the same checksum.
        EXPECT_EQ (decodedAudioMd5 (file), audio);
        EXPECT_TRUE (dialogs->alerts.empty());
    }
}

TEST (TagEditor, ReadShowsTheFileYearGenreAndFolder)
{
    FixtureFolder folder;
    const auto file = makeSongFile (folder.getFolder(), "g.mp3", 1.0);
    ASSERT_EQ (writeTagTexts (file, { "T", "A", "B", "C", "House", 2004 }), TagSaveResult::saved);
    TagEditor editor;
    editor.readSongTags (songFor (file));
    EXPECT_EQ (editor.getNameField().getText(), "T");
    EXPECT_EQ (editor.getYearField().getText(), "2004");
    EXPECT_EQ (editor.getGenreBox().getText(), "House");
    // The box must select the matching list item, not merely display its text, as the lower-case
    // genre below shows by giving id 0.
    EXPECT_EQ (editor.getGenreBox().getSelectedId(), 25);
    EXPECT_EQ (editor.getPathField().getText(), folder.getFolder().getFullPathName());

    // A different letter case is no item: shown unchanged, written back unchanged.
    ASSERT_EQ (writeTagTexts (file, { "T", "A", "B", "C", "house", 0 }), TagSaveResult::saved);
    editor.readSongTags (songFor (file));
    EXPECT_EQ (editor.getGenreBox().getText(), "house");
    EXPECT_EQ (editor.getGenreBox().getSelectedId(), 0);
    // A year of 0 is shown as "0" and not as an empty field.
    EXPECT_EQ (editor.getYearField().getText(), "0");
}

TEST (TagEditor, AnUnchangedApplyLeavesTheFileBytesAndTime)
{
    FixtureFolder folder;
    const auto file = makeSongFile (folder.getFolder(), "same.mp3", 1.0);
    ASSERT_EQ (writeTagTexts (file, { "T", "A", "B", "C", "Rock", 1990 }), TagSaveResult::saved);
    // An old date exposes a rewrite even if it produced identical bytes. It has to be set after
    // the tags are written, as that write would change it.
    const auto old = juce::Time (2001, 1, 1, 0, 0);
    ASSERT_TRUE (file.setLastModificationTime (old));
    const auto bytes = fileBytes (file);

    TagEditor editor;
    auto shown = songFor (file);
    editor.readSongTags (shown);
    auto copy = freshCopy (*shown);
    // An apply with nothing to change counts as a success, although the file is not touched.
    EXPECT_TRUE (editor.writeSongTags (*copy));
    EXPECT_EQ (fileBytes (file), bytes);
    EXPECT_EQ (file.getLastModificationTime(), old);
}

TEST (TagEditor, AFailedWriteIsReportedAndTheCopyKeepsWhatTheFileHolds)
{
    ScopedScriptedDialogs dialogs;
    // The log is captured from before the write, because the failure must name the file's full
    // path there as well as raise an alert.
    CapturingLogger log;
    // A name so long that no temporary copy can be made beside it.
    const auto folder = makeTestFolder ("torvo-tag-editor-fail");
    // The name has 245 + 4 = 249 characters, which fits the usual limit of 255, while a longer
    // temporary name beside it does not.
    const auto file = makeSongFile (folder, juce::String::repeatedString ("n", 245) + ".mp3", 1.0);
    ASSERT_TRUE (file.existsAsFile());
    const auto bytes = fileBytes (file);

    TagEditor editor;
    auto shown = songFor (file);
    editor.readSongTags (shown);
    const auto heldTitle = shown->getTrack();
    editor.getNameField().setText ("New Title");
    auto copy = freshCopy (*shown);
    EXPECT_FALSE (editor.writeSongTags (*copy));
    EXPECT_EQ (fileBytes (file), bytes);
    // After a failed write the copy must not claim the new title, or the library would disagree
    // with the file.
    EXPECT_EQ (copy->getTrack(), heldTitle);
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Tags Not Saved");
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (file.getFullPathName()));
    folder.deleteRecursively();
}

TEST (TagEditor, FieldsNotReadFromTheFileWriteNothing)
{
    ScopedScriptedDialogs dialogs;
    FixtureFolder folder;
    const auto file = makeSongFile (folder.getFolder(), "away.mp3", 1.0);
    ASSERT_EQ (writeTagTexts (file, { "Real Title", "Real Artist", "B", "C", "Rock", 1990 }), TagSaveResult::saved);
    // The song is built while the file is still in place, so it holds the real title before the
    // file disappears.
    auto shown = songFor (file);

    // The file is away while the window reads it (an unplugged drive), back by the apply.
    const auto aside = folder.file ("aside.mp3");
    ASSERT_TRUE (file.moveFileTo (aside));
    TagEditor editor;
    editor.readSongTags (shown);
    ASSERT_TRUE (aside.moveFileTo (file));
    // The failed read raises one alert and leaves the fields blank.
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Song file not found");
    EXPECT_FALSE (editor.hasFileTags());
    EXPECT_EQ (editor.getNameField().getText(), "");
    EXPECT_EQ (editor.getGenreBox().getText(), "");

    const auto bytes = fileBytes (file);
    auto copy = freshCopy (*shown);
    // The file is back and could be written, but the fields never came from it. Writing them would
    // replace the real tags with blanks, so the editor must refuse and leave both the file and the
    // copy alone.
    EXPECT_FALSE (editor.writeSongTags (*copy));
    EXPECT_EQ (fileBytes (file), bytes);
    EXPECT_EQ (copy->getTrack(), "Real Title");
}

TEST (TagEditor, FieldLimits)
{
    TagEditor editor;
    editor.getNameField().setText (juce::String::repeatedString ("a", 150));
    // The limit holds for typing; text set by the program is the editor's own.
    editor.getNameField().clear();
    // Inserting at the caret passes through the field's length limit as typing does, which setText
    // does not. Each insertion is 50 characters too long, so 150 is cut to 100 here and 450 to 400
    // in the comments field.
    editor.getNameField().insertTextAtCaret (juce::String::repeatedString ("a", 150));
    EXPECT_EQ (editor.getNameField().getText().length(), 100);
    editor.getCommentsField().insertTextAtCaret (juce::String::repeatedString ("c", 450));
    EXPECT_EQ (editor.getCommentsField().getText().length(), 400);
}
