#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/ListViewActionBroadcaster.h"
#include "common/ListViewActionListener.h"
#include "quicktypes.h"
#include "shell/brevandTabbedComponent.h"

#include <functional>
#include <vector>

class SongItem;

// One column of a song table, with the table header's property flags
// (1 visible, 2 resizable, 4 draggable, 8 in the column menu, 16 sortable).
struct LibraryColumnInfo
{
    LibraryColumnInfo (int id, const juce::String& title, int initialWidth, int propertyFlags)
        : columnId (id), name (title), width (initialWidth), flags (propertyFlags) {}

    int columnId;
    juce::String name;
    int width;
    int flags;
};

// The commands a table asks the application for about one item. The main
// component points them at its command helpers; unset ones do nothing.
struct SongTableCommands
{
    std::function<void (int row)> showLibrarySongInfo;
    std::function<void (int row)> showMixVaultSongInfo;
    std::function<void (int row)> showPlaylistSongInfo;
    std::function<void (int row)> browseForPlaylistSong;
    std::function<void (int row)> scrollToSong;
    std::function<void (int libraryId)> browseForLibrarySong;
    std::function<void()> stopAllPlayback;
};

// A song table: the playlist (list type 0), the library (1) or the Zir Odove (2).
// It wraps a framework table whose rows point at song copies the derived table
// owns, announces what the user does through the list action channel, and shows
// its row count on the tab that holds it.
class ListView : public juce::Component,
                 public juce::TableListBoxModel,
                 public ListViewActionBroadcaster,
                 public ListViewActionListener,
                 public juce::DragAndDropTarget,
                 public juce::DragAndDropContainer,
                 public juce::Value::Listener
{
public:
    ListView (int listType, const juce::String& name);
    ~ListView() override;

    static SongTableCommands& commands();
    // Shows a row menu and returns the chosen id (0 for none); tests script it.
    using MenuChooser = std::function<int (const juce::PopupMenu&)>;
    static void setMenuChooser (MenuChooser chooser);
    static int chooseFromMenu (const juce::PopupMenu& menu);

    // The columns this table shows; true when there is any.
    virtual bool getColumns (juce::OwnedArray<LibraryColumnInfo>& columns) = 0;
    virtual juce::String getCellText (int row, int columnId, SongItem* song);

    int getListType() const noexcept { return listType; }
    // The component whose tab caption shows the row count; the parent when it is
    // a tabbed component and none is given.
    void setTabbedComponent (brevandTabbedComponent* tabs) { tabbedComponent = tabs; }
    brevandTabbedComponent* getTabbedComponent() const noexcept { return tabbedComponent; }
    void updateTabCount();

    juce::TableListBox& getTable() noexcept { return table; }
    SongItem* getSongAt (int row) const { return juce::isPositiveAndBelow (row, rows.size()) ? rows.getUnchecked (row) : nullptr; }

    // Clip ids in the playlist, library ids elsewhere, in display order.
    void getRowIds (juce::Array<int>& ids) const;
    void getSelectedIds (juce::Array<int>& ids) const;
    // Selects the rows of these library ids without telling the model; an empty
    // list deselects all rows (which does).
    void selectIds (const juce::Array<int>& ids);
    void selectRow (int row);
    int getFirstSelectedId (bool useSelection) const;
    void removeAllRows (bool notify);
    void collectSongInfos (std::vector<songinfo_t>& infos) const;

    static juce::Array<int> parseDragDescription (const juce::String& description);
    static void showFileNotFound (const juce::String& path);
    static const juce::Colour& getBpmMatchColour (bool translucent);
    static const juce::Colour& getKeyMatchColour (bool translucent);
    // Opens the folder of a song's file in the desktop's file manager.
    static bool revealSongFile (const SongItem& song);

    void drawCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected,
                   juce::Colour textColour, juce::Colour backgroundColour);

    // Table model.
    int getNumRows() override { return rows.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    int getColumnAutoSizeWidth (int columnId) override;

    // Drop target.
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    bool shouldDropFilesWhenDraggedExternally (const SourceDetails&, juce::StringArray& files, bool& canMoveFiles) override;

    void listSelectionChanged (int listType, const juce::Array<int>& ids) override;
    void valueChanged (juce::Value&) override;

    virtual void removeRows (const juce::SparseSet<int>& selectedRows, bool notify);
    virtual void deleteItems (const juce::Array<SongItem*>& songs) = 0;
    virtual void showPopupMenu (int row, int columnId, const juce::MouseEvent&) = 0;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isDragOver() const noexcept { return dragOver; }
    int getDropInsertRow() const noexcept { return dropInsertRow; }

protected:
    // One line of a table's column table.
    struct ColumnSpec
    {
        int id;
        const char* title;
        int width;
        int flags;
    };
    template <size_t N>
    static bool addColumnSpecs (juce::OwnedArray<LibraryColumnInfo>& out, const ColumnSpec (&specs)[N])
    {
        for (const auto& c : specs)
            out.add (new LibraryColumnInfo (c.id, c.title, c.width, c.flags));
        return ! out.isEmpty();
    }
    void addColumns();

    // The row menus' item ids that every table shares.
    enum SongMenuItem { songInfoItem = 1, revealItem = 3, deleteItem = 4, deleteSelectedItem = 5, browseItem = 8 };
    // The menu of one song: "Song Information...", the table's own item (when
    // `extraId` is not 0) and "Show Song File In File Manager...", or only
    // "Browse for Missing File..." when its file is gone; then "Delete".
    static void addSingleSongItems (juce::PopupMenu& menu, const SongItem& song, int extraId = 0, const juce::String& extraText = {});

    // The table reads its rows again; the tab caption follows when their count
    // is not `rowsBefore` any more.
    void rowsRefreshed (int rowsBefore);
    // The owned copies whose library ids are among `ids`.
    static juce::Array<SongItem*> copiesWithIds (const juce::OwnedArray<SongItem>& copies, const juce::CriticalSection& lock,
                                                 const juce::Array<int>& ids);
    // The owned copy of that library id, or null; the caller holds the copies' lock.
    static SongItem* copyWithId (const juce::OwnedArray<SongItem>& copies, int id);
    int insertionIndexAt (juce::Point<int> positionInThis);
    // The rows changed: the table reads them again and the tab shows their count.
    void rowsChanged();

    bool mixHintsEnabled = true;
    bool advancedKeyHints = false;
    int bpmMatchAmount = 5;
    int keySortOrder = 1;
    juce::Font font { 14.0f, juce::Font::plain };
    const int listType;
    juce::OwnedArray<LibraryColumnInfo> columns;
    juce::CriticalSection columnsLock;
    juce::Array<SongItem*> rows;
    bool dragOver = false;
    int dropInsertRow = -1;
    juce::Component::SafePointer<brevandTabbedComponent> tabbedComponent;
    juce::TableListBox table { "table", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListView)
};
