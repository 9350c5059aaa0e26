/*
 * Checks how tempo, key and comment texts are formed and how they are written into song files of
 * several formats. The first cases test the pure text functions with tables; the later ones make a
 * real file, write to it and read it back, often with an outside tool so that a mistake shared by
 * our writer and reader can't hide. The last cases cover saves that fail or change nothing, links,
 * permissions, and files that are missing or read-only. Each file case works in a folder of its
 * own.
 */
#include "library/import/SongTags.h"
#include "library/import/TagTempoKey.h"
#include "support/SongFileFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Tempo and key are both switched on. The number places the key text in the comment: 2 puts it in
// front, 3 puts it at the end, and 1 leaves it out and removes one written earlier.
TagWriteOptions allOn (int keyToComments = 2)
{
    return { true, true, keyToComments };
}
} // namespace

TEST (SongTags, BpmTextRoundsHalvesToEven)
{
    // Beat times are microseconds per beat, so 60000000 / 500000 gives 120. Exact halves go to the
    // even neighbour: 120.5 becomes 120, but 121.5 becomes 122 and 89.5 becomes 90. Zero and
    // negative beat times have no tempo and give "0".
    const struct
    {
        double beatTime;
        const char* text;
    } cases[] = {
        { 500000.0, "120" },
        { 60000000.0 / 120.5, "120" },
        { 60000000.0 / 121.5, "122" },
        { 60000000.0 / 127.6, "128" },
        { 60000000.0 / 119.4, "119" },
        { 60000000.0 / 89.5, "90" },
        { 0.0, "0" },
        { -500000.0, "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bpmTagText (c.beatTime), c.text) << c.beatTime;
}

TEST (SongTags, KeyTextIsRootWithMForMinor)
{
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = { { "F Maj", "F" }, { "G# Min", "G#m" }, { "C# Maj", "C#" }, { "C# Min", "C#m" }, { "A Min", "Am" } };
    for (const auto& c : cases)
        EXPECT_EQ (keyTagText (c.name), c.text) << c.name;
}

TEST (SongTags, ParseKeyTextRemovesOnlyWhatAWriteAdded)
{
    // Key text counts only when it fills a whole first or last line. "Key: E Maj, slow" has more
    // on its line and "Nice Key: A Min" has words before it, so both stay. The separator is one
    // blank and a line break, and no more than that goes: of the two blanks in "ends with blank  "
    // one survives, and so does the indent in "  indented".
    const struct
    {
        const char* comment;
        bool found;
        const char* rest;
    } cases[] = {
        { "Key: F Maj \nGreat track", true, "Great track" },
        { "Great track \nKey: F Maj", true, "Great track" },
        { "Key: G# Min \n", true, "" },
        { " \nKey: G# Min", true, "" },
        { "Key: A Min", true, "" },
        { "Key: F Maj \r\nGreat track", true, "Great track" },
        { "Key: F Maj \n  indented", true, "  indented" },
        { "ends with blank  \nKey: F Maj", true, "ends with blank " },
        { "Key: F Maj \nGreat \nKey: G Min", true, "Great" }, // both ends
        { "Key: Ebm, energy 7", false, "Key: Ebm, energy 7" },
        { "Key: E Maj, slow", false, "Key: E Maj, slow" },
        { "Played in A Min", false, "Played in A Min" },
        { "Nice Key: A Min", false, "Nice Key: A Min" },
        { "Great track", false, "Great track" },
        { "", false, "" },
    };
    for (const auto& c : cases)
    {
        // parseKeyText edits its argument, so each case needs a string of its own. Where nothing
        // is found, the text must come back unchanged.
        juce::String comment (c.comment);
        EXPECT_EQ (parseKeyText (comment), c.found) << c.comment;
        EXPECT_EQ (comment, c.rest) << c.comment;
    }
}

TEST (SongTags, CommentModesPlaceOneKeyText)
{
    // Old key text is taken out before the new one is placed, so a comment never gathers two. With
    // mode 2 and G Maj, "Key: F Maj \nGreat track" is first cut to "Great track" and then becomes
    // "Key: G Maj \nGreat track". Moving from mode 2 to 3 works the same way, with the text put
    // back at the other end. Mode 1 stops after the cut, and yields no value if there was nothing
    // to cut.
    const struct
    {
        const char* comment;
        const char* keyName;
        int mode;
        const char* written; // nullptr: the comment is not written
    } cases[] = {
        { "Great track", "F Maj", 2, "Key: F Maj \nGreat track" },
        { "Key: F Maj \nGreat track", "G Maj", 2, "Key: G Maj \nGreat track" },
        { "Great track", "F Maj", 3, "Great track \nKey: F Maj" },
        { "Great track \nKey: F Maj", "G Maj", 3, "Great track \nKey: G Maj" },
        { "Key: F Maj \nGreat track", "F Maj", 3, "Great track \nKey: F Maj" },
        { "", "F Maj", 2, "Key: F Maj \n" },
        { "", "F Maj", 3, " \nKey: F Maj" },
        { "Key: F Maj \nGreat track", "F Maj", 1, "Great track" },
        { "Great track", "F Maj", 1, nullptr },
        { "Nice Key: A Min groove", "F Maj", 2, "Key: F Maj \nNice Key: A Min groove" },
        { "Key: Ebm, energy 7", "F Maj", 1, nullptr },
        { "Key: Ebm, energy 7", "F Maj", 2, "Key: F Maj \nKey: Ebm, energy 7" },
        { "Great track", "", 2, nullptr }, // no key found: the comment stays
        { "Key: F Maj \nGreat track", "F Maj", 7, "Great track" }, // unknown modes act as 1
    };
    for (const auto& c : cases)
    {
        const auto result = commentWithKeyText (c.comment, c.keyName, c.mode);
        if (c.written == nullptr)
            EXPECT_FALSE (result.has_value()) << c.comment << " / " << c.mode;
        else
            EXPECT_EQ (result.value_or ("<none>"), c.written) << c.comment << " / " << c.mode;
    }
}

TEST (SongTags, TextsKeepEveryCharacter)
{
    // Covers an accented letter, two Chinese characters and a symbol beyond U+FFFF, which takes
    // two units in UTF-16 and is easily broken by a conversion that goes one unit at a time. Both
    // ways in, from juce and from wx strings, must give the same text back.
    const auto text = juce::String::fromUTF8 (u8"Caf\u00e9 \u6771\u4eac \U0001F3B5");
    EXPECT_EQ (fromTagLibString (toTagLibString (text)), text);
    EXPECT_EQ (fromTagLibString (wxToTagLibString (wxString::FromUTF8 (text.toRawUTF8()))), text);
}

// Tags we write, read back by mutagen; the decoded audio stays bit for bit.
TEST (SongTags, AnalysisTagsReadBackIndependentlyAndLeaveAudioAlone)
{
    const auto folder = makeTestFolder ("torvo-tags-formats");
    // The last name checks that an upper-case, three-letter extension is handled like the others.
    for (const auto* name : { "song.mp3", "song.m4a", "song.aiff", "song.wav", "SONG.AIF" })
    {
        SCOPED_TRACE (name);
        const auto file = makeSongFile (folder, name, 3.0);
        ASSERT_TRUE (file.existsAsFile());
        const auto audioBefore = decodedAudioMd5 (file);
        // Makes sure the decoder really gave a checksum. Otherwise two failed runs could compare
        // equal at the end and the audio check would prove nothing.
        ASSERT_TRUE (audioBefore.startsWith ("MD5="));

        EXPECT_EQ (writeMixTagTexts (file, { "Title", "Artist", "Album", "Great track", "House" }), TagSaveResult::saved);
        // 121.5 is an exact half, so the file must hold 122. The returned texts are checked first,
        // then the file itself through mutagen.
        const auto texts = writeAnalysisToTagFile (file, 60000000.0 / 121.5, "F# Min", allOn (2));
        ASSERT_TRUE (texts.has_value());
        EXPECT_EQ (texts->comment, "Key: F# Min \nGreat track");
        EXPECT_EQ (texts->title, "Title");

        const auto tags = readTagsWithMutagen (file);
        EXPECT_EQ (tags["title"].toString(), "Title");
        EXPECT_EQ (tags["bpm"].toString(), "122");
        EXPECT_EQ (tags["key"].toString(), "F#m");
        EXPECT_EQ (tags["comment"].toString(), "Key: F# Min \nGreat track");

        // Analysing again replaces the key text rather than adding one.
        writeAnalysisToTagFile (file, 500000.0, "G Maj", allOn (2));
        const auto again = readTagsWithMutagen (file);
        EXPECT_EQ (again["bpm"].toString(), "120");
        EXPECT_EQ (again["key"].toString(), "G");
        EXPECT_EQ (again["comment"].toString(), "Key: G Maj \nGreat track");

        // Compared after both analysis writes, so neither of them may have touched the audio.
        EXPECT_EQ (decodedAudioMd5 (file), audioBefore);
    }
}

TEST (SongTags, CommentModesOnAFile)
{
    const auto folder = makeTestFolder ("torvo-tags-modes");
    const auto file = makeSongFile (folder, "modes.mp3", 2.0);
    ASSERT_TRUE (file.existsAsFile());
    writeMixTagTexts (file, { "T", "A", "B", "Great track", "G" });

    // Each write starts from the comment the one before it left, so the order of these lines
    // matters: add at the end, replace there, move to the front, then remove. Every step has to
    // recover "Great track" whole.
    EXPECT_EQ (writeAnalysisToTagFile (file, 500000.0, "F Maj", allOn (3))->comment, "Great track \nKey: F Maj");
    EXPECT_EQ (writeAnalysisToTagFile (file, 500000.0, "G Maj", allOn (3))->comment, "Great track \nKey: G Maj");
    EXPECT_EQ (writeAnalysisToTagFile (file, 500000.0, "G Maj", allOn (2))->comment, "Key: G Maj \nGreat track");
    EXPECT_EQ (writeAnalysisToTagFile (file, 500000.0, "G Maj", allOn (1))->comment, "Great track");
    // The values above come from the writer; this one comes from the file.
    EXPECT_EQ (readTagsWithMutagen (file)["comment"].toString(), "Great track");
}

TEST (SongTags, Id3v23TagStaysAtItsVersion)
{
    const auto folder = makeTestFolder ("torvo-tags-v23");
    const auto pcm = makeSongFile (folder, "v.wav", 1.0);
    const auto file = folder.getChildFile ("v23.mp3");
    // lame is told to add an ID3v2 tag, which gives the test a file tagged by another program,
    // with a title and a comment already in it.
    ASSERT_EQ (runCommand ({ "lame", "--quiet", "--tt", "Old Title", "--tc", "Great track", "--add-id3v2",
                             pcm.getFullPathName(), file.getFullPathName() }),
               0);
    // The case only means something if the tag starts out as 2.3.0, so this is asserted before the
    // write.
    ASSERT_EQ (readTagsWithMutagen (file)["id3version"].toString(), "2.3.0");

    const auto texts = writeAnalysisToTagFile (file, 500000.0, "A Min", allOn (2));
    ASSERT_TRUE (texts.has_value());
    EXPECT_EQ (texts->comment, "Key: A Min \nGreat track");
    const auto tags = readTagsWithMutagen (file);
    EXPECT_EQ (tags["id3version"].toString(), "2.3.0");
    EXPECT_EQ (tags["title"].toString(), "Old Title");
    EXPECT_EQ (tags["bpm"].toString(), "120");
    EXPECT_EQ (tags["key"].toString(), "Am");
}

TEST (SongTags, SettingsDecideWhatIsWritten)
{
    const auto folder = makeTestFolder ("torvo-tags-settings");
    const auto file = makeSongFile (folder, "settings.m4a", 2.0);
    ASSERT_TRUE (file.existsAsFile());

    // With both switches off and mode 1 there is nothing to add and no key text to remove, so all
    // three fields stay empty.
    writeAnalysisToTagFile (file, 500000.0, "A Min", { false, false, 1 });
    auto tags = readTagsWithMutagen (file);
    EXPECT_EQ (tags["bpm"].toString(), "");
    EXPECT_EQ (tags["key"].toString(), "");
    EXPECT_EQ (tags["comment"].toString(), "");

    // The first switch is the tempo, the second the key; only the tempo may appear now.
    writeAnalysisToTagFile (file, 500000.0, "A Min", { true, false, 1 });
    tags = readTagsWithMutagen (file);
    EXPECT_EQ (tags["bpm"].toString(), "120");
    EXPECT_EQ (tags["key"].toString(), "");
}

TEST (SongTags, UnchangedTagsAreNotRewritten)
{
    const auto folder = makeTestFolder ("torvo-tags-unchanged");
    const auto file = makeSongFile (folder, "same.wav", 2.0);
    ASSERT_TRUE (file.existsAsFile());
    // Brings the file to the state that the second, identical change would produce.
    writeAnalysisToTagFile (file, 500000.0, "A Min", allOn (2));
    const auto bytes = fileBytes (file);

    auto opened = openTagFile (file, true);
    // The function applies the same analysis to the opened file. Its comment, "Key: A Min \n", is
    // cut to an empty text and built up again to the same one, so no field differs and the save
    // must be skipped.
    const auto result = saveTagChanges (file, opened, [] (TagLib::File& f) {
        return applyAnalysisToTags (f, 500000.0, "A Min", allOn (2));
    });
    EXPECT_EQ (result, TagSaveResult::unchanged);
    // Comparing all the bytes also catches a rewrite that would leave the tags reading the same.
    EXPECT_EQ (fileBytes (file), bytes);
}

TEST (SongTags, Mp3TempoGoesToId3v2AndTheUnionReadsItFirst)
{
    const auto folder = makeTestFolder ("torvo-tags-union");
    const auto path = makeSongFile (folder, "union.mp3", 2.0).getFullPathName();
    {
        TagLib::MPEG::File f (path.toRawUTF8());
        ASSERT_TRUE (f.isValid());
        // Gives the file an ID3v1 title and an APE tempo, so that the reads below have older tags
        // to fall back on and to preserve.
        f.ID3v1Tag (true)->setTitle ("Old");
        f.APETag (true)->addValue ("BPM", "99");
        ASSERT_TRUE (f.save());
    }
    {
        // Opened afresh, so the values come from the disk and not from the object that wrote them.
        TagLib::MPEG::File f (path.toRawUTF8());
        ASSERT_NE (f.ID3v1Tag(), nullptr);
        ASSERT_NE (f.APETag(), nullptr);
        EXPECT_EQ (TagTempoKey::bpm (f), "99"); // ID3v2 has none yet: the APE value
        TagTempoKey::setBpm (f, "120");
        TagTempoKey::setKey (f, "Am");
        EXPECT_EQ (TagTempoKey::get (*f.ID3v2Tag(), TagTempoKey::Field::bpm), "120");
        // The key goes into the APE tag as well as ID3v2. ID3v1 has no place for tempo or key, so
        // asking it gives an empty text.
        EXPECT_EQ (TagTempoKey::get (*f.APETag(), TagTempoKey::Field::key), "Am");
        EXPECT_EQ (TagTempoKey::get (*f.ID3v1Tag(), TagTempoKey::Field::bpm), "");
        ASSERT_TRUE (f.save());
    }
    {
        TagLib::MPEG::File f (path.toRawUTF8());
        // The ID3v2 tempo now wins; before the write, the same call fell back to the APE value.
        EXPECT_EQ (TagTempoKey::bpm (f), "120");
        EXPECT_EQ (TagTempoKey::key (f), "Am");
        EXPECT_EQ (f.ID3v1Tag()->title(), "Old");
        // An empty text removes the frames.
        TagTempoKey::setKey (f, "");
        EXPECT_TRUE (f.ID3v2Tag()->frameListMap()["TKEY"].isEmpty());
        // An empty result from the whole file means that the APE copy went too, since the read
        // would otherwise fall back to it.
        EXPECT_EQ (TagTempoKey::key (f), "");
    }
}

TEST (SongTags, XiphCommentsHoldBpmAndKeyFields)
{
    const auto folder = makeTestFolder ("torvo-tags-flac");
    const auto file = makeSongFile (folder, "x.wav", 1.0);
    const auto flac = folder.getChildFile ("x.flac");
    // sox turns the wave file into FLAC, whose tags are Xiph comments.
    ASSERT_EQ (runCommand ({ "sox", file.getFullPathName(), flac.getFullPathName() }), 0);
    {
        TagLib::FileRef ref (flac.getFullPathName().toRawUTF8());
        ASSERT_FALSE (ref.isNull());
        TagTempoKey::setBpm (*ref.file(), "128");
        TagTempoKey::setKey (*ref.file(), "C#m");
        ASSERT_TRUE (ref.save());
    }
    // ffprobe reads the fields independently of TagLib. Xiph field names ignore letter case, so
    // the checks do as well.
    const auto probe = runForOutput ({ "ffprobe", "-v", "error", "-show_entries", "format_tags=BPM,KEY", "-of",
                                       "default=nw=1", flac.getFullPathName() });
    EXPECT_TRUE (probe.containsIgnoreCase ("BPM=128")) << probe;
    EXPECT_TRUE (probe.containsIgnoreCase ("KEY=C#m")) << probe;
}

TEST (SongTags, FailedSaveLeavesTheFileAndReportsWhatItHolds)
{
    // A name so long that no temporary copy can be made beside it.
    const auto folder = makeTestFolder ("torvo-tags-fail");
    // 245 letters and ".mp3" make 249 characters. With the usual limit of 255 bytes for a file
    // name, the song itself fits, but only six are left for anything a temporary name adds.
    const auto file = makeSongFile (folder, juce::String::repeatedString ("n", 245) + ".mp3", 2.0);
    ASSERT_TRUE (file.existsAsFile());
    const auto bytes = fileBytes (file);

    CapturingLogger log;
    const auto texts = writeAnalysisToTagFile (file, 500000.0, "F Maj", allOn (2));
    // A failed save still returns texts; an empty optional is not how this failure is reported.
    ASSERT_TRUE (texts.has_value());
    EXPECT_EQ (texts->comment, ""); // what the file holds, not what failed to be written
    EXPECT_EQ (fileBytes (file), bytes);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("Warning: Tags could not be saved to file --> "
                                                           + file.getFullPathName()));
}

TEST (SongTags, WritingKeepsLinksAndPermissions)
{
    const auto folder = makeTestFolder ("torvo-tags-link");
    const auto real = makeSongFile (folder, "real.mp3", 2.0);
    ASSERT_TRUE (real.existsAsFile());
    // An uncommon mode, so that a file put in place with default permissions would be noticed.
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0640), 0);
    const auto link = folder.getChildFile ("link.mp3");
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    // Written through the link on purpose: the link must stay a link, and the new tags must land
    // in the real file.
    writeAnalysisToTagFile (link, 500000.0, "F Maj", allOn (2));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (readTagsWithMutagen (real)["bpm"].toString(), "120");
    struct stat info;
    ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits and keeps the permission bits, including the set-id and
    // sticky ones.
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    // The two are real.mp3 and link.mp3.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 2); // no copy left behind
}

TEST (SongTags, MissingFileAlertsOnlyOnTheMessageThread)
{
    ScopedScriptedDialogs dialogs;
    CapturingLogger log;
    const juce::File missing ("/nonexistent/torvo/gone.mp3");

    // The test runs on the message thread, so this call may show an alert; the scripted dialogs
    // record it instead of waiting for a user.
    EXPECT_TRUE (openTagFile (missing, false).isNull());
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Song file not found");
    EXPECT_EQ (dialogs->alerts[0].message, "Error: Unable to find 'gone.mp3' in library.");

    // Makes the same call from another thread and keeps the answer in isNull, which is read only
    // after the thread has ended.
    struct Worker : juce::Thread
    {
        juce::File file;
        bool isNull = false;
        Worker (juce::File f) : juce::Thread ("tag worker"), file (std::move (f)) {}
        void run() override { isNull = openTagFile (file, false).isNull(); }
    } worker (missing);
    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (10000));
    EXPECT_TRUE (worker.isNull);
    // Still the one alert from the first call: the worker got a null file but opened no dialog.
    EXPECT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("Error: Unable to find 'gone.mp3' in library."));
}

TEST (SongTags, ReadOnlyFileIsNotOpenedForWriting)
{
    // Permission bits don't stop root, so the open for writing would succeed and the case could
    // not be tested.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    const auto folder = makeTestFolder ("torvo-tags-readonly");
    const auto file = makeSongFile (folder, "ro.wav", 1.0);
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    CapturingLogger log;
    EXPECT_TRUE (openTagFile (file, true).isNull());
    // The same file must still open for reading, which shows that the refusal is about writing
    // alone.
    EXPECT_FALSE (openTagFile (file, false).isNull());
    EXPECT_TRUE (log.lines.contains ("Warning: Tag editor cannot write to file --> " + file.getFullPathName()));
}
