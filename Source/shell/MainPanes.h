#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MixControlMessageBroadcaster;
class MixControlMessageListener;
class MixSessionDocument;

// The panes of the main window belong to the editor, panes and online areas.
// The shell sees each through the few calls it makes on it, and makes it
// through a factory those areas register, so it includes none of their headers.
// The listener roles a pane plays (table actions, arrangement changes, settings)
// are the lower areas' own interfaces: the main component reaches them with role().
namespace MainPanes
{
// The library table.
class LibraryPane
{
public:
    virtual ~LibraryPane() = default;
    virtual void refreshFromLibrary() = 0;
    virtual void importFiles (const juce::Array<juce::File>& files) = 0;
    virtual void selectSong (int libraryId) = 0;
};

// The mix vault table.
class MixVaultPane
{
public:
    virtual ~MixVaultPane() = default;
    virtual void refreshFromLibrary() = 0;
};

// The playlist table.
class PlaylistPane
{
public:
    virtual ~PlaylistPane() = default;
    virtual bool hasRows() = 0;
};

// The strip with the transition editor and the "Preview Selected Mix" toggle.
class ControlPanelPane
{
public:
    virtual ~ControlPanelPane() = default;
    virtual juce::ImageButton* getPreviewButton() noexcept = 0;
    virtual void showScratchFxOptions (int transitionIndex) = 0;
    // The transition editor's messages, for the transport bar and the session document.
    virtual MixControlMessageBroadcaster* getTransitionEditorMessages() noexcept = 0;
};

// The upper part of the window: the library tabs, the playlist panel and the control panel.
class SongPanes
{
public:
    virtual ~SongPanes() = default;
    virtual juce::Component& getComponent() noexcept = 0;
    // Each null when its tab holds something else.
    virtual LibraryPane* getLibraryPane() const = 0;
    virtual MixVaultPane* getMixVaultPane() const = 0;
    virtual PlaylistPane* getPlaylistPane() const = 0;
    virtual ControlPanelPane* getControlPanelPane() const = 0;
    virtual juce::Button* getRecordPlaylistButton() const = 0;
    virtual juce::Button* getAddSongsButton() const = 0;
};

// The transport bar under the timeline.
class TransportPane
{
public:
    virtual ~TransportPane() = default;
    virtual juce::Component& getComponent() noexcept = 0;
    virtual void stopPlayback (bool unload) = 0;
    virtual void startMixPlayback() = 0;
    virtual void previewSelectedMix() = 0;
    virtual void stopMixPreview() = 0;
    virtual juce::Button* getFollowPlaybackButton() noexcept = 0;
};

// The arrangement timeline inside the main component's viewport.
class TimelinePane
{
public:
    virtual ~TimelinePane() = default;
    virtual juce::Component& getComponent() noexcept = 0;
    virtual int getNumClips() const = 0;
    virtual juce::Value& getFollowPlaybackValue() noexcept = 0;
    // Reloads the clip at that playlist index after its file changed.
    virtual void refreshClip (int index) = 0;
    // The table songs are dragged from onto the timeline.
    virtual void setPlaylist (PlaylistPane* playlist) = 0;
    // The transition box's messages, for the transport bar and the session document.
    virtual MixControlMessageBroadcaster* getTransitionBoxMessages() noexcept = 0;
    // Session documents hear the transition messages of every clip.
    virtual void addMixControlListener (MixControlMessageListener* document) = 0;
    virtual void removeMixControlListener (MixControlMessageListener* document) = 0;
};

// The lessons window the main window keeps.
class LessonsPane
{
public:
    virtual ~LessonsPane() = default;
    virtual juce::DocumentWindow& getWindow() noexcept = 0;
    virtual void showOpeningPage() = 0;
};

struct Factories
{
    std::function<std::unique_ptr<SongPanes>()> songPanes;
    std::function<std::unique_ptr<TransportPane>()> transport;
    std::function<std::unique_ptr<TimelinePane> (juce::Viewport&, juce::Slider& zoomSlider)> timeline;
    std::function<std::unique_ptr<LessonsPane>()> lessons;
    // Runs the song information window on a row of one of `panes`' tables
    // (by list type), centred on `owner`, until the user closes it; its edits
    // reach the library and `document`.
    std::function<void (SongPanes& panes, juce::Component& owner, int row, int listType, MixSessionDocument* document)>
        songInformation;
};

// Set once, before the first main window, by the areas that make the panes.
void setFactories (Factories factories);
const Factories& getFactories();

// A pane's listener role; null when the pane is null. A pane that lacks the
// role is a wiring fault.
template <typename Role, typename Pane>
Role* role (Pane* pane)
{
    if (pane == nullptr)
        return nullptr;
    auto* r = dynamic_cast<Role*> (pane);
    jassert (r != nullptr);
    return r;
}
} // namespace MainPanes
