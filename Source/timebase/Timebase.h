#pragma once

#include "common/PublishedCopy.h"
#include "timebase/TempoArithmetic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// The single play head of the mix: the transport position in seconds and beats,
// the current tempo, the transport flags, the tempo map and the held output
// peaks. It is the play head of every processor of the mix graph, and a change
// broadcaster that tells the transport views when a flag or (while stopped) the
// position changed.
//
// Threads: the audio (or recording) thread advances it, reads positions and
// converts beats and times without waiting on a lock; the message thread edits
// the tempo map, moves the position and changes flags under the Timebase lock.
class Timebase : public juce::AudioPlayHead, public juce::ChangeBroadcaster
{
public:
    // What the play head asks of the mix graph after a jump.
    class ClipSync
    {
    public:
        virtual ~ClipSync() = default;
        // Re-synchronises every clip from that clip index to the play head.
        virtual void updateClipsFrom (int clipIndex) = 0;
    };

    // The one instance, created on first use; null while it is being constructed.
    static Timebase* getInstance();
    // Start-up: creates the instance.
    static Timebase* create();
    // Shutdown: deletes the instance.
    static void deleteInstance();
    // The lock of the tempo map, the position writes and the instance.
    static juce::CriticalSection& getLock();

    ~Timebase() override;

    // Audio thread: the position at the end of the last advance.
    juce::Optional<PositionInfo> getPosition() const override;

    // Audio or recording thread, once per rendered block.
    void advance (int numSamples);

    double timeToBeat (double seconds) const;
    double beatToTime (double beat) const;
    double tempoAt (double beat) const;
    // A copy of the tempo points (beat, time, BPM).
    tempo::Points getTempoPoints() const;

    // Tempo map edits (message thread). A tempo that is not a positive number,
    // or a beat that is not finite, is ignored.
    void setTempoPoint (double beat, double bpm);
    void setTempoRamp (double beatA, double bpmA, double beatB, double bpmB);

    // Flag changes; each is ignored while exporting, except setExporting.
    void setPlaying (bool);
    void setPreviewing (bool);
    void setScrubbing (bool);
    void setExporting (bool);

    void setPosition (double seconds, bool notify, bool resync);
    void nudge (double deltaSeconds);
    void scrubTo (double seconds);
    // Moves to the time of a beat of the current map, keeping the beat after a
    // tempo map edit, and tells the arrangement that the tempo changed.
    void setBeatPosition (double beat);

    // Audio thread: keeps the largest absolute sample per channel.
    void holdPeaks (float left, float right);
    // The held peak since the last call; resets it to 0.
    float takeLeftPeak();
    float takeRightPeak();

    struct Position
    {
        double time = 0.0, beat = 0.0, bpm = tempo::defaultBpm;
    };
    // Time, beat and tempo as written together.
    Position getPlayPosition() const;
    double getTime() const { return getPlayPosition().time; }
    double getBeat() const { return getPlayPosition().beat; }
    double getBpm() const { return getPlayPosition().bpm; }

    bool isPlaying() const { return playing.load(); }
    bool isPreviewing() const { return previewing.load(); }
    bool isScrubbing() const { return scrubbing.load(); }
    bool isExporting() const { return exporting.load(); }

    double getSampleRate() const { return sampleRate.load(); }
    void setSampleRate (double);
    // Set once by the arrangement when it creates its graph.
    void setGraph (ClipSync*);
    // Called on the message thread by setBeatPosition, without the Timebase lock held
    // (the arrangement posts its tempo-changed notification from it).
    void setTempoChangedCallback (std::function<void()>);

    static constexpr int timeSignatureNumerator = 4;
    static constexpr int timeSignatureDenominator = 4;

private:
    Timebase();

    void publishTempoPoints();
    Position positionAtTime (double seconds) const;
    // Fills a newly claimed slot and returns its number, not yet the latest.
    juce::uint64 fillNewPositionSlot (const Position&);

    std::atomic<bool> playing { false }, previewing { false }, scrubbing { false }, exporting { false };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<float> leftPeak { 0.0f }, rightPeak { 0.0f };

    // The position as a small ring of slots: a writer fills a slot it claimed and
    // then makes it the latest; a reader retries only when writers lapped the ring
    // while it read, so it never waits for a writer that was interrupted.
    struct PositionSlot
    {
        std::atomic<double> time { 0.0 }, beat { 0.0 }, bpm { tempo::defaultBpm };
    };
    static constexpr juce::uint64 numPositionSlots = 8;
    PositionSlot positionSlots[numPositionSlots];
    std::atomic<juce::uint64> latestPosition { 0 }, lastClaimedPosition { 0 };

    // Written under the lock; readers see the published copy.
    tempo::Points points;
    PublishedCopy<tempo::Points> publishedPoints;

    ClipSync* graph = nullptr;
    std::function<void()> tempoChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Timebase)
};
