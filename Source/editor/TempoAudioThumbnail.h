#pragma once

#include "editor/ClipSegments.h"

#include <juce_audio_utils/juce_audio_utils.h>

class ArrangementView;
class SongItem;

// The waveform of an arrangement clip drawn on the timeline's axis: every song
// plays stretched to the mix's tempo map, so a lane is drawn in chunks, each
// chunk's timeline seconds taken to mix beats (play head's tempo map), to the
// song's beats and through its beat grid to seconds of the file. The colour
// says whether the clip plays alone there or overlaps a neighbour.
class TempoAudioThumbnail : public juce::AudioThumbnail
{
public:
    TempoAudioThumbnail (int samplesPerThumbnailSample, juce::AudioFormatManager&, juce::AudioThumbnailCache&,
                         ArrangementView* view);
    ~TempoAudioThumbnail() override;

    void setClipIndex (int index) noexcept { clipIndex = index; }
    int getClipIndex() const noexcept { return clipIndex; }
    void setClipId (int id) noexcept { clipId = id; }
    int getClipId() const noexcept { return clipId; }

    // One lane in the clip's coordinates; `origin` is the x of the view's
    // origin there (minus the clip's x in the view).
    void drawTempoMapped (juce::Graphics&, const SongItem& song, int x, int y, int width, int height, int channel,
                          float zoom, int origin);

    // The widest chunk drawn with one linear file mapping.
    static constexpr int maxChunkWidth = 99;

    // The song's timeline beat at its own beat 0: its start, less its first-bar
    // index for any song but the first.
    static double getBeatOrigin (const SongItem& song);

    // What selectFill chooses for a segment's clip ids.
    enum class Fill { other, solo, overlap };
    static Fill chooseFill (int clipId, const juce::Array<int>& segmentIds);

private:
    void updateFills (bool dim, int top, int height, bool focusMode);
    // Sets the segment's fill on g; true for an overlap.
    bool selectFill (juce::Graphics&, const juce::Array<int>& ids) const;

    ArrangementView* const view;
    int clipIndex = 0;
    int clipId = 0;
    juce::ColourGradient soloFill, overlapFill, otherFill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoAudioThumbnail)
};
