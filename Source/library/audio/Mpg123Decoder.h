#pragma once

#include "library/audio/CompressedDecoder.h"

#include <memory>

struct mpg123_handle_struct;

// MPEG audio (MP3) through libmpg123, read through the framework stream with
// mpg123's handle-based reader. The length comes from a scan of every frame
// header, so it is exact also for VBR files without a Xing header, and the
// encoder's delay and padding are cut where the file's LAME tag gives them.
// Delivers interleaved signed 32-bit samples at the file's own rate.
class Mpg123Decoder final : public CompressedDecoder
{
public:
    // None when the stream holds no MPEG audio mpg123 can decode. The stream
    // stays the caller's and must outlive the decoder.
    static std::unique_ptr<Mpg123Decoder> open (juce::InputStream& stream);
    ~Mpg123Decoder() override;

    // True when the stream, after any ID3v2 tag, holds a run of consistent
    // MPEG audio frame headers (each where the one before ends) within its
    // first 64 KiB. mpg123 alone syncs on random bytes, so PCM or other data
    // named ".mp3" would open as noise. The stream is left at its start.
    static bool hasFrameRun (juce::InputStream& stream);

    int decodeNext (const uint8_t* const*& planes) override;
    bool seek (int64_t frame) override;

private:
    explicit Mpg123Decoder (juce::InputStream&);
    bool openHandle();

    // mpg123 reads frame by frame: a buffer turns that into a few large reads.
    juce::BufferedInputStream input;
    mpg123_handle_struct* handle = nullptr;
    const uint8_t* block = nullptr;
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mpg123Decoder)
};

// libmpg123's one-time set-up: initialised once for the process, whichever
// thread opens the first MP3, and shut down at process exit.
class MP3Decoder
{
public:
    static void ensureInitialised();
    ~MP3Decoder();

private:
    MP3Decoder();
};
