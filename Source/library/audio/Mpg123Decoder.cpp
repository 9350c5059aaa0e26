#include "library/audio/Mpg123Decoder.h"

#include <mpg123.h>

#include <climits>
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

std::unique_ptr<Mpg123Decoder> Mpg123Decoder::open (juce::InputStream& stream)
{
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
