#pragma once

#include "mix/ArrangementManagerListener.h"
#include "panes/ListView.h"
#include "shell/AppViewChangeListener.h"
#include "shell/AppViewUpdater.h"
#include "shell/MainPanes.h"

// The playlist table (list type 0): copies of the arrangement's songs in mix
// order. Every change the user makes (add, move, remove, copy tempos) leaves
// as a list action for the session document; the rows follow the
// arrangement's notifications. A single selected row is the hint song of the
// library table's match colours.
class PlaylistView : public ListView,
                     public ArrangementManagerListener,
                     public AppViewChangeListener,
                     public AppViewUpdater,
                     public MainPanes::PlaylistPane
{
public:
    static constexpr int maximumSongs = 100;

    PlaylistView();
    ~PlaylistView() override;

    // Library rows of `source` dropped at a row boundary; false when nothing was sent.
    bool addLibrarySongs (int insertIndex, ListView* source, const juce::Array<int>& sourceRows);
    bool moveRows (int insertIndex, const juce::Array<int>& movedRows);
    bool setHintRow (int row);
    int getHintRow() const noexcept { return hintRow; }
    int getSelectedMixRow() const noexcept { return selectedMix; }
    void copyTempos (const juce::SparseSet<int>& selectedRows);
    void refreshRows (int fromIndex);
    bool hasRows() override { return getNumRows() > 0; }

    // The new order (old row numbers) when `movedRows` are put at `insertIndex`.
    static juce::Array<int> orderAfterMove (int numSongs, int insertIndex, const juce::Array<int>& movedRows);

    bool getColumns (juce::OwnedArray<LibraryColumnInfo>&) override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void itemDropped (const SourceDetails&) override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void removeRows (const juce::SparseSet<int>& selectedRows, bool notify) override;
    void deleteItems (const juce::Array<SongItem*>& songs) override;
    void showPopupMenu (int row, int columnId, const juce::MouseEvent&) override;

    void songsAdded (int index, const juce::Array<int>& clipIds) override;
    void songsRemoved (const juce::Array<int>& indices) override;
    void songsMoved (const juce::Array<int>& permutation) override;
    void songChanged (int index) override;
    void selectedMixChanged (int senderId) override;
    void arrangementReloaded() override;
    void mixChanged (int) override {}

    void songsRemovedFromList (int listType, const juce::Array<int>& ids) override;

private:
    void readSelectedMix();
    void repaintMixRows();

    juce::OwnedArray<SongItem> songs;
    juce::CriticalSection songsLock;
    int selectedMix = -1;
    int hintRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistView)
};
