#include "library/audio/FFmpegDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <mutex>

namespace
{
constexpr int ioBufferBytes = 65536;

// Transform codecs such as AAC rebuild a frame from its predecessor, so a seek
// starts this many frames early and decodes its way in.
constexpr int64_t seekPreRollFrames = 4096;

// A few corrupt packets are stepped over; a file of nothing else is ended.
constexpr int maxBadPacketsInRow = 64;

int readFromStream (void* opaque, uint8_t* buffer, int size)
{
    auto* stream = static_cast<juce::InputStream*> (opaque);
    const auto n = stream->read (buffer, size);
    return n > 0 ? n : AVERROR_EOF;
}

int64_t seekInStream (void* opaque, int64_t offset, int whence)
{
    auto* stream = static_cast<juce::InputStream*> (opaque);
    if ((whence & AVSEEK_SIZE) != 0)
    {
        const auto total = stream->getTotalLength();
        return total >= 0 ? total : -1;
    }
    return seekInputStream (*stream, offset, whence & ~AVSEEK_FORCE);
}

void quietenFFmpegOnce()
{
    // Broken files are answered with a refused reader; FFmpeg's own complaints
    // about them would only fill the terminal.
    static std::once_flag once;
    std::call_once (once, [] { av_log_set_level (AV_LOG_FATAL); });
}
} // namespace

bool FFmpegDecoder::looksLikeMp4 (const void* header, size_t size)
{
    if (size < 8)
        return false;
    static constexpr const char* firstBoxes[] = { "ftyp", "moov", "mdat", "free", "skip", "wide", "pnot" };
    const auto* type = static_cast<const char*> (header) + 4;
    for (auto* box : firstBoxes)
        if (std::memcmp (type, box, 4) == 0)
            return true;
    return false;
}

FFmpegDecoder::FFmpegDecoder (juce::InputStream& in) : input (in) {}

FFmpegDecoder::~FFmpegDecoder()
{
    av_frame_free (&frame);
    av_packet_free (&packet);
    avcodec_free_context (&codec);
    avformat_close_input (&container);
    if (io != nullptr)
        av_freep (&io->buffer);
    avio_context_free (&io);
}

std::unique_ptr<FFmpegDecoder> FFmpegDecoder::open (juce::InputStream& stream)
{
    std::unique_ptr<FFmpegDecoder> decoder (new FFmpegDecoder (stream));
    if (! decoder->openContainer())
        return {};
    return decoder;
}

bool FFmpegDecoder::openContainer()
{
    quietenFFmpegOnce();

    const AVInputFormat* mp4 = av_find_input_format ("mov");
    if (mp4 == nullptr)
        return false;

    auto* ioBuffer = static_cast<uint8_t*> (av_malloc (ioBufferBytes));
    if (ioBuffer == nullptr)
        return false;
    io = avio_alloc_context (ioBuffer, ioBufferBytes, 0, &input, readFromStream, nullptr, seekInStream);
    if (io == nullptr)
    {
        av_free (ioBuffer);
        return false;
    }

    container = avformat_alloc_context();
    if (container == nullptr)
        return false;
    container->pb = io;
    container->flags |= AVFMT_FLAG_CUSTOM_IO;

    // A song file must never make the demuxer open other files it names.
    AVDictionary* options = nullptr;
    av_dict_set (&options, "enable_drefs", "0", 0);
    const int opened = avformat_open_input (&container, nullptr, mp4, &options);
    av_dict_free (&options);
    if (opened < 0)
        return false; // the context was freed by the failed open

    const AVCodec* decoderType = nullptr;
    streamIndex = av_find_best_stream (container, AVMEDIA_TYPE_AUDIO, -1, -1, &decoderType, 0);
    if (streamIndex < 0 || decoderType == nullptr)
        return false;
    for (unsigned i = 0; i < container->nb_streams; ++i)
        if ((int) i != streamIndex)
            container->streams[i]->discard = AVDISCARD_ALL;

    const auto* stream = container->streams[streamIndex];
    codec = avcodec_alloc_context3 (decoderType);
    if (codec == nullptr || avcodec_parameters_to_context (codec, stream->codecpar) < 0)
        return false;
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = 1;
    if (avcodec_open2 (codec, decoderType, nullptr) < 0)
        return false;

    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (packet == nullptr || frame == nullptr)
        return false;

    // The first frame tells the real output format: an HE-AAC file may state
    // half its rate in the header, and some codecs only know their format then.
    sampleRate = codec->sample_rate;
    numChannels = codec->ch_layout.nb_channels;
    sampleFormat = codec->sample_fmt;
    if (sampleRate <= 0 || numChannels <= 0)
        return false;
    planePointers.resize ((size_t) numChannels);
    {
        const uint8_t* const* planes = nullptr;
        sampleFormat = AV_SAMPLE_FMT_NONE; // accept whatever the first frame has
        if (decodeNext (planes) <= 0)
            return false;
    }

    if (sampleRate <= 0 || numChannels <= 0 || sampleFormat == AV_SAMPLE_FMT_NONE)
        return false;

    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        lengthInFrames = av_rescale_q (stream->duration, stream->time_base, AVRational { 1, sampleRate });
    else if (container->duration != AV_NOPTS_VALUE && container->duration > 0)
        lengthInFrames = av_rescale (container->duration, sampleRate, AV_TIME_BASE);
    if (lengthInFrames <= 0)
        return false;

    return seek (0);
}

int64_t FFmpegDecoder::framePosition (const AVFrame& f) const
{
    const auto pts = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
    if (pts == AV_NOPTS_VALUE)
        return nextFrame;
    return av_rescale_q (pts, container->streams[streamIndex]->time_base, AVRational { 1, sampleRate });
}

bool FFmpegDecoder::sendNextPacket()
{
    if (inputDrained)
        return false;

    for (int bad = 0; bad < maxBadPacketsInRow;)
    {
        if (av_read_frame (container, packet) < 0)
        {
            avcodec_send_packet (codec, nullptr); // let the decoder give what it holds
            inputDrained = true;
            return true;
        }

        if (packet->stream_index != streamIndex)
        {
            av_packet_unref (packet);
            continue;
        }

        const int sent = avcodec_send_packet (codec, packet);
        av_packet_unref (packet);
        if (sent >= 0)
            return true;
        if (sent == AVERROR_EOF)
            return false;
        ++bad;
    }
    return false;
}

int FFmpegDecoder::decodeNext (const uint8_t* const*& planes)
{
    planes = planePointers.data();

    for (int bad = 0; ! ended && bad < maxBadPacketsInRow;)
    {
        const int received = avcodec_receive_frame (codec, frame);
        if (received == AVERROR (EAGAIN))
        {
            if (! sendNextPacket())
                ended = true;
            continue;
        }
        if (received < 0)
        {
            ended = true;
            break;
        }

        const int frames = frame->nb_samples;
        if (sampleFormat == AV_SAMPLE_FMT_NONE)
        {
            // The opening frame: take its format as the file's.
            sampleFormat = (AVSampleFormat) frame->format;
            sampleRate = frame->sample_rate > 0 ? frame->sample_rate : sampleRate;
            numChannels = frame->ch_layout.nb_channels;
            planePointers.resize ((size_t) juce::jmax (1, numChannels));
            planes = planePointers.data();
        }

        // Blocks that do not fit the file's format cannot be delivered as it.
        if (frames <= 0 || frame->format != sampleFormat || frame->ch_layout.nb_channels != numChannels
            || frame->sample_rate != sampleRate)
        {
            ++bad;
            continue;
        }

        const auto start = framePosition (*frame);
        const auto skip = juce::jmax<int64_t> (0, nextFrame - start);
        if (skip >= frames)
            continue; // wholly before the wanted position (a seek's run-in)

        const auto bytesPerSample = av_get_bytes_per_sample (sampleFormat);
        if (av_sample_fmt_is_planar (sampleFormat))
            for (int c = 0; c < numChannels; ++c)
                planePointers[(size_t) c] = frame->extended_data[c] + skip * bytesPerSample;
        else
            planePointers[0] = frame->extended_data[0] + skip * bytesPerSample * numChannels;

        nextFrame = start + frames;
        return frames - (int) skip;
    }

    ended = true;
    return 0;
}

bool FFmpegDecoder::seek (int64_t target)
{
    ended = false;
    inputDrained = false;

    const auto* stream = container->streams[streamIndex];
    // Not held at 0: near the start this reaches back to the priming packets,
    // which the decoder needs as much as any other predecessor.
    const auto from = target - seekPreRollFrames;
    const auto timestamp = av_rescale_q (from, AVRational { 1, sampleRate }, stream->time_base);
    int result = avformat_seek_file (container, streamIndex, INT64_MIN, timestamp, timestamp, 0);
    if (result < 0) // nothing that early: the first packet
        result = avformat_seek_file (container, streamIndex, INT64_MIN, INT64_MIN, timestamp, 0);
    avcodec_flush_buffers (codec);
    nextFrame = target;
    return result >= 0;
}
