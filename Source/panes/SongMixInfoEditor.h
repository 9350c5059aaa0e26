#pragma once

#include "library/ReferenceCountedSongItem.h"
#include "library/analysis/BpmDetector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MiniTransport;
class SongInfoArrangementView;
class SongInfoThumbClip;
class SongItem;
class TimeMarker;

// The "Mix Settings" tab of the song information window: corrects what the
// analysis found for one song (tempo typed, halved, doubled, rounded or
// tapped; key; groove; or all of it again by "Restore"). Tempo and groove
// edits go through one commit on a copy: the tempo is folded into 60-180 BPM,
// the bars are re-analysed, and fewer than 8 bars are refused. Nothing reaches
// the library or the playlist until the window applies.
class SongMixInfoEditor : public juce::Component,
                          public juce::TextEditor::Listener,
                          public juce::Slider::Listener,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
{
public:
    static constexpr int minimumBars = 8;

    // What the tempo buttons allow for a song.
    struct Enabling
    {
        bool controls = false;  // BPM, key, groove, TAP, Restore, show bars
        bool showBeats = false;
        bool halve = false;
        bool doubled = false;
        bool round = false;
        bool beatsWideEnough = false;
    };
    static Enabling enablingFor (bool analysed, double beatTime, double secondsPerPixel);
    static double secondsPerPixelFor (double zoom) { return 0.5 - 0.5 * zoom; }
    // A typed tempo as a beat time: 0 for 0 BPM and for a quotient outside the
    // 32-bit range (the commit makes either 60 BPM), else truncated.
    static double beatTimeForBpm (double bpm);
    // The commit's fold into 60-180 BPM (1,000,000 for a beat time not above 0).
    static double foldBeatTime (double beatTime);
    // The key box's id for a key index: nothing selected (0) for an unknown key.
    static int keyBoxIdFor (int keyIndex);
    static int keyIndexForBoxId (int id);
    static const juce::StringArray& keyNames();
    // The BPM text shown for a beat time: two decimals, halves up.
    static juce::String bpmText (double bpm);

    explicit SongMixInfoEditor (MiniTransport* miniTransport);
    ~SongMixInfoEditor() override;

    void setSong (bool fromLibrary, ReferenceCountedSongItem::Ptr song);
    // Copies the edits into `target`; true when anything changed.
    bool applyToSong (SongItem& target);
    // Folds, re-analyses and accepts (or refuses) an edited copy; true when accepted.
    bool commitSongEdit (SongItem edited);
    void refreshFromSong();
    void setBeatTime (int microsPerBeat);
    void setBpm (double bpm);

    // The first bar on the waveform: the marker's drag or a control-click
    // moves it, the release commits it (the tempo stays).
    void placeFirstBarMarker (bool limit);
    void applyFirstBarMarker();
    void scrollToFirstBar (bool forced);
    // The rightmost first bar: the bar line that still leaves 8 bars after it.
    int getLastFirstBarX() const;
    // The left edge that keeps a marker at `markerX` in a visible span of
    // `visibleWidth` from `visibleX`, clamped to the content; `visibleX` when
    // it is in sight already.
    static int scrolledLeftEdge (int visibleX, int visibleWidth, int markerX, int contentWidth, bool forced);

    ReferenceCountedSongItem::Ptr getSong() const { return song; }
    BpmDetector::Ptr getBeatDetector() const { return beatDetector; }

    juce::TextEditor& getBpmField() noexcept { return *bpmField; }
    juce::ComboBox& getKeyBox() noexcept { return *keyBox; }
    juce::ComboBox& getGrooveBox() noexcept { return *grooveBox; }
    juce::TextButton& getRestoreButton() noexcept { return *restoreButton; }
    juce::TextButton& getTapButton() noexcept { return *tapButton; }
    juce::TextButton& getHalveButton() noexcept { return *halveButton; }
    juce::TextButton& getDoubleButton() noexcept { return *doubleButton; }
    juce::TextButton& getRoundButton() noexcept { return *roundButton; }
    juce::ToggleButton& getShowBarsToggle() noexcept { return *showBarsToggle; }
    juce::ToggleButton& getShowBeatsToggle() noexcept { return *showBeatsToggle; }
    juce::Slider& getZoomSlider() noexcept { return *zoomSlider; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    juce::Label& getPlusLabel() noexcept { return *plusLabel; }
    juce::Label& getMinusLabel() noexcept { return *minusLabel; }
    SongInfoArrangementView* getView() const noexcept { return view; }
    SongInfoThumbClip* getClip() const noexcept { return clip; }
    TimeMarker* getFirstBarMarker() const noexcept { return firstBarMarker; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    void updateEnabling();
    void updateBeatsSpacing();
    void makeBeatDetector();
    bool reanalyseBars (SongItem& edited);
    void restore();
    void tap();
    void typedBpm (juce::TextEditor&);
    double secondsPerPixel() const;

    bool fromLibrary = true;
    ReferenceCountedSongItem::Ptr song;
    juce::String savedBpmText;
    SongInfoThumbClip* clip = nullptr;
    MiniTransport* const miniTransport;
    TimeMarker* firstBarMarker = nullptr;
    juce::ComponentDragger markerDragger;
    juce::ComponentBoundsConstrainer markerConstrainer;
    SongInfoArrangementView* view = nullptr; // owned by the viewport
    BpmDetector::Ptr beatDetector;
    bool beatsWideEnough = false;

    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::Slider> zoomSlider;
    std::unique_ptr<juce::Label> bpmLabel;
    std::unique_ptr<juce::TextButton> restoreButton;
    std::unique_ptr<juce::ToggleButton> showBarsToggle;
    std::unique_ptr<juce::Label> keyLabel;
    std::unique_ptr<juce::TextEditor> bpmField;
    std::unique_ptr<juce::ComboBox> keyBox;
    std::unique_ptr<juce::TextButton> tapButton;
    std::unique_ptr<juce::Label> plusLabel;
    std::unique_ptr<juce::Label> minusLabel;
    std::unique_ptr<juce::TextButton> halveButton;
    std::unique_ptr<juce::TextButton> doubleButton;
    std::unique_ptr<juce::Label> grooveLabel;
    std::unique_ptr<juce::ComboBox> grooveBox;
    std::unique_ptr<juce::ToggleButton> showBeatsToggle;
    std::unique_ptr<juce::TextButton> roundButton;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongMixInfoEditor)
};
