#pragma once

#include "engine/ClipReadAhead.h"
#include "engine/ThreeBandDjFilter.h"
#include "engine/TimeStretcher.h"
#include "mix/ClipPlayer.h"
#include "timebase/AutomationPath.h"
#include "timebase/Crossfader.h"

#include "engine/EngineProcessor.h"

#include <atomic>
#include <memory>
#include <vector>

class SongItem;

// Renders one song clip of the mix: each block it finds the part of the song
// file under that stretch of the timeline through the song's beat grid, reads
// it, stretches it onto the mix tempo, equalises it, applies the clip's volume,
// its volume automation and its normalising gain, and shapes it with the fade
// curves. The device rate is folded into the stretch (with the pitch kept), so
// the clip stays on the grid and in tune at any rate.
//
// Threads: processBlock runs on the audio or recording thread and only tries the
// processor lock (a busy lock gives a silent block). Every setter runs on the
// message thread or a preparing worker, builds what it replaces outside the lock
// and swaps it in under the lock, so the render sees the old or the new set and
// never releases a counted reference or frees memory itself.
class AudioFilePlaybackProcessor : public EngineProcessor, public ClipPlayer, public CrossfadeGainSource
{
public:
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr int defaultBlockSize = 2048;
    static constexpr float peakHeadroom = 0.7f; // times the song's normalising gain

    AudioFilePlaybackProcessor();
    ~AudioFilePlaybackProcessor() override;

    // Copies the clip's placement, gains, beat grid and automation paths; with
    // open set, opens its file and notes the result in the clip's loaded flag.
    void setSongItem (SongItem& clip, bool open) override;
    bool openFile (const juce::String& path);
    bool hasSource() const;

    void setStartBeat (double beat) override;
    double getStartBeat() const;
    void setBeatOffset (int beatOffset) override;
    void setVolume (float gain) override;
    void setPitch (float pitch);

    // The clip's fade windows in clip beats, with a curve code.
    void setFadeInCurve (double start, double end, int code) override;
    void setFadeOutCurve (double start, double end, int code) override;
    float crossfadeGainAt (double clipBeat) const override;
    bool isInFadeIn (double clipBeat) const override;
    bool isInFadeOut (double clipBeat) const override;

    // Re-synchronises the clip to the play head (after an edit or a jump).
    void syncToPlayHead() override;
    // Recording: reads the file directly instead of through the read-ahead.
    void setReadDirectly (bool);
    // Prepares again with the stored rate and block size.
    void reprepare() override;

    // The song's tempo at a song beat, and the grid's sample position of one.
    double tempoAtBeat (double songBeat) const;
    int beatToSample (double songBeat) const;

    //==============================================================================
    const juce::String getName() const override { return "AudioFilePlaybackProcessor"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    // The last sample played per channel, faded out over the start of a block
    // that would otherwise step away from it. Audio thread only.
    struct TailFade
    {
        static constexpr int length = 256;
        float last[2] {};
        void fadeInto (juce::AudioBuffer<float>&);
        void remember (const juce::AudioBuffer<float>&);
    };

    //==============================================================================
    // For tests and benchmarks.
    const TimeStretcher& getStretcher() const { return *stretcher; }
    float getStretchFactor() const { return stretchFactor; }
    bool isReady() const { return ready; }
    bool isRunning() const { return running; }
    int getReadPosition() const { return (int) readPosition; }
    int getSyncPosition() const { return (int) syncPosition; }
    double getLastPosition() const { return lastPosition; }

private:
    // Audio thread helpers; the caller holds the processor lock.
    // Renders a block; false when it is silent.
    bool render (juce::AudioBuffer<float>&);
    void renderScrub (const juce::AudioBuffer<float>& input, int inputFrames, juce::AudioBuffer<float>& output);
    void applyGains (juce::AudioBuffer<float>&, double relPrev, double endRel, double bpm, double songBeat);
    void silence (juce::AudioBuffer<float>&, double playHeadBeat);
    // Input frames the largest block can ask for.
    int maxInputFramesFor (int blockSize) const;

    juce::CriticalSection processorLock;

    TailFade tail;
    bool resynchronised = false;

    AutomationPath::Ptr volumePath, lowPath, midPath, highPath;
    std::atomic<float> volume { 0.0f }, pitch { 1.0f };
    std::atomic<float> lowValue { 1.0f }, midValue { 1.0f }, highValue { 1.0f };
    float previousGain = 0.0f;
    float peakFactor = peakHeadroom;
    float volumeValue = 1.0f;
    float stretchFactor = 1.0f;

    bool ready = false, running = false, readDirectly = false;
    int64_t readPosition = 0, syncPosition = 0;
    double lastPosition = 0.0, beatAccumulator = 0.0;
    double clipStart = 0.0, lastBeat = 0.0;
    int64_t length = 0;
    int beatOffset = 0;
    double sampleRate = defaultSampleRate;
    int blockSize = defaultBlockSize;
    juce::File songFile;

    ThreeBandDjFilter equaliser;
    std::vector<int32_t> beatPositions;
    std::vector<float> beatTempos;
    ClipFades fades;
    std::unique_ptr<ClipReadAhead> source;
    std::unique_ptr<TimeStretcher> stretcher;
    juce::AudioBuffer<float> inputBuffer, offsetBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlaybackProcessor)
};
