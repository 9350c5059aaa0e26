#pragma once

#include "common/ListViewActionListener.h"
#include "mix/ArrangementManagerListener.h"
#include "shell/AppViewUpdater.h"
#include "shell/MainPanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainWindow;
class MixControlMessageBroadcaster;
class MixSessionDocument;

// The content of the main window: creates every pane, lays them out, wires
// them to each other and to the process-wide services, and performs the
// commands about songs, recording, transport and tooltips.
class MainComponent : public juce::Component,
                      public ListViewActionListener,
                      public juce::ApplicationCommandTarget,
                      public juce::Button::Listener,
                      public ArrangementManagerListener,
                      public AppViewUpdater,
                      public juce::Slider::Listener,
                      public juce::DragAndDropTarget
{
public:
    explicit MainComponent (MainWindow* owner);
    ~MainComponent() override;

    // The window hands its session document over once it made it.
    void setDocument (MixSessionDocument* document);
    void clearDocument();

    // Stops all playback and starts a new empty session.
    void resetSession();
    // Desktop open requests: a session file replaces the session, audio files are imported.
    void openFiles (const juce::StringArray& paths);

    // "Add Songs to Library...": the number of songs found, 0 when cancelled or the library is full.
    int addSongs();
    // The one import road: the import window over the files, its songs into the library and queued.
    int importChosenFiles (const juce::Array<juce::File>& files);
    // "Record Mix to File...": the options, the file, the recording, the saved mix.
    void recordMix();
    // Locating a missing song file: the chosen file must fit what is stored for the song.
    void browseForPlaylistSong (int playlistIndex);
    void locatePlaylistSongFile (int playlistIndex, const juce::String& fileName);
    void browseForLibrarySong (int libraryId);
    void showSongInformation (int item, int sourceListType);

    void toggleTooltips (bool store);
    void initTooltips();
    bool areTooltipsOn() const noexcept { return tooltipWindow != nullptr; }

    void mouseUp (const juce::MouseEvent&) override;
    // Drags started inside the window stay in it. On Linux the framework's
    // "is the pointer over one of our windows" test counts the drag image's own
    // window as covering ours, so after 700 ms away from a drop target it hands
    // the rows to the desktop as files and the drag ends without a drop.
    // Catching every in-window drag here (dropping does nothing) keeps it ours
    // until the pointer leaves the window.
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void songAnalyzed (int sender, int songId) override;
    void songAnalysisFailed (int sender) override;
    void songsAdded (int firstIndex, const juce::Array<int>& clipIds) override;
    void songsRemoved (const juce::Array<int>& indices) override;
    void arrangementReloaded() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}

    // The panes, for the window and for tests.
    juce::Component* getTransport() const noexcept { return &transport->getComponent(); }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Slider& getZoomSlider() noexcept { return zoomSlider; }
    juce::Label& getPlusLabel() noexcept { return plusLabel; }
    juce::Label& getMinusLabel() noexcept { return minusLabel; }
    juce::StretchableLayoutResizerBar* getResizerBar() const noexcept { return resizerBar.get(); }
    juce::Component* getTopContainer() const noexcept { return &topContainer->getComponent(); }
    juce::Component* getArrangementView() const noexcept { return &arrangementView->getComponent(); }
    juce::Button* getRecordPlaylistButton() const noexcept { return recordPlaylistButton; }
    MixSessionDocument* getDocument() const noexcept { return document; }

private:
    void connectListeners();
    void disconnectListeners();
    void wireListeners (bool connect);
    void linkDocument (bool connect);
    void updateRecordButton();
    void deleteOfflineSongs();
    bool hasPlaylistRows() const;

    juce::StretchableLayoutManager layout;
    MainWindow* const mainWindow;

    MainPanes::LibraryPane* libraryView = nullptr;
    MainPanes::MixVaultPane* mixVaultView = nullptr;
    MainPanes::PlaylistPane* playlistView = nullptr;
    MainPanes::TimelinePane* arrangementView = nullptr; // owned by the viewport
    MixControlMessageBroadcaster* mixBoundingBox = nullptr;
    juce::Button* previewButton = nullptr;
    juce::Button* recordPlaylistButton = nullptr;
    MixSessionDocument* document = nullptr;
    juce::Button* addSongsButton = nullptr;
    MainPanes::ControlPanelPane* controlPanelHolder = nullptr;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    std::unique_ptr<MainPanes::TransportPane> transport;
    juce::Viewport viewport { "viewport" };
    juce::Slider zoomSlider { "zoom slider" };
    juce::Label plusLabel { "plusZoomLabel", "+" };
    juce::Label minusLabel { "minusZoomLabel", "-" };
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;
    std::unique_ptr<MainPanes::SongPanes> topContainer;

    juce::Image background, brandLogo, partnerLogo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

// Moves a slider by a wheel turn: 0.15 of its length per unit of the vertical
// increment (or of the negated horizontal one when that is not 0), at least
// one interval, clamped to its range; notifies synchronously.
void applyWheelToSlider (juce::Slider& slider, const juce::MouseEvent& event, float deltaX, float deltaY);
// The stepped value applyWheelToSlider sets, without touching the slider.
double wheelSliderValue (double value, double minimum, double maximum, double interval, float deltaX, float deltaY);
