/*
 * Keeps the play head of the mix, shared between the audio thread and the message thread.
 * Positions live in a ring of atomic slots: a writer claims a number, fills that slot and then
 * makes it the latest, and readers copy the latest slot without a lock. Tempo edits change a
 * private map under the lock and publish a copy, from which beats and tempo are worked out. Time
 * is the stored truth: advance adds to it, and each new position derives its beat and tempo from
 * it.
 */
#include "timebase/Timebase.h"

#include "common/LazySingleton.h"

#include <algorithm>
#include <cmath>

namespace
{
LazySingleton<Timebase> instance;

const tempo::Points startingPoints { tempo::Point { 0.0, 0.0, tempo::defaultBpm } };

// Audio thread: a lock-free maximum.
void holdMaximum (std::atomic<float>& held, float value)
{
    // A failed exchange reloads current, so the loop ends once the held value is as large. NaN
    // fails the comparison and changes nothing.
    float current = held.load();
    while (value > current && ! held.compare_exchange_weak (current, value))
    {
    }
}
} // namespace

juce::CriticalSection& Timebase::getLock()
{
    // Built on the first call, so it is ready for whoever asks first, before any instance exists.
    static juce::CriticalSection lock;
    return lock;
}

Timebase* Timebase::getInstance()
{
    return instance.getOrCreate (getLock(), [] { return new Timebase(); });
}

Timebase* Timebase::create() { return getInstance(); }

void Timebase::deleteInstance()
{
    instance.destroy (getLock());
}

// Both copies start from the same single point, so readers have a map before the first edit.
Timebase::Timebase() : points (startingPoints), publishedPoints (startingPoints) {}

Timebase::~Timebase() { removeAllChangeListeners(); }

//==============================================================================
Timebase::Position Timebase::getPlayPosition() const
{
    // Audio thread too: no lock, no wait.
    for (;;)
    {
        // The number is checked again after the reads. With latest at 5, slot 5 is reused by claim
        // 13; once 13 is claimed, 13 < 5 + 8 fails and the copy, perhaps half overwritten, is read
        // again.
        const auto latest = latestPosition.load (std::memory_order_acquire);
        const auto& slot = positionSlots[latest % numPositionSlots];
        Position p { slot.time.load (std::memory_order_relaxed), slot.beat.load (std::memory_order_relaxed),
                     slot.bpm.load (std::memory_order_relaxed) };
        std::atomic_thread_fence (std::memory_order_acquire);
        if (lastClaimedPosition.load (std::memory_order_relaxed) < latest + numPositionSlots)
            return p;
    }
}

// Readers don't see the new position until the caller stores the returned number in
// latestPosition.
juce::uint64 Timebase::fillNewPositionSlot (const Position& p)
{
    const auto claimed = lastClaimedPosition.fetch_add (1, std::memory_order_relaxed) + 1;
    // The claim must become visible before the new values. Paired with the reader's acquire fence,
    // it ensures that a reader who caught one of them also sees the claim and retries.
    std::atomic_thread_fence (std::memory_order_release);
    auto& slot = positionSlots[claimed % numPositionSlots];
    slot.time.store (p.time, std::memory_order_relaxed);
    slot.beat.store (p.beat, std::memory_order_relaxed);
    slot.bpm.store (p.bpm, std::memory_order_relaxed);
    return claimed;
}

Timebase::Position Timebase::positionAtTime (double seconds) const
{
    // Beat and tempo come from one read of the map, so an edit in between can't mix two maps.
    return publishedPoints.read ([seconds] (const tempo::Points& pts) {
        const double beat = tempo::timeToBeat (pts, seconds);
        return Position { seconds, beat, tempo::tempoAt (pts, beat) };
    });
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Timebase::getPosition() const
{
    // Audio thread.
    const auto p = getPlayPosition();
    PositionInfo info;
    info.setBpm (p.bpm);
    info.setTimeSignature (TimeSignature { timeSignatureNumerator, timeSignatureDenominator });
    info.setTimeInSeconds (p.time);
    info.setEditOriginTime (0.0);
    info.setPpqPosition (p.beat);
    info.setPpqPositionOfLastBarStart (0.0);
    info.setIsPlaying (playing.load());
    info.setIsRecording (exporting.load());
    return info;
}

void Timebase::advance (int numSamples)
{
    // Audio or recording thread: no lock, no allocation.
    if (! (playing.load() || exporting.load()) || scrubbing.load())
        return;

    // Read before the position is: a jump after this load changes latestPosition, and the exchange
    // below then fails.
    const auto before = latestPosition.load (std::memory_order_acquire);
    const double rate = sampleRate.load();
    // At 44100 Hz a block of 512 samples adds about 0.0116 s.
    const auto claimed = fillNewPositionSlot (positionAtTime (getPlayPosition().time + numSamples / rate));
    // A jump made meanwhile on the message thread wins over this block's step.
    auto expected = before;
    // If before was 5 and this block claimed 6, a jump that published 7 makes the exchange fail.
    // Slot 6 is then simply never the latest.
    latestPosition.compare_exchange_strong (expected, claimed, std::memory_order_release, std::memory_order_relaxed);
}

//==============================================================================
double Timebase::timeToBeat (double seconds) const
{
    return publishedPoints.read ([seconds] (const tempo::Points& pts) { return tempo::timeToBeat (pts, seconds); });
}

double Timebase::beatToTime (double beat) const
{
    return publishedPoints.read ([beat] (const tempo::Points& pts) { return tempo::beatToTime (pts, beat); });
}

double Timebase::tempoAt (double beat) const
{
    return publishedPoints.read ([beat] (const tempo::Points& pts) { return tempo::tempoAt (pts, beat); });
}

tempo::Points Timebase::getTempoPoints() const
{
    const juce::ScopedLock sl (getLock());
    return points;
}

// Call with the lock held, as it reads points.
void Timebase::publishTempoPoints() { publishedPoints.publish (points); }

// The stored position keeps its old beat and tempo until the next advance or setPosition;
// setBeatPosition is the way to hold the beat instead.
void Timebase::setTempoPoint (double beat, double bpm)
{
    const juce::ScopedLock sl (getLock());
    if (tempo::setPoint (points, beat, bpm))
        publishTempoPoints();
}

void Timebase::setTempoRamp (double beatA, double bpmA, double beatB, double bpmB)
{
    const juce::ScopedLock sl (getLock());
    if (tempo::setRamp (points, beatA, bpmA, beatB, bpmB))
        publishTempoPoints();
}

//==============================================================================
void Timebase::setPlaying (bool p)
{
    if (exporting.load())
        return;
    previewing = false;
    playing = p;
    sendChangeMessage();
}

// A preview also sets playing, so advance moves the position; setPlaying and setScrubbing end the
// preview mark.
void Timebase::setPreviewing (bool p)
{
    if (exporting.load())
        return;
    previewing = p;
    playing = p;
    sendChangeMessage();
}

void Timebase::setScrubbing (bool s)
{
    if (exporting.load())
        return;
    previewing = false;
    scrubbing = s;
    sendChangeMessage();
}

// Clears the other flags on entry and on exit, so the transport is stopped after an export. No
// change message is sent from here.
void Timebase::setExporting (bool e)
{
    playing = false;
    previewing = false;
    scrubbing = false;
    exporting = e;
}

void Timebase::setPosition (double seconds, bool notify, bool resync)
{
    // The graph pointer is copied under the lock but called after this scope releases it, and
    // after the new position is published, so the clips sync to the new place.
    ClipSync* toResync = nullptr;
    {
        const juce::ScopedLock sl (getLock());
        latestPosition.store (fillNewPositionSlot (positionAtTime (std::max (seconds, 0.0))), std::memory_order_release);
        toResync = resync ? graph : nullptr;
    }
    if (toResync != nullptr)
        toResync->updateClipsFrom (0);
    if (notify && ! playing.load())
        sendChangeMessage();
}

// Stops at the start: from 0.3 s, a nudge of -0.5 s lands on 0.
void Timebase::nudge (double deltaSeconds) { setPosition (getTime() + deltaSeconds, true, true); }

void Timebase::scrubTo (double seconds)
{
    // Notify is off because the message below already covers the move.
    setPosition (seconds, false, true);
    if (exporting.load())
        return;
    previewing = false;
    scrubbing = true;
    sendChangeMessage();
}

void Timebase::setBeatPosition (double beat)
{
    // At a constant 120 BPM beat 8 lies at 4 s; after an edit to 60 BPM it lies at 8 s, and the
    // play head moves there.
    setPosition (beatToTime (beat), true, false);
    // Called from a copy outside the lock, so the callback may be replaced meanwhile.
    std::function<void()> callback;
    {
        const juce::ScopedLock sl (getLock());
        callback = tempoChanged;
    }
    if (callback)
        callback();
}

//==============================================================================
void Timebase::holdPeaks (float left, float right)
{
    holdMaximum (leftPeak, left);
    holdMaximum (rightPeak, right);
}

// Reading and clearing are one atomic step, so a peak raised in between isn't lost.
float Timebase::takeLeftPeak() { return leftPeak.exchange (0.0f); }
float Timebase::takeRightPeak() { return rightPeak.exchange (0.0f); }

void Timebase::setSampleRate (double rate)
{
    // advance divides by the rate, so zero, negative, infinite and NaN rates leave the old one in
    // place.
    if (rate > 0.0 && std::isfinite (rate))
        sampleRate = rate;
}

void Timebase::setGraph (ClipSync* g)
{
    const juce::ScopedLock sl (getLock());
    graph = g;
}

void Timebase::setTempoChangedCallback (std::function<void()> callback)
{
    const juce::ScopedLock sl (getLock());
    tempoChanged = std::move (callback);
}
