#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>

// Read-ahead of one clip's song file for the audio thread: one shared reader
// thread ("Clip Read-Ahead") decodes ahead of the play position into a
// single-producer, single-consumer ring per clip, so the audio thread copies
// frames without waiting or allocating. A read away from the buffered stretch
// asks the reader thread to start there and is silent until it has.
//
// In direct mode (recording to a file) every read decodes synchronously on the
// caller's thread instead.
//
// Threads: one consumer at a time (the audio thread, or a thread holding the
// owning clip player's lock while it calls seek, setCapacity or setDirect).
class ClipReadAhead
{
public:
    explicit ClipReadAhead (std::unique_ptr<juce::AudioFormatReader>);
    ~ClipReadAhead();

    int64_t getLengthInFrames() const { return length; }
    double getSampleRate() const { return readerRate; }

    // Sizes the ring for at least that many frames; keeps the buffered frames
    // only when the size stays. Not on the audio thread.
    void setCapacity (int frames);
    void setDirect (bool readDirectly);
    bool isDirect() const { return direct.load(); }

    // Starts buffering from a frame; with waitMs > 0 waits up to that long for
    // the first frames so that playing starts without a gap.
    void seek (int64_t frame, int waitMs);
    // Consumer: frames [frame, frame + n) into both channels of dest at offset.
    // Frames not buffered yet are silent (false); frames past the end are silent.
    bool read (int64_t frame, float* const* dest, int destOffset, int n);

    // Reader thread: decodes one chunk when the ring has room; true when it did.
    bool fillSome();

private:
    struct Segment;
    bool readDirect (int64_t frame, float* const* dest, int destOffset, int n);
    void requestFrom (int64_t frame);

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::CriticalSection readerLock; // decoding, and ring replacement
    int64_t length = 0;
    double readerRate = 44100.0;
    std::atomic<bool> direct { false };

    juce::AudioBuffer<float> ring;
    int capacity = 0;

    // Consumer side.
    std::atomic<uint32_t> requestId { 0 };
    std::atomic<int64_t> requestedFrame { 0 };
    std::atomic<int64_t> readCount { 0 };
    // Producer side: the segment that began at write count segmentBase with file
    // frame segmentFrame, serving the request servedId.
    std::atomic<uint32_t> servedId { 0 };
    std::atomic<int64_t> segmentBase { 0 }, segmentFrame { 0 }, writeCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipReadAhead)
};
