#pragma once

#include "library/LibraryManagerListener.h"
#include "mix/ArrangementManagerListener.h"
#include "panes/ListView.h"
#include "shell/MainPanes.h"

class SongItem;

// The library table (list type 1): copies of every library song, narrowed by a
// search text and by tempo and key matches with the playlist's hint song,
// sorted by the clicked column. Matching BPM and Key cells are coloured.
class LibraryView : public ListView,
                    public juce::FileDragAndDropTarget,
                    public ArrangementManagerListener,
                    public LibraryManagerListener,
                    public MainPanes::LibraryPane
{
public:
    // Search field bits.
    enum SearchField { artistField = 1, trackField = 2, bpmField = 4, keyField = 8, commentsField = 16, genreField = 32, dateField = 64 };
    // Match filter bits.
    enum MatchFilter { bpmMatch = 1, keyMatch = 2 };

    LibraryView();
    ~LibraryView() override;

    bool getColumns (juce::OwnedArray<LibraryColumnInfo>&) override;

    // Reloads the songs from the library and applies the current filter again.
    void refreshFromLibrary() override;
    // Re-filters when one of the three changed, or always when forced.
    void updateFilter (const juce::String& text, int fieldMask, int matchMask, bool force);
    void applyFilter (const juce::String& text, int fieldMask, int matchMask, const juce::Array<int>& reselectIds);
    // Imports files and folders into the library; the rows follow its message.
    void importFiles (const juce::Array<juce::File>& files) override;
    // Selects and scrolls to that song's row when the table shows it.
    void selectSong (int libraryId) override;
    int getRowOfSong (int libraryId) const;

    bool isBpmMatch (double hintBpm, double bpm) const;
    bool isKeyMatch (int hintKey, int key) const;
    // The match rules with their settings given.
    static bool bpmMatches (double hintBpm, double bpm, int amount);
    static bool keyMatches (int hintKey, int key, bool advanced);

    bool isBpmMatchRow (int row) const { return bpmMatchRows.contains (row); }
    bool isKeyMatchRow (int row) const { return keyMatchRows.contains (row); }
    int getHintClipId() const noexcept { return hintClipId; }
    const juce::String& getSearchText() const noexcept { return searchText; }
    int getSearchFields() const noexcept { return searchFields; }
    int getMatchFilter() const noexcept { return matchFilter; }
    // How many times the filter has rebuilt the rows: typing coalesces into one.
    int getFilterPassCount() const noexcept { return filterPasses; }

    // ListView
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void deleteKeyPressed (int row) override;
    void valueChanged (juce::Value&) override;
    void deleteItems (const juce::Array<SongItem*>& songs) override;
    void showPopupMenu (int row, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int columnId, bool forwards) override;

    // File drops from the desktop.
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;

    // Arrangement
    void songChanged (int songIndex) override;
    void arrangementReloaded() override {}

    // List actions
    void songAnalysisProgress (int sender, int songId, int percent) override;
    void hintSongChanged (int sender, int clipId) override;

    // Library
    void libraryChanged (bool songsAdded) override;
    void librarySongUpdated (int songId) override;
    void librarySongsRemoved (const juce::Array<int>& ids) override;

private:
    bool getHintSongInfo (songinfo_t& info) const;
    bool matchesMatchFilter (int mask, const songinfo_t& hint, const SongItem& song) const;
    bool matchesSearch (const SongItem& song, const juce::String& text, int fieldMask) const;
    void sortRows();
    void clearMatchHints();
    void updateMatchHints (const songinfo_t& hint);
    void refreshMatchHints();
    void reloadSongs();

    juce::OwnedArray<SongItem> allSongs;
    juce::CriticalSection allSongsLock;
    int hintClipId = -1;
    juce::SortedSet<int> bpmMatchRows;
    juce::SortedSet<int> keyMatchRows;
    juce::String searchText;
    int searchFields = 0;
    int matchFilter = 0;
    int filterPasses = 0;
    juce::Array<int> pendingSelection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryView)
};
