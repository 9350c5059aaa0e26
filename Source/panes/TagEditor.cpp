/*
 * Shows the tags of a song's file in editable fields and writes them back on request.
 * readSongTags() fills the fields and raises filledFromFile; writeSongTags() does nothing without
 * that flag, so a read has to succeed first. A save compares the fields with a new read of the
 * file, writes if they differ and copies what the file then holds into the caller's song. Genre is
 * handled as text, so one outside the built-in list survives loading and saving.
 */
#include "panes/TagEditor.h"

#include "TorvoArt.h"
#include "common/Dialogs.h"
#include "library/SongItem.h"
#include "library/import/SongTags.h"

#include <limits>

namespace
{
constexpr int textFieldLimit = 100;
constexpr int commentLimit = 400;
constexpr const char* noGenreText = "None";
} // namespace

// Built on the first call and kept for the program's life, so the reference stays valid. A name's
// place gives its item id: "Blues" is 1, "Brevand" is 43.
const juce::StringArray& TagEditor::genreNames()
{
    static const juce::StringArray names {
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Hip-Hop", "Jazz", "Metal", "New-Age",
        "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative",
        "Soundtrack", "Trip-Hop", "Trance", "Classical", "House", "Gospel", "Soul", "Ethnic", "Retro",
        "Rock & Roll", "Hard Rock", "Latin", "Chorus", "Easy Listening", "Acoustic", "Club", "Tango", "Samba",
        "Freestyle", "Acappella", "Nu-disco", "Dubstep", "Brevand"
    };
    return names;
}

// Scans left to right and stops at the first character that doesn't fit: " 1999 live" gives 1999,
// "19x9" gives 19, and "-5" or "live" gives 0.
unsigned int TagEditor::parseYear (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    juce::int64 value = 0;
    bool any = false;
    while (p.isDigit())
    {
        any = true;
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value is at most 4294967295 before the next multiplication
        // and can't overflow 64 bits; "4294967296" returns 0 here.
        if (value > (juce::int64) std::numeric_limits<unsigned int>::max())
            return 0;
        ++p;
    }
    // A tag stores the year unsigned: a negative one would wrap to a huge year.
    return any && ! negative ? (unsigned int) value : 0u;
}

TagEditor::TagEditor()
{
    const auto setUpLabel = [this] (juce::Label& label) {
        label.setFont (juce::Font (15.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::centredRight);
        label.setEditable (false, false, false);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (label);
    };
    const auto setUpField = [this] (juce::TextEditor& field, bool multiLine) {
        field.setMultiLine (multiLine, multiLine);
        field.setReturnKeyStartsNewLine (multiLine);
        field.setScrollbarsShown (true);
        field.setCaretVisible (true);
        field.setPopupMenuEnabled (true);
        addAndMakeVisible (field);
    };

    setUpField (name, false);
    setUpLabel (trackLabel);
    setUpField (artist, false);
    setUpLabel (artistLabel);
    setUpLabel (albumLabel);
    setUpField (comments, true);
    setUpLabel (commentsLabel);
    setUpField (year, false);
    setUpLabel (yearLabel);

    genre.setEditableText (false);
    genre.setJustificationType (juce::Justification::centredLeft);
    // The box only draws this while its text is empty; getText() still returns an empty string, so
    // "None" is not saved as a genre.
    genre.setTextWhenNothingSelected (noGenreText);
    genre.setTextWhenNoChoicesAvailable (noGenreText);
    genre.addItemList (genreNames(), 1);
    genre.addListener (this);
    addAndMakeVisible (genre);
    setUpLabel (genreLabel);
    setUpField (album, false);
    setUpField (path, false);
    path.setReadOnly (true);
    setUpLabel (pathLabel);

    background = juce::ImageCache::getFromMemory (TorvoArt::main_background_png, TorvoArt::main_background_pngSize);

    // These limits apply to typed and pasted text, not to setText(), so a longer tag from a file
    // is shown uncut.
    name.setInputRestrictions (textFieldLimit);
    artist.setInputRestrictions (textFieldLimit);
    album.setInputRestrictions (textFieldLimit);
    comments.setInputRestrictions (commentLimit);
    year.setInputRestrictions (textFieldLimit);
    setSize (800, 500);
}

TagEditor::~TagEditor()
{
    genre.removeListener (this);
}

// Leaves path alone, since readSongTags() sets it afterwards whether or not the tags could be
// read.
void TagEditor::clearFields()
{
    for (auto* field : { &name, &artist, &album, &comments, &year })
        field->setText ({}, juce::sendNotification);
    genre.setSelectedId (0, juce::dontSendNotification);
    genre.setText ({}, juce::dontSendNotification);
}

void TagEditor::readSongTags (ReferenceCountedSongItem::Ptr newSong)
{
    JUCE_ASSERT_MESSAGE_THREAD
    song = std::move (newSong);
    // Lowered before the read, so a null song or an unreadable file leaves saving blocked even if
    // the song before it had loaded.
    filledFromFile = false;
    std::optional<SongTagTexts> texts;
    if (song != nullptr)
        texts = readFileTagTexts (song->getFile());
    if (texts.has_value())
    {
        name.setText (texts->title, juce::sendNotification);
        artist.setText (texts->artist, juce::sendNotification);
        album.setText (texts->album, juce::sendNotification);
        comments.setText (texts->comment, juce::sendNotification);
        // Year 0 shows as "0" and parseYear() turns that back into 0, so an untouched field
        // doesn't count as an edit.
        year.setText (juce::String (texts->year), juce::sendNotification);
        // An exact match selects the item; any other text shows as it is.
        genre.setText (texts->genre, juce::dontSendNotification);
        filledFromFile = true;
    }
    else
    {
        clearFields();
    }
    path.setText (song != nullptr ? song->getLocationPath() : juce::String(), juce::dontSendNotification);
}

bool TagEditor::writeSongTags (SongItem& target)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Fields that never held the file's tags would write blanks over them.
    if (! filledFromFile)
        return false;

    const auto file = target.getFile();
    SongTagTexts edited { name.getText(), artist.getText(), album.getText(), comments.getText(), genre.getText(),
                          parseYear (year.getText()) };
    const auto current = readFileTagTexts (file);
    // Nothing edited: the file is left alone (bytes and time stamp).
    if (! current.has_value() || *current != edited)
    {
        if (writeTagTexts (file, edited) == TagSaveResult::failed)
        {
            juce::Logger::writeToLog ("Warning: Tag editor could not save the tags of --> " + file.getFullPathName());
            Dialogs::alert (Dialogs::Icon::warning, "Tags Not Saved",
                            "The tags of '" + file.getFileName()
                                + "' could not be written. The file was left as it was.");
            // After a failed write target takes the file's texts, not the rejected edits, so song
            // and file still agree.
            if (const auto held = readFileTagTexts (file))
                copyTagTextsToSong (target, *held);
            return false;
        }
    }
    // Also done when nothing was written, since target may hold older texts than the file.
    if (const auto held = readFileTagTexts (file))
        copyTagTextsToSong (target, *held);
    return true;
}

// The image reaches past each edge: at 800 by 500 it is drawn from (-8, -20) at 816 by 540, and
// the overhang is clipped.
void TagEditor::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colours::white);
    g.drawImage (background,
                 juce::Rectangle<int> (juce::roundToInt (w * -0.01), juce::roundToInt (h * -0.04),
                                       juce::roundToInt (w * 1.02), juce::roundToInt (h * 1.08))
                     .toFloat(),
                 juce::RectanglePlacement::stretchToFit);
}

// Only the positions follow the window; the sizes are fixed. At 800 by 500 cx is 400 and y is 24.
// Rows are 47 apart, and the 126-high comments box moves the year row to y + 290, which keeps the
// same gap of 23. The genre box ends at cx + 204, level with the wide fields.
void TagEditor::resized()
{
    const int cx = juce::roundToInt (getWidth() * 0.4994);
    const int y = juce::roundToInt (getHeight() * 0.048);
    trackLabel.setBounds (cx - 283, y, 79, 24);
    name.setBounds (cx - 203, y, 407, 24);
    artistLabel.setBounds (cx - 283, y + 47, 79, 24);
    artist.setBounds (cx - 203, y + 47, 407, 24);
    albumLabel.setBounds (cx - 283, y + 94, 79, 24);
    album.setBounds (cx - 203, y + 94, 407, 24);
    commentsLabel.setBounds (cx - 284, y + 141, 79, 24);
    comments.setBounds (cx - 203, y + 141, 407, 126);
    yearLabel.setBounds (cx - 283, y + 290, 79, 24);
    year.setBounds (cx - 203, y + 290, 107, 24);
    genreLabel.setBounds (cx, y + 290, 55, 24);
    genre.setBounds (cx + 56, y + 290, 148, 24);
    pathLabel.setBounds (cx - 303, y + 337, 99, 24);
    path.setBounds (cx - 203, y + 337, 407, 24);
}
