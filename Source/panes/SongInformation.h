#pragma once

#include "library/LibraryManagerListener.h"
#include "library/ReferenceCountedSongItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ListView;
class MiniTransport;
class SongInformationListener;
class SongInformationWindow;
class SongMixInfoEditor;
class TagEditor;

// The tabs of the song information panel; switching them sets the mini
// transport's mode ("Info": the file's time from its start; "Mix Settings":
// bars and beats from the first bar).
class SongInfoTabbedComponent : public juce::TabbedComponent
{
public:
    SongInfoTabbedComponent() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop) {}
    void currentTabChanged (int newIndex, const juce::String& newName) override;
};

// The content of the song information window: one song of a song table with
// its "Info" (tags) and "Mix Settings" (tempo, key, groove) tabs, the mini
// transport, and Previous / Next / OK / Cancel. It edits its own counted copy
// of the song; applying posts a copy with the edits to every registered
// SongInformationListener (the library, the session document).
//
// The shown song is held by its id (library id, or clip id in the playlist),
// not by its row: a table re-sorts under an open window (library updates,
// analysis results), and applying by row would put one song's edits on another.
class SongInformation : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public LibraryManagerListener,
                        public juce::Button::Listener
{
public:
    // Tab mode bits.
    enum { infoTab = 1, mixSettingsTab = 2, mixSettingsFirst = 4 };

    SongInformation (int songIndex, ListView* sourceTable, SongInformationWindow* window, int tabMode);
    ~SongInformation() override;

    void addListener (SongInformationListener* listener);
    void removeListener (SongInformationListener* listener);

    SongMixInfoEditor* getMixInfoEditor() const noexcept { return mixInfoEditor; }
    TagEditor* getTagEditor() const noexcept { return tagEditor; }
    MiniTransport& getMiniTransport() noexcept { return *miniTransport; }
    SongInfoTabbedComponent& getTabs() noexcept { return tabs; }
    juce::TextButton& getPreviousButton() noexcept { return previousButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    // Shows the song of that row of the source table; closes the window when
    // there is none.
    void showSong (int rowIndex);
    void applyChanges (bool navigating);
    void closeWindow();

    int getCurrentIndex() const noexcept { return currentIndex; }
    int getCurrentSongId() const noexcept { return currentSongId; }
    ReferenceCountedSongItem::Ptr getCurrentSong() const { return currentSong; }
    int getRememberedAnswer() const noexcept { return rememberedAnswer; }
    juce::String getTitleText() const { return titleText; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    void librarySongUpdated (int songId) override;
    void libraryChanged (bool songsAdded) override;
    void librarySongsRemoved (const juce::Array<int>& ids) override;

private:
    bool isPlaylist() const;
    // The current row of the shown song in the table, -1 when it is not there.
    int currentRow() const;
    std::unique_ptr<SongItem> fetchSong (int id) const;
    void showFetchedSong (std::unique_ptr<SongItem> copy, int row);
    bool askApplyToOtherList (bool navigating);
    void close();

    TagEditor* tagEditor = nullptr;
    SongMixInfoEditor* mixInfoEditor = nullptr;
    int currentIndex = 0;
    int currentSongId = -1;
    ReferenceCountedSongItem::Ptr currentSong;
    ListView* const sourceTable;
    SongInformationWindow* const window;
    juce::Array<SongInformationListener*> listeners;
    int rememberedAnswer = -1;
    juce::String titleText;

    SongInfoTabbedComponent tabs;
    juce::TextButton previousButton { "Previous" };
    juce::TextButton nextButton { "Next" };
    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };
    std::unique_ptr<MiniTransport> miniTransport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongInformation)
};
