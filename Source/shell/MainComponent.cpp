/*
 * Builds the main window's content, connects its panes with the managers and carries out the
 * application's commands. The constructor gets the panes from the MainPanes factories and then
 * registers them as listeners of one another; a session document is linked separately through
 * setDocument. Commands enter through perform and button clicks through buttonClicked, and both
 * lead to the same methods, such as addSongs and recordMix. Methods that take a file from the user
 * check it before the library or the arrangement is changed. On destruction the listeners are
 * unhooked while the panes still exist.
 */
#include "shell/MainComponent.h"

#include "TorvoArt.h"
#include "common/AppFolders.h"
#include "common/CommandTable.h"
#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "common/Settings.h"
#include "common/ListViewAction.h"
#include "common/ListViewActionBroadcaster.h"
#include "engine/ExportOptionsWindow.h"
#include "engine/ExportProgressWindow.h"
#include "engine/MixProcessorGraph.h"
#include "engine/MixRecorder.h"
#include "library/LibraryManager.h"
#include "library/LibraryManagerListener.h"
#include "library/import/AnalysisResults.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/import/ImportProgressWindow.h"
#include "mix/ArrangementManager.h"
#include "mix/AutomationMessageBroadcaster.h"
#include "mix/MixControlMessageBroadcaster.h"
#include "mix/MixSessionDocument.h"
#include "shell/AppCommands.h"
#include "shell/AppViewChangeListener.h"
#include "shell/ApplicationView.h"
#include "shell/MainWindow.h"
#include "shell/QuickAnalyzer.h"
#include "timebase/Timebase.h"

namespace
{
constexpr const char* source = "MainComponent";

constexpr double zoomMaximum = 0.995;
constexpr double zoomInterval = 0.001;
constexpr double wheelStep = 0.15;
constexpr int resizerHeight = 8;
constexpr int bottomStrip = 85; // transport and logos under the split area
constexpr int scrollBarThickness = 16;
constexpr int tooltipDelayMs = 1000;

// The vertical split: negative values are proportions of the height.
struct SplitItem
{
    double minimum, maximum, preferred;
};
// The order is that of the components handed to layOutComponents in resized, and index 1 is the
// one the resizer bar drags. Positive values are pixels. In a component 670 high the split gets
// 670 - 85 = 585, so the preferred -0.65 asks for about 380 pixels.
constexpr SplitItem splitItems[] = {
    { -0.40, -0.99, -0.65 },                          // top container
    { resizerHeight, resizerHeight, resizerHeight },  // resizer bar
    { -0.30, -0.99, -0.35 }                           // viewport with the timeline
};

// getAllCommands reports this list, and JUCE looks there to find the target of a command. A new
// command therefore needs an entry here as well as a case in perform; with the case alone it would
// never arrive.
constexpr juce::CommandID componentCommands[] = {
    AppCommands::addSongs, AppCommands::recordMix, AppCommands::customizeScratchFx,
    AppCommands::stopAllPlayback, AppCommands::startMixPlayback, AppCommands::showLibrarySongInfo,
    AppCommands::showMixVaultSongInfo, AppCommands::showPlaylistSongInfo, AppCommands::browseForPlaylistSong,
    AppCommands::scrollToSong, AppCommands::browseForLibrarySong, AppCommands::refreshLibrary,
    AppCommands::deleteOfflineSongs, AppCommands::toggleTooltips
};

juce::Image artImage (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Where choosers open: the folder the user last took music from, while it is there.
juce::File lastMusicFolder()
{
    const auto stored = Settings::getLastMusicDirectory();
    if (stored.isNotEmpty() && juce::File (stored).isDirectory())
        return juce::File (stored);
    return AppFolders::musicFolder();
}

// Takes the chosen file but stores its folder. recordMix calls this too, so the next import
// chooser opens where a mix was last recorded to.
void rememberMusicFolder (const juce::File& chosen)
{
    Settings::setLastMusicDirectory (chosen.getParentDirectory().getFullPathName());
}

// One file to open, or none when the chooser was cancelled.
juce::File chooseSongFile (const juce::String& title, const juce::File& folder)
{
    Dialogs::FileChooserRequest request;
    request.title = title;
    request.initialLocation = folder;
    request.patterns = LibraryManager::getImportWildcard();
    const auto files = Dialogs::chooseFiles (request);
    return files.isEmpty() ? juce::File() : files.getFirst();
}

void refuseSongFile (const juce::String& message)
{
    Dialogs::alert (Dialogs::Icon::warning, SongLocate::refusedTitle, message, "Okay");
}

constexpr const char* deleteOfflineTitle = "Confirm Delete";
constexpr const char* deleteOfflineQuestion = "Are you sure you want to remove all offline files from your library?";

constexpr const char* recordChooserTitle = "Choose where to record mix.";
constexpr const char* failedToWriteTitle = "Failed to Write";

// A file the recording must not take: a library song's file, a song of the mix
// being recorded, or one that is there and cannot be replaced.
bool isUnwritableRecordingTarget (const juce::File& file)
{
    // The library and the mix are asked before the disk, so the path of one of their songs is
    // refused even while its file is absent.
    if (LibraryManager::getInstance()->containsFile (file))
        return true;
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating(); arrangement != nullptr && arrangement->containsSongFile (file))
        return true;
    if (! file.exists())
        return false;
    // The recording replaces it by renaming a finished file over it.
    return file.isDirectory() || ! file.hasWriteAccess() || ! file.getParentDirectory().hasWriteAccess();
}
} // namespace

// Returns the value after one wheel movement, without touching a slider. A horizontal movement
// takes precedence and counts in the opposite direction. With the range 0 to 0.995, interval
// 0.001, value 0.5 and deltaY 0.1, the proportion grows by 0.015, the target is about 0.5149 and
// the result snaps to 0.515.
double wheelSliderValue (double value, double minimum, double maximum, double interval, float deltaX, float deltaY)
{
    if (maximum <= minimum)
        return value;
    const double delta = deltaX != 0.0f ? -wheelStep * deltaX : wheelStep * deltaY;
    if (delta == 0.0)
        return value;
    const double proportion = juce::jlimit (0.0, 1.0, (value - minimum) / (maximum - minimum) + delta);
    const double target = minimum + proportion * (maximum - minimum);
    // At an end of the range the clamped proportion leads back to the same value, and the minimum
    // step below must not be applied.
    if (target == value)
        return value;
    // A small movement still counts as one interval, or rounding would swallow it: from 0.5,
    // deltaY 0.001 asks for only about 0.00015, which is raised to 0.001 and gives 0.501.
    double step = std::abs (target - value);
    if (interval > 0.0)
        step = juce::jmax (step, interval);
    double stepped = value + (target > value ? step : -step);
    if (interval > 0.0)
        stepped = minimum + interval * std::round ((stepped - minimum) / interval);
    // Rounding can overshoot when the range is not a whole number of intervals: with 0 to 0.8 in
    // steps of 0.3, the value 0.8 rounds to 0.9 and is brought back here.
    return juce::jlimit (minimum, maximum, stepped);
}

void applyWheelToSlider (juce::Slider& slider, const juce::MouseEvent&, float deltaX, float deltaY)
{
    const double value = slider.getValue();
    const double stepped = wheelSliderValue (value, slider.getMinimum(), slider.getMaximum(), slider.getInterval(), deltaX, deltaY);
    // Listeners are called before setValue returns, and a movement that changes nothing does not
    // reach them.
    if (stepped != value)
        slider.setValue (slider.snapValue (stepped, juce::Slider::notDragging), juce::sendNotificationSync);
}

// The order matters: the top container must exist before its panes are fetched, the viewport and
// the slider before the timeline that is built on them, and the transport, resizer bar and top
// container before setSize, because resized uses those three without a null check.
MainComponent::MainComponent (MainWindow* owner)
    : ArrangementManagerListener (false), mainWindow (owner)
{
    setName ("MainComponent");

    const auto& panes = MainPanes::getFactories();
    transport = panes.transport();
    addAndMakeVisible (transport->getComponent());
    transport->getComponent().setExplicitFocusOrder (1);

    addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (false, true);
    viewport.setScrollBarThickness (scrollBarThickness);

    addAndMakeVisible (zoomSlider);
    zoomSlider.setTooltip ("Zoom Waveform Display");
    zoomSlider.setRange (0.0, zoomMaximum, zoomInterval);
    zoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    zoomSlider.addListener (this);

    for (auto* label : { &plusLabel, &minusLabel })
    {
        addAndMakeVisible (*label);
        label->setFont (juce::Font (17.0f, juce::Font::bold));
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    }
    plusLabel.setTooltip ("Zoom In Completely");
    minusLabel.setTooltip ("Zoom Out Completely");

    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);
    resizerBar->setName ("verticalResizerBar");
    addAndMakeVisible (*resizerBar);

    topContainer = panes.songPanes();
    addAndMakeVisible (topContainer->getComponent());
    background = artImage (TorvoArt::main_background_png, TorvoArt::main_background_pngSize);
    brandLogo = artImage (TorvoArt::brand_logo_png, TorvoArt::brand_logo_pngSize);
    partnerLogo = artImage (TorvoArt::partner_logo_png, TorvoArt::partner_logo_pngSize);

    // The buttons and panes fetched from the container are borrowed. They may be null, which is
    // why their uses are guarded, and nothing here deletes them.
    addSongsButton = topContainer->getAddSongsButton();
    if (addSongsButton != nullptr)
        addSongsButton->addListener (this);
    recordPlaylistButton = topContainer->getRecordPlaylistButton();
    // Off until updateRecordButton finds songs in the arrangement.
    if (recordPlaylistButton != nullptr)
        recordPlaylistButton->setEnabled (false);
    libraryView = topContainer->getLibraryPane();
    mixVaultView = topContainer->getMixVaultPane();
    playlistView = topContainer->getPlaylistPane();
    controlPanelHolder = topContainer->getControlPanelPane();

    // The tables are not linked to the library until connectListeners, so their first filling is
    // requested directly.
    if (libraryView != nullptr)
        libraryView->refreshFromLibrary();
    if (mixVaultView != nullptr)
        mixVaultView->refreshFromLibrary();
    initTooltips();

    // The viewport owns the timeline: the pane is its component.
    arrangementView = panes.timeline (viewport, zoomSlider).release();
    // Passing true gives the viewport the right to delete the timeline, which is why the factory's
    // pointer was released. arrangementView is only a plain pointer from here on.
    viewport.setViewedComponent (&arrangementView->getComponent(), true);
    arrangementView->setPlaylist (playlistView);
    mixBoundingBox = arrangementView->getTransitionBoxMessages();
    previewButton = controlPanelHolder != nullptr ? controlPanelHolder->getPreviewButton() : nullptr;

    // The timeline listens to the slider; this component only during construction.
    zoomSlider.removeListener (this);
    // The slider clamps a stored factor to the range set above. No listener is told of this value,
    // the timeline included.
    zoomSlider.setValue (Settings::getArrangementZoomFactor(), juce::dontSendNotification);
    setSize (920, 670);

    for (int i = 0; i < 3; ++i)
        layout.setItemLayout (i, splitItems[i].minimum, splitItems[i].maximum, splitItems[i].preferred);

    connectListeners();
    setWantsKeyboardFocus (true);
    // Comes after connectListeners, so the panes that listen to the view are already registered
    // when the first mode is set.
    if (auto* view = ApplicationView::getInstance())
        view->setViewMode (ApplicationView::mixView, -1, getSourceId());
}

MainComponent::~MainComponent()
{
    // The zoom is read while the slider still holds it, and the listeners go next because
    // wireListeners needs the panes alive to find both ends of each link.
    Settings::setArrangementZoomFactor (zoomSlider.getValue());
    disconnectListeners();
    tooltipWindow.reset();
    if (addSongsButton != nullptr)
        addSongsButton->removeListener (this);

    // The timeline goes before the top container, because setPlaylist gave it a pointer to a pane
    // which belongs to that container.
    viewport.setViewedComponent (nullptr, true); // deletes the timeline
    arrangementView = nullptr;
    transport.reset();
    resizerBar.reset();
    topContainer.reset();
}

//==============================================================================
namespace
{
// One registration, made or undone: connecting and disconnecting walk the same list.
template <typename Broadcaster, typename Listener>
void link (bool on, Broadcaster* broadcaster, Listener* listener)
{
    // A missing pane or manager just means no link, so callers can pass whatever they have without
    // checking. Connecting and disconnecting skip the same pair as long as both ends stay the
    // same.
    if (broadcaster == nullptr || listener == nullptr)
        return;
    if (on)
        broadcaster->addListener (listener);
    else
        broadcaster->removeListener (listener);
}

// Settings offers a pair of static functions for each setting instead of a broadcaster object, so
// the pair is passed in and the flag picks one of them.
void linkSetting (bool on, void (*add) (juce::Value::Listener*), void (*remove) (juce::Value::Listener*),
                  juce::Value::Listener* listener)
{
    if (listener != nullptr)
        (on ? add : remove) (listener);
}
} // namespace

// After the registrations, the follow button's toggle state is made to refer to the timeline's
// value. The direction counts: the button takes over the timeline's current state, and from then
// on both read and write one shared value.
void MainComponent::connectListeners()
{
    wireListeners (true);
    // Not undone: the link lives as long as both components.
    transport->getFollowPlaybackButton()->getToggleStateValue().referTo (arrangementView->getFollowPlaybackValue());
}

void MainComponent::disconnectListeners()
{
    wireListeners (false);
}

// Makes or undoes the registrations between panes, managers and settings, depending on the flag. A
// link added here is therefore undone without further code. The session document is not covered;
// linkDocument handles it.
void MainComponent::wireListeners (bool on)
{
    using MainPanes::role;
    // Asking without creating keeps a disconnect during shutdown from bringing a manager back. It
    // also means that a manager which does not exist yet when connecting is left out silently, so
    // both have to be created before this component.
    auto* library = LibraryManager::getInstanceWithoutCreating();
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* transportBar = transport.get();

    // List actions between the tables, the library and the transport bar.
    auto* transportActions = role<ListViewActionListener> (transportBar);
    // None of the three tables is linked to its own messages. The library manager hears the
    // library and mix vault tables but not the playlist.
    for (auto* listener : std::initializer_list<ListViewActionListener*> { this, library, role<ListViewActionListener> (playlistView), transportActions })
        link (on, role<ListViewActionBroadcaster> (libraryView), listener);
    for (auto* listener : std::initializer_list<ListViewActionListener*> { this, role<ListViewActionListener> (libraryView), transportActions })
        link (on, role<ListViewActionBroadcaster> (playlistView), listener);
    for (auto* listener : std::initializer_list<ListViewActionListener*> { this, library, transportActions })
        link (on, role<ListViewActionBroadcaster> (mixVaultView), listener);

    link (on, role<AutomationMessageBroadcaster> (arrangementView), role<AutomationMessageListener> (transportBar));

    if (on)
    {
        // The labels' clicks reach mouseUp this way, where the event's component tells which label
        // it was.
        plusLabel.addMouseListener (this, false);
        minusLabel.addMouseListener (this, false);
    }
    else
    {
        plusLabel.removeMouseListener (this);
        minusLabel.removeMouseListener (this);
    }
    // The add songs button is not in this list; the constructor and the destructor register and
    // remove it themselves.
    link (on, previewButton, static_cast<juce::Button::Listener*> (this));
    link (on, recordPlaylistButton, static_cast<juce::Button::Listener*> (this));

    using SettingListener = juce::Value::Listener;
    auto* librarySettings = role<SettingListener> (libraryView);
    linkSetting (on, Settings::addMixHintsListener, Settings::removeMixHintsListener, role<SettingListener> (playlistView));
    linkSetting (on, Settings::addMixHintsListener, Settings::removeMixHintsListener, librarySettings);
    linkSetting (on, Settings::addAdvancedKeyHintsListener, Settings::removeAdvancedKeyHintsListener, librarySettings);
    linkSetting (on, Settings::addKeySortOrderListener, Settings::removeKeySortOrderListener, librarySettings);
    linkSetting (on, Settings::addBpmMatchAmountListener, Settings::removeBpmMatchAmountListener, librarySettings);
    linkSetting (on, Settings::addAutoscrollListener, Settings::removeAutoscrollListener, role<SettingListener> (transportBar));
    linkSetting (on, Settings::addAutoselectListener, Settings::removeAutoselectListener, role<SettingListener> (arrangementView));

    link (on, library, role<LibraryManagerListener> (libraryView));
    link (on, library, role<LibraryManagerListener> (mixVaultView));

    // The transition editor hears the arrangement too.
    auto* transitionEditor = controlPanelHolder != nullptr ? controlPanelHolder->getTransitionEditorMessages() : nullptr;
    for (auto* listener : std::initializer_list<ArrangementManagerListener*> {
             this, role<ArrangementManagerListener> (libraryView), role<ArrangementManagerListener> (playlistView),
             role<ArrangementManagerListener> (arrangementView), role<ArrangementManagerListener> (controlPanelHolder),
             role<ArrangementManagerListener> (transitionEditor), role<ArrangementManagerListener> (transportBar) })
        link (on, arrangement, listener);

    link (on, mixBoundingBox, role<MixControlMessageListener> (transportBar));

    // Connecting creates the analysis thread object if need be, so that later imports find their
    // listeners in place. Disconnecting must not create one just to remove listeners from it.
    auto* analysis = on ? ImportAnalyzeThread::getInstance() : ImportAnalyzeThread::getInstanceWithoutCreating();
    link (on, analysis, static_cast<ListViewActionListener*> (this));
    link (on, analysis, role<ListViewActionListener> (libraryView));

    auto* view = ApplicationView::getInstance();
    for (auto* listener : std::initializer_list<AppViewChangeListener*> {
             role<AppViewChangeListener> (controlPanelHolder), role<AppViewChangeListener> (playlistView),
             role<AppViewChangeListener> (arrangementView) })
        link (on, view, listener);
}

// Links the new document but does not unlink an earlier one, so clearDocument has to come before a
// change of document. Null is accepted and links nothing.
void MainComponent::setDocument (MixSessionDocument* newDocument)
{
    document = newDocument;
    linkDocument (true);
}

// Removes the links only; the document pointer keeps its value. It has to run while the document
// and the panes are alive, since disconnectListeners does not undo these links.
void MainComponent::clearDocument()
{
    linkDocument (false);
}

void MainComponent::linkDocument (bool on)
{
    using MainPanes::role;
    link (on, role<ListViewActionBroadcaster> (playlistView), static_cast<ListViewActionListener*> (document));
    if (controlPanelHolder != nullptr)
        link (on, controlPanelHolder->getTransitionEditorMessages(), static_cast<MixControlMessageListener*> (document));
    link (on, mixBoundingBox, static_cast<MixControlMessageListener*> (document));
    link (on, role<AutomationMessageBroadcaster> (arrangementView), static_cast<AutomationMessageListener*> (document));
    // This pair does not go through link, so it needs its own null checks.
    if (document != nullptr && arrangementView != nullptr)
    {
        if (on)
            arrangementView->addMixControlListener (document);
        else
            arrangementView->removeMixControlListener (document);
    }
}

//==============================================================================
void MainComponent::resetSession()
{
    // Playback ends first, so nothing is playing from the old session while the document starts a
    // new one.
    transport->stopPlayback (true);
    if (document != nullptr)
        document->newSession();
}

namespace
{
// Trimmed, then a leading and a trailing quote (double or single) removed, each on its own.
juce::String unquotedPath (juce::String text)
{
    // Because the two ends are handled separately, a path with only an opening quote is still
    // repaired. A lone quote character ends up empty, and openFiles skips it.
    text = text.trim();
    if (text.startsWithChar ('"') || text.startsWithChar ('\''))
        text = text.substring (1);
    if (text.endsWithChar ('"') || text.endsWithChar ('\''))
        text = text.dropLastCharacters (1);
    return text;
}
} // namespace

// Takes paths as they come from outside, quoted or relative. The first session file decides the
// call: audio files gathered before it are not imported, and the paths after it are not looked at.
// Without a session file the audio files are imported together and the first of them is selected
// and previewed.
void MainComponent::openFiles (const juce::StringArray& paths)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto sessionExtension = "." + MixSessionDocument::getSessionFileExtension();
    juce::Array<juce::File> audioFiles;
    for (const auto& text : paths)
    {
        const auto path = unquotedPath (text);
        if (path.isEmpty())
            continue;
        // A relative path is resolved against the working directory, while getChildFile takes an
        // absolute one as it stands.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (! file.existsAsFile())
            continue;
        // Letter case counts: a ".MSF" file is no session of ours.
        if (file.getFileExtension() == sessionExtension)
        {
            // If closeSession returns false the current session stays and the file is not opened.
            if (mainWindow != nullptr && mainWindow->closeSession())
                mainWindow->openSessionFile (file);
            return;
        }
        audioFiles.add (file);
    }
    if (audioFiles.isEmpty() || libraryView == nullptr)
        return;

    libraryView->importFiles (audioFiles);
    // Looked up after the import, when a new file can have an id. A result of -1 means the first
    // file is not in the library, and then nothing is selected or played.
    const int id = LibraryManager::getInstance()->findSongIdByFile (audioFiles.getFirst());
    if (id != -1)
    {
        // The table learns of new songs from the library's posted message (already
        // queued): the row is selected once that has been delivered.
        libraryView->selectSong (id);
        // The component may be gone by the time the message loop gets to this, so the lambda holds
        // a safe pointer and tests it.
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<MainComponent> (this), id] {
            if (self != nullptr && self->libraryView != nullptr)
                self->libraryView->selectSong (id);
        });
        // Unlike in wireListeners, the role is used without a null check: the transport pane has
        // to be a ListViewActionListener.
        MainPanes::role<ListViewActionListener> (transport.get())->previewSongRequested (libraryListType, id);
    }
}

int MainComponent::addSongs()
{
    return guardedOr (0, "MainComponent", __LINE__, [this] {
        auto* library = LibraryManager::getInstance();
        // The limit is checked before the chooser opens, so nobody picks files that could not be
        // added. Like a cancelled chooser, it yields 0.
        if (library->checkSongLimit (true))
            return 0;
        // Lives until the lambda returns, so it spans the import as well as the chooser.
        const MixSessionDocument::ScopedModalOperation modal;
        Dialogs::FileChooserRequest request;
        request.title = "Choose files to Import";
        request.initialLocation = lastMusicFolder();
        request.patterns = LibraryManager::getImportWildcard();
        request.allowMultiple = true;
        const auto files = Dialogs::chooseFiles (request);
        if (files.isEmpty())
            return 0;
        return importChosenFiles (files);
    });
}

int MainComponent::importChosenFiles (const juce::Array<juce::File>& files)
{
    return ImportProgressWindow::importFiles (files);
}

// Runs the whole recording: format, target file, export, then the library entry. Each dialog can
// end it early, and up to the export only playback and the remembered folder have changed. The
// call returns after the export has ended.
void MainComponent::recordMix()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Nothing to record: the command is off then, and so is the button.
    if (! hasPlaylistRows())
        return;
    transport->stopPlayback (true);
    const MixSessionDocument::ScopedModalOperation modal;

    // The inner block destroys the options window before the file chooser opens; only the
    // extension is kept.
    juce::String extension;
    {
        ExportOptionsWindow options;
        if (! options.showModal())
            return;
        extension = options.getFileExtension();
    }

    // With a document title the chooser proposes a name, such as the title "Friday" followed by
    // the extension; without one it is given just the folder.
    const auto folder = lastMusicFolder();
    const auto title = document != nullptr ? document->getDocumentTitle() : juce::String();
    const auto file = Dialogs::chooseFileToSave (
        recordChooserTitle, title.isNotEmpty() ? folder.getChildFile (title + extension) : folder, extension);
    if (file == juce::File())
        return;
    rememberMusicFolder (file);

    // Nothing is deleted before the recording: the writer replaces the file
    // only once the recording is complete, so a cancelled or failed one keeps it.
    if (isUnwritableRecordingTarget (file))
    {
        Dialogs::alert (Dialogs::Icon::warning, failedToWriteTitle,
                        "Failed to write to " + file.getFileName() + ". File may be in use or may not be write-accessible.",
                        "Cancel");
        return;
    }

    // The position is noted before the export and restored at the very end, whether or not a
    // recording came out of it. There may be no timebase, and then both steps are skipped.
    auto* playHead = Timebase::getInstance();
    const double resumeAt = playHead != nullptr ? playHead->getTime() : 0.0;
    ExportProgressWindow recording (file, Settings::getDjName());
    {
        // The block limits the export state to the run itself, so it is over before the library is
        // updated and the play head is put back.
        const ScopedMixExport exporting (MixRecorder::sampleRate, MixRecorder::getRecordBlockSize());
        recording.runThread (juce::Thread::Priority::normal);
    }

    auto* library = LibraryManager::getInstance();
    if (const auto* recorded = recording.getRecordedSong())
    {
        // Only a finished recording replaces the saved mix of that file.
        library->removeSavedMixByFile (file);
        // The old entry was removed first, so recording to the same file again leaves one saved
        // mix for it and not two. The recorded song belongs to the progress window, which lives to
        // the end of this method.
        library->addSavedMix (*recorded);
        if (mixVaultView != nullptr)
            mixVaultView->refreshFromLibrary();
    }
    if (playHead != nullptr)
        playHead->setPosition (resumeAt, false, true);
}

void MainComponent::browseForPlaylistSong (int playlistIndex)
{
    // The name serves only for the chooser's title; whether the clip exists is settled in
    // locatePlaylistSongFile.
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    locatePlaylistSongFile (playlistIndex, arrangement != nullptr ? arrangement->getSongFileName (playlistIndex) : juce::String());
}

void MainComponent::locatePlaylistSongFile (int playlistIndex, const juce::String& fileName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const MixSessionDocument::ScopedModalOperation modal;
    guarded (source, __LINE__, [&] {
        // No file is asked for a clip that is not there.
        auto* arrangement = ArrangementManager::getInstance();
        if (arrangement->copySongAt (playlistIndex) == nullptr)
            return;
        const auto chosen = chooseSongFile ("Locate song " + fileName, lastMusicFolder());
        if (chosen == juce::File())
            return;
        // The folder is remembered before the file is judged, so after a refusal the next attempt
        // opens in the same place.
        rememberMusicFolder (chosen);

        // Fetched again because the playlist may have changed while the chooser was open. The file
        // is compared with the song that holds the index now, and nothing happens if the index has
        // become empty.
        const auto song = arrangement->copySongAt (playlistIndex);
        if (song == nullptr)
            return;
        if (! SongLocate::audioMatches (chosen, *song))
        {
            refuseSongFile (SongLocate::audioMismatchMessage (chosen.getFileName(), song->getTrack()));
            return;
        }
        arrangement->relocateSongFile (playlistIndex, chosen.getFullPathName());
        if (arrangementView != nullptr)
            arrangementView->refreshClip (playlistIndex);
        // The clip's new path is part of the session, so the document counts as changed.
        if (document != nullptr)
            document->setChangedFlag (true);
    });
}

void MainComponent::browseForLibrarySong (int libraryId)
{
    JUCE_ASSERT_MESSAGE_THREAD
    guarded (source, __LINE__, [&] {
        auto* library = LibraryManager::getInstance();
        // The id is looked up among the songs first and then among the saved mixes. What comes
        // back is a copy, used for comparing only; the change itself goes through setSongFile
        // below.
        std::unique_ptr<SongItem> song = library->getSongCopy (libraryId);
        if (song == nullptr)
            song = library->getSavedMixCopy (libraryId);
        if (song == nullptr)
            return;

        // A missing song was probably moved within reach of its old folder, so the chooser opens
        // there if the folder still exists. A song without a file, or whose folder is gone too,
        // falls back to the last music folder.
        const auto oldFolder = song->getFile().getParentDirectory();
        const auto folder = song->getFile() != juce::File() && oldFolder.isDirectory() ? oldFolder : lastMusicFolder();
        const auto chosen = chooseSongFile ("Locate song " + song->getTrack(), folder);
        if (chosen == juce::File())
            return;
        rememberMusicFolder (chosen);

        if (song->isAnalysisComplete())
        {
            if (! SongLocate::audioMatches (chosen, *song))
            {
                refuseSongFile (SongLocate::audioMismatchMessage (chosen.getFileName(), song->getTrack()));
                return;
            }
        }
        // Not analysed yet: nothing but its name to go by, letter case included.
        else if (chosen.getFileName() != song->getFileName())
        {
            refuseSongFile (SongLocate::fileMismatchMessage (chosen.getFileName()));
            return;
        }
        library->setSongFile (libraryId, chosen);
    });
}

// What item means depends on the list type given by perform: 0 for the playlist, 1 for the library
// and 2 for the mix vault. Without a registered songInformation factory the request is dropped.
void MainComponent::showSongInformation (int item, int sourceListType)
{
    if (topContainer == nullptr || MainPanes::getFactories().songInformation == nullptr)
        return;
    MainPanes::getFactories().songInformation (*topContainer, *this, item, sourceListType, document);
}

void MainComponent::songAnalyzed (int, int songId)
{
    AnalysisResults::takeAnalyzedSong (songId);
}

void MainComponent::songAnalysisFailed (int)
{
    AnalysisResults::takeFailedSongs();
}

//==============================================================================
void MainComponent::toggleTooltips (bool store)
{
    // The window's existence is the on or off state, and areTooltipsOn and the stored setting
    // follow from it. The window has no parent component, so it serves the whole application.
    if (tooltipWindow != nullptr)
        tooltipWindow.reset();
    else
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, tooltipDelayMs);
    if (store)
        Settings::setTooltipsEnabled (tooltipWindow != nullptr);
}

void MainComponent::initTooltips()
{
    // Passes false because the setting has just been read and need not be written back. Since this
    // toggles, it may run only while there is no tooltip window; a second call would switch the
    // tooltips off.
    if (Settings::getTooltipsEnabled())
        toggleTooltips (false);
}

//==============================================================================
bool MainComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // The source is held weakly and may have been deleted during the drag. Only drags that began
    // inside this component are of interest.
    auto* source = details.sourceComponent.get();
    return source != nullptr && isParentOf (source);
}

// Hears its own clicks as well as those of the two labels, so anything but a label is ignored. The
// timeline, as the slider's listener, follows the change asynchronously.
void MainComponent::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent == &plusLabel)
        zoomSlider.setValue (zoomSlider.getMaximum(), juce::sendNotificationAsync);
    else if (event.eventComponent == &minusLabel)
        zoomSlider.setValue (zoomSlider.getMinimum(), juce::sendNotificationAsync);
}

// Acts on wheel movements that no child has used up. A disabled slider passes its wheel on to its
// parents, and the test of the original component keeps such a turn from zooming the timeline.
void MainComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // As the labels' mouse listener this hears their wheel too; it acts on the
    // copy the labels pass up to their parent, so a turn counts once.
    if (event.eventComponent != this || dynamic_cast<juce::Slider*> (event.originalComponent) != nullptr)
        return;
    applyWheelToSlider (zoomSlider, event, wheel.deltaX, wheel.deltaY);
}

void MainComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto pw = [w] (double f) { return juce::roundToInt (w * f); };
    const auto ph = [h] (double f) { return juce::roundToInt (h * f); };

    // JUCE draws images with the opacity of the current colour, so an opaque colour is set before
    // each one. The background overhangs the edges: at a width of 920 it starts at -9 and is 938
    // wide.
    g.setColour (juce::Colours::black);
    g.drawImage (background, { (float) pw (-0.01), (float) ph (-0.032), (float) pw (1.02), (float) ph (1.05) },
                 juce::RectanglePlacement::stretchToFit);
    g.setColour (juce::Colours::black);
    g.drawImage (brandLogo, { 10.0f, (float) (h - 36), 182.0f, 22.0f },
                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    g.setColour (juce::Colours::black);
    g.drawImage (partnerLogo, { (float) (w - 136), (float) (h - 38), 131.0f, 23.0f },
                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

void MainComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto pw = [w] (double f) { return juce::roundToInt (w * f); };

    // At a width of 920 this gives a left edge of 10, a viewport width of 898 and a slider width
    // of 190, so the slider runs from 20 to 210.
    const int left = pw (0.0109);
    const int viewportWidth = pw (0.9761);
    const int sliderWidth = juce::roundToInt (viewportWidth * 0.2116);

    transport->getComponent().setBounds (w / 2 - 210, h - 75, 421, 65);
    // The constructor's setSize comes before the split has its item layouts, so layOutComponents
    // moves nothing then and these bounds stand. At a height of 670 the viewport covers 408 to
    // 585, ending where the bottom strip begins.
    viewport.setBounds (left, h - 262, viewportWidth, 177);
    zoomSlider.setBounds (left + 10, h - 75, sliderWidth, 18);
    plusLabel.setBounds (left + sliderWidth + 6, h - 75, 20, 16);
    minusLabel.setBounds (left - 6, h - 75, 20, 16);
    resizerBar->setBounds (w / 2 - pw (0.95) / 2, h - 280, pw (0.95), resizerHeight);
    topContainer->getComponent().setBounds (0, 0, pw (1.0), h - 288);

    // The order must match splitItems. The final false leaves the horizontal positions and widths
    // alone, so those set above stay in force while the split decides the vertical ones.
    juce::Component* split[] = { &topContainer->getComponent(), resizerBar.get(), &viewport };
    layout.layOutComponents (split, 3, 0, 0, w, h - bottomStrip, true, false);

    if (arrangementView != nullptr)
    {
        // Read after the split has been laid out, since it depends on the viewport's final size. A
        // timeline with clips keeps its own width if that is larger, say 3000 in a viewport of
        // 898; an empty one just fills the viewport. The height leaves room for the scroll bar:
        // 177 - 16 = 161.
        int width = viewport.getWidth();
        auto& timeline = arrangementView->getComponent();
        if (arrangementView->getNumClips() > 0)
            width = juce::jmax (width, timeline.getWidth());
        timeline.setSize (width, viewport.getHeight() - viewport.getScrollBarThickness());
    }
}

//==============================================================================
bool MainComponent::hasPlaylistRows() const
{
    // The visible table has the say when there is one; the arrangement is asked only without it.
    // Both recordMix and the command's active state rely on this answer.
    if (playlistView != nullptr)
        return playlistView->hasRows();
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    return arrangement != nullptr && arrangement->getPlaylistLength() > 0;
}

void MainComponent::updateRecordButton()
{
    guarded (source, __LINE__, [this] {
        // With no arrangement the button keeps the state it has.
        auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
        if (recordPlaylistButton != nullptr && arrangement != nullptr)
            recordPlaylistButton->setEnabled (arrangement->getPlaylistLength() > 0);
    });
}

void MainComponent::deleteOfflineSongs()
{
    // The answer is the index of the pressed button, so only "Yes" goes on to the scan with
    // removal; refreshLibrary runs the same scan with false.
    if (Dialogs::question (Dialogs::Icon::info, deleteOfflineTitle, deleteOfflineQuestion, { "Yes", "No" }) == 0)
        LibraryManager::getInstance()->scanForMissingFiles (true);
}

void MainComponent::songsAdded (int, const juce::Array<int>&) { updateRecordButton(); }
void MainComponent::songsRemoved (const juce::Array<int>&) { updateRecordButton(); }
void MainComponent::arrangementReloaded() { updateRecordButton(); }

//==============================================================================
juce::ApplicationCommandTarget* MainComponent::getNextCommandTarget()
{
    // Commands this component does not take are offered to the next command target among its
    // parents.
    return findFirstTargetParentComponent();
}

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray (componentCommands, juce::numElementsInArray (componentCommands));
}

void MainComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // The fixed description comes first, and the states that depend on the moment are laid over
    // it. A command without a row in the table keeps the description as it is.
    AppCommands::describe (id, info);
    const auto* row = CommandTable::find (id);
    if (row == nullptr)
        return;
    if (row->state == CommandTable::State::needsPlaylistRows)
        info.setActive (hasPlaylistRows());
    else if (row->state == CommandTable::State::tooltipsOn)
        info.setTicked (areTooltipsOn());
}

bool MainComponent::perform (const InvocationInfo& info)
{
    // The sender passes the item in the key code of the invocation. Its meaning varies with the
    // command: a playlist index for browseForPlaylistSong, a library id for browseForLibrarySong.
    const int item = info.keyPress.getKeyCode();
    switch (info.commandID)
    {
        case AppCommands::addSongs:             addSongs(); return true;
        case AppCommands::recordMix:            recordMix(); return true;
        case AppCommands::customizeScratchFx:
            if (controlPanelHolder != nullptr)
                controlPanelHolder->showScratchFxOptions (item);
            return true;
        case AppCommands::stopAllPlayback:      transport->stopPlayback (true); return true;
        case AppCommands::startMixPlayback:     transport->startMixPlayback(); return true;
        case AppCommands::showLibrarySongInfo:  showSongInformation (item, 1); return true;
        case AppCommands::showMixVaultSongInfo: showSongInformation (item, 2); return true;
        case AppCommands::showPlaylistSongInfo: showSongInformation (item, 0); return true;
        case AppCommands::browseForPlaylistSong: browseForPlaylistSong (item); return true;
        case AppCommands::scrollToSong:         return true;
        case AppCommands::browseForLibrarySong: browseForLibrarySong (item); return true;
        case AppCommands::refreshLibrary:       LibraryManager::getInstance()->scanForMissingFiles (false); return true;
        case AppCommands::deleteOfflineSongs:   deleteOfflineSongs(); return true;
        case AppCommands::toggleTooltips:       toggleTooltips (true); return true;
        default:                                return false;
    }
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    // A button that the panes do not supply is stored as null, so the comparison alone would match
    // a null argument; hence the second test, here and below.
    if (button == recordPlaylistButton && button != nullptr)
    {
        // The button looks pressed for as long as recordMix runs, dialogs included. Its listeners
        // are not notified, so the change of state sets off nothing further.
        button->setToggleState (true, juce::dontSendNotification);
        recordMix();
        button->setToggleState (false, juce::dontSendNotification);
    }
    else if (button == previewButton && button != nullptr)
    {
        // One button both starts and stops the preview, and the timebase tells which is due.
        // Without a timebase it starts one.
        auto* timebase = Timebase::getInstance();
        if (timebase != nullptr && timebase->isPreviewing())
            transport->stopMixPreview();
        else
            transport->previewSelectedMix();
    }
    else if (button == addSongsButton && button != nullptr)
    {
        addSongs();
    }
}
