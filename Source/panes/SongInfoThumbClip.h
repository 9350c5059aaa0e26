#pragma once

#include "editor/AudioThumbnailClip.h"
#include "quicktypes.h"

#include <memory>
#include <vector>

class SongInfoArrangementView;
class SongItem;
class TimeMarker;

// The one clip of the song waveform view: every channel on a plain time axis,
// grey before the first bar, the song's bar and beat lines in red, and the
// first-bar marker with its label. The tempo editor handles the marker's drag.
class SongInfoThumbClip : public AudioThumbnailClip,
                          public juce::ComponentListener,
                          public juce::ChangeBroadcaster
{
public:
    explicit SongInfoThumbClip (SongInfoArrangementView* owner);
    ~SongInfoThumbClip() override;

    TimeMarker* getFirstBarMarker() const noexcept { return firstBarMarker.get(); }
    juce::Label* getFirstBarLabel() const noexcept { return firstBarLabel.get(); }
    void setFirstBarTime (double seconds);
    void setShowBars (bool show);
    void setShowBeats (bool show);
    bool isShowingBars() const noexcept { return showBars; }
    bool isShowingBeats() const noexcept { return showBeats; }
    void setSongData (const SongItem& song);
    void setZoom (double sliderValue);
    bool isThumbnailLoaded() const { return isThumbnailReady(); }
    void setFromLibrary (bool library) { fromLibrary = library; }
    bool isAnalysed() const noexcept { return record.inProgress == 0; }
    SongInfoArrangementView* getOwner() const noexcept { return owner; }

    // Where the lines go, in clip pixels: bar lines from microseconds, beats
    // from grid sample positions (the mix's grid rate, whatever the file's).
    static std::vector<int> barLineXs (const std::vector<int32_t>& barMicros, double secondsPerPixel);
    static std::vector<int> beatLineXs (const std::vector<int32_t>& beatSamples, double secondsPerPixel);

    // AudioThumbnailClip
    void thumbnailLoaded() override;
    std::unique_ptr<SongItem> getSong() const override;
    void setSongId (int id) override;
    double getSecondsPerPixel() const override;
    void drawWaveform (juce::Graphics&, const SongItem& song, int x, int y, int width, int height, double startTime,
                       double endTime, int channel, float zoom) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    static constexpr int labelWidth = 300, labelHeight = 25;

private:
    void placeLabel();
    void showFirstBarMarker();

    SongInfoArrangementView* const owner;
    bool savedShowBars = false, savedShowBeats = false;
    songinfo_t record;
    std::vector<int32_t> beatPositions;
    bool fromLibrary = false;
    bool showBars = false, showBeats = false;
    std::unique_ptr<TimeMarker> firstBarMarker;
    std::unique_ptr<juce::Label> firstBarLabel;
    double zoom = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongInfoThumbClip)
};
