#include "library/audio/Mpg123Decoder.h"

#include <mpg123.h>

#include <climits>
#include <cstring>
#include <mutex>

MP3Decoder::MP3Decoder() { mpg123_init(); }
MP3Decoder::~MP3Decoder() { mpg123_exit(); }

void MP3Decoder::ensureInitialised()
{
    static std::once_flag once;
    static std::unique_ptr<MP3Decoder> instance;
    std::call_once (once, [] { instance.reset (new MP3Decoder()); });
}

namespace
{
constexpr int readBufferBytes = 65536;

// Where the first frame may start after the tag, and how many frames in a row
// make a stream (fewer only when the file ends right after them).
constexpr int syncSearchBytes = 65536;
constexpr int framesInARun = 4;
constexpr int largestFrameBytes = 2881;

struct FrameHeader
{
    int version = 0, layer = 0, sampleRate = 0, bytes = 0;
};

// Bit rates in kbit/s by bit-rate index 1 to 14.
constexpr int bitRates[5][14] = {
    { 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // MPEG-1 layer I
    { 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },    // MPEG-1 layer II
    { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },     // MPEG-1 layer III
    { 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },    // MPEG-2/2.5 layer I
    { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },         // MPEG-2/2.5 layers II, III
};
constexpr int sampleRates[3][3] = { { 44100, 48000, 32000 }, { 22050, 24000, 16000 }, { 11025, 12000, 8000 } };

bool parseFrameHeader (const uint8_t* h, FrameHeader& header)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (h[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5, 1: reserved
    const int layerBits = (h[1] >> 1) & 3;   // 3: I, 2: II, 1: III, 0: reserved
    const int bitRateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
        return false; // free-format streams are refused too: their frames cannot be followed

    const int version = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
    const int layer = 4 - layerBits;
    const int table = version == 0 ? layer - 1 : (layer == 1 ? 3 : 4);
    const int bitRate = bitRates[table][bitRateIndex - 1] * 1000;
    const int rate = sampleRates[version][rateIndex];
    const int padding = (h[2] >> 1) & 1;

    header.version = version;
    header.layer = layer;
    header.sampleRate = rate;
    if (layer == 1)
        header.bytes = (12 * bitRate / rate + padding) * 4;
    else if (layer == 3 && version != 0)
        header.bytes = 72 * bitRate / rate + padding;
    else
        header.bytes = 144 * bitRate / rate + padding;
    return header.bytes > 4;
}

// The size of an ID3v2 tag at the start of `h` (10 bytes or more), else 0.
int64_t id3v2Size (const uint8_t* h, size_t available)
{
    if (available < 10 || h[0] != 'I' || h[1] != 'D' || h[2] != '3')
        return 0;
    for (int i = 6; i < 10; ++i)
        if ((h[i] & 0x80) != 0)
            return 0;
    const int64_t body = ((int64_t) h[6] << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
    return 10 + body + ((h[5] & 0x10) != 0 ? 10 : 0);
}

mpg123_ssize_t readFromStream (void* handle, void* buffer, size_t bytes)
{
    auto* stream = static_cast<juce::InputStream*> (handle);
    if (stream == nullptr)
        return 0;
    const auto n = stream->read (buffer, (int) juce::jmin (bytes, (size_t) INT_MAX));
    return n < 0 ? -1 : n;
}

off_t seekInStream (void* handle, off_t offset, int whence)
{
    auto* stream = static_cast<juce::InputStream*> (handle);
    if (stream == nullptr)
        return -1;
    return (off_t) seekInputStream (*stream, (int64_t) offset, whence);
}
} // namespace

Mpg123Decoder::Mpg123Decoder (juce::InputStream& in) : input (in, readBufferBytes)
{
    sampleFormat = AV_SAMPLE_FMT_S32;
}

Mpg123Decoder::~Mpg123Decoder()
{
    if (handle != nullptr)
    {
        mpg123_close (handle);
        mpg123_delete (handle);
    }
}

bool Mpg123Decoder::hasFrameRun (juce::InputStream& stream)
{
    int64_t start = 0;
    for (;;) // tags may follow each other
    {
        uint8_t tag[10] = {};
        if (! stream.setPosition (start))
            return false;
        const auto got = stream.read (tag, (int) sizeof (tag));
        const auto size = id3v2Size (tag, got > 0 ? (size_t) got : 0u);
        if (size == 0)
            break;
        start += size;
    }

    juce::MemoryBlock window ((size_t) (syncSearchBytes + framesInARun * largestFrameBytes));
    if (! stream.setPosition (start))
        return false;
    const int got = juce::jmax (0, stream.read (window.getData(), (int) window.getSize()));
    const bool wholeFile = stream.isExhausted();
    stream.setPosition (0);

    const auto* bytes = static_cast<const uint8_t*> (window.getData());
    for (int offset = 0; offset < juce::jmin (got - 3, syncSearchBytes); ++offset)
    {
        FrameHeader first;
        if (! parseFrameHeader (bytes + offset, first))
            continue;
        int frames = 1;
        int next = offset + first.bytes;
        while (frames < framesInARun && next + 4 <= got)
        {
            FrameHeader header;
            if (! parseFrameHeader (bytes + next, header) || header.version != first.version
                || header.layer != first.layer || header.sampleRate != first.sampleRate)
                break;
            ++frames;
            next += header.bytes;
        }
        const bool endsThere = wholeFile && (next == got || (next + 128 == got && std::memcmp (bytes + next, "TAG", 3) == 0));
        if (frames == framesInARun || endsThere)
            return true;
    }
    return false;
}

std::unique_ptr<Mpg123Decoder> Mpg123Decoder::open (juce::InputStream& stream)
{
    if (! hasFrameRun (stream))
        return {};
    std::unique_ptr<Mpg123Decoder> decoder (new Mpg123Decoder (stream));
    if (! decoder->openHandle())
        return {};
    return decoder;
}

bool Mpg123Decoder::openHandle()
{
    MP3Decoder::ensureInitialised();

    int error = MPG123_OK;
    handle = mpg123_new (nullptr, &error);
    if (handle == nullptr)
        return false;

    // Quiet on broken files; gapless so the LAME tag's delay and padding are cut.
    mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);

    // Every rate at its own value, as signed 32-bit: conversion happens later,
    // with a better resampler than mpg123's own.
    mpg123_format_none (handle);
    const long* rates = nullptr;
    size_t numRates = 0;
    mpg123_rates (&rates, &numRates);
    for (size_t i = 0; i < numRates; ++i)
        mpg123_format (handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_32);

    if (mpg123_replace_reader_handle (handle, readFromStream, seekInStream, nullptr) != MPG123_OK
        || mpg123_open_handle (handle, &input) != MPG123_OK)
        return false;

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0
        || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_32)
        return false;

    // Open again with only this format allowed, so that a stream changing its
    // rate or channel count midway is still delivered in the first one.
    mpg123_close (handle);
    if (! input.setPosition (0))
        return false;
    mpg123_format_none (handle);
    mpg123_format (handle, rate, channels == 2 ? MPG123_STEREO : MPG123_MONO, MPG123_ENC_SIGNED_32);
    if (mpg123_open_handle (handle, &input) != MPG123_OK)
        return false;

    // Without the scan a VBR file lacking a Xing header has only an estimate.
    if (mpg123_scan (handle) != MPG123_OK)
        return false;
    const auto length = mpg123_length (handle);
    if (length <= 0)
        return false;

    sampleRate = (int) rate;
    numChannels = channels;
    lengthInFrames = (int64_t) length;
    return seek (0);
}

int Mpg123Decoder::decodeNext (const uint8_t* const*& planes)
{
    planes = &block;
    if (ended)
        return 0;

    // Frames cut whole by the gapless trim give no samples; the bound only
    // guards against a library that would answer nothing forever.
    for (int attempt = 0; attempt < 100000; ++attempt)
    {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame (handle, &frameNumber, &audio, &bytes);

        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break; // MPG123_DONE, or an error mpg123 cannot step over

        const int frames = (int) (bytes / ((size_t) numChannels * sizeof (int32_t)));
        if (frames > 0)
        {
            block = audio;
            return frames;
        }
    }

    ended = true;
    return 0;
}

bool Mpg123Decoder::seek (int64_t frame)
{
    ended = false;
    return mpg123_seek (handle, (off_t) frame, SEEK_SET) >= 0;
}
