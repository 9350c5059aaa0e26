#pragma once

#include "library/audio/CompressedDecoder.h"

#include <memory>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;

// MP4/M4A audio (AAC and the other codecs the container carries) through
// FFmpeg's libavformat and libavcodec, read through the framework stream.
// Only the MP4/QuickTime demuxer is used, whatever the file says it is, and it
// follows no references to other files. The container's edit list decides
// where the music starts and ends, so encoder priming and padding are cut.
// Delivers the codec's own sample format at the file's own rate.
class FFmpegDecoder final : public CompressedDecoder
{
public:
    // None when the stream is no MP4 file with a decodable audio track. The
    // stream stays the caller's and must outlive the decoder.
    static std::unique_ptr<FFmpegDecoder> open (juce::InputStream& stream);
    ~FFmpegDecoder() override;

    int decodeNext (const uint8_t* const*& planes) override;
    bool seek (int64_t frame) override;

    // True when the first bytes look like an MP4/QuickTime file (its first box).
    static bool looksLikeMp4 (const void* header, size_t size);

private:
    explicit FFmpegDecoder (juce::InputStream&);
    bool openContainer();
    int64_t framePosition (const AVFrame&) const;
    bool sendNextPacket();

    juce::InputStream& input;
    AVIOContext* io = nullptr;
    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    int64_t nextFrame = 0;       // where the next delivered block must start
    bool inputDrained = false;   // the decoder has been told the packets ended
    bool ended = false;
    std::vector<const uint8_t*> planePointers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFmpegDecoder)
};
