#pragma once

#include "library/ReferenceCountedSongItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SongItem;

// The "Info" tab of the song information window: the descriptive tags of one
// song's file (title, artist, album, comment, year, genre) in editable fields
// and the folder of the file. Reads and writes the file itself; the window
// posts the song copy it updates.
class TagEditor : public juce::Component, public juce::ComboBox::Listener
{
public:
    // The genre box's items, in order (ids 1 to 43).
    static const juce::StringArray& genreNames();
    // The year field as a number: leading blanks, an optional sign, the digits
    // up to the first other character; 0 (no year) without digits, for a
    // negative year and for one beyond the tag's range.
    static unsigned int parseYear (const juce::String& text);

    TagEditor();
    ~TagEditor() override;

    // Shows the tags of the song's file.
    void readSongTags (ReferenceCountedSongItem::Ptr song);
    // Writes the fields into the file of `target` (the window's fresh copy of
    // the shown song), which then holds what the file holds. False when the
    // fields were never read from the file (nothing is written) or the write
    // failed (logged, the user is told, the file keeps its bytes).
    bool writeSongTags (SongItem& target);

    // True when the fields hold what was read from the song's file.
    bool hasFileTags() const noexcept { return filledFromFile; }

    juce::TextEditor& getNameField() noexcept { return name; }
    juce::TextEditor& getArtistField() noexcept { return artist; }
    juce::TextEditor& getAlbumField() noexcept { return album; }
    juce::TextEditor& getCommentsField() noexcept { return comments; }
    juce::TextEditor& getYearField() noexcept { return year; }
    juce::ComboBox& getGenreBox() noexcept { return genre; }
    juce::TextEditor& getPathField() noexcept { return path; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override {}

private:
    void clearFields();

    ReferenceCountedSongItem::Ptr song;
    bool filledFromFile = false;
    juce::TextEditor name { "name" };
    juce::Label trackLabel { "new label", "Track:" };
    juce::TextEditor artist { "artist" };
    juce::Label artistLabel { "new label", "Artist:" };
    juce::Label albumLabel { "new label", "Album:" };
    juce::TextEditor comments { "comments" };
    juce::Label commentsLabel { "new label", "Comments:" };
    juce::TextEditor year { "year" };
    juce::Label yearLabel { "new label", "Year:" };
    juce::ComboBox genre { "genre" };
    juce::Label genreLabel { "new label", "Genre:" };
    juce::TextEditor album { "album" };
    juce::TextEditor path { "path" };
    juce::Label pathLabel { "new label", "File Location:" };
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagEditor)
};
