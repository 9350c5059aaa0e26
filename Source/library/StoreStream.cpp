/*
 * Reads and writes the values of the library store. Fixed-size values go through read(), which
 * takes bytes straight from the stream or from a buffer refilled by fill(); a buffered string
 * scans that buffer itself. Both count what they hand out in consumed. The first problem is kept
 * in failure, and from then on reads give zeros or empty values, so a caller can read a run of
 * values and check isOk() afterwards. StoreOutput writes strings and arrays in the form StoreInput
 * reads back.
 */
#include "library/StoreStream.h"

#include <cstring>

namespace
{
constexpr size_t readBufferBytes = 1 << 20;
}

StoreInput::StoreInput (juce::InputStream& source, bool buffered)
    : stream (source), totalLength (source.getTotalLength() >= 0 ? source.getTotalLength() - source.getPosition() : -1)
{
    if (buffered)
    {
        bufferSize = readBufferBytes;
        buffer.malloc (bufferSize);
    }
}

void StoreInput::fail (const juce::String& problem)
{
    // Only the first problem is kept, as later ones tend to follow from it. An empty text is
    // replaced because isOk() takes an empty failure as success.
    if (failure.isEmpty())
        failure = problem.isNotEmpty() ? problem : juce::String ("unreadable data");
}

int64_t StoreInput::bytesLeft() const
{
    return totalLength < 0 ? -1 : totalLength - consumed;
}

bool StoreInput::fill()
{
    // Overwrites the buffer from its start, so it may be called only once bufferPos has reached
    // bufferEnd. A read error counts as no bytes, like the end of the stream.
    bufferPos = 0;
    bufferEnd = (size_t) juce::jmax (0, stream.read (buffer.get(), (int) bufferSize));
    return bufferEnd > 0;
}

bool StoreInput::read (void* dest, size_t n)
{
    if (! isOk())
        return false;
    auto* out = static_cast<char*> (dest);
    size_t got = 0;
    if (bufferSize == 0)
    {
        got = (size_t) juce::jmax (0, stream.read (out, (int) n));
    }
    else
    {
        while (got < n)
        {
            if (bufferPos == bufferEnd && ! fill())
                break;
            const size_t chunk = juce::jmin (n - got, bufferEnd - bufferPos);
            std::memcpy (out + got, buffer.get() + bufferPos, chunk);
            bufferPos += chunk;
            got += chunk;
        }
    }
    // Counts bytes handed out, not those read ahead, and includes the part a short read did get,
    // so the message tells where the data ends.
    consumed += (int64_t) got;
    if (got < n)
    {
        fail ("the data ends " + juce::String (n - got) + " bytes short, after " + juce::String (consumed) + " bytes");
        return false;
    }
    return true;
}

int StoreInput::compressedInt()
{
    uint8_t head = 0;
    if (! read (&head, 1))
        return 0;
    // The bytes 0x82 0x2c 0x01 announce two magnitude bytes and a minus: 0x012c is 300, so the
    // value is -300. A lone 0 is the value 0.
    const int numBytes = head & 0x7f;
    if (numBytes > 4)
    {
        fail ("a malformed number at byte " + juce::String (consumed - 1));
        return 0;
    }
    uint8_t bytes[4] = {};
    if (! read (bytes, (size_t) numBytes))
        return 0;
    uint32_t magnitude = 0;
    for (int i = numBytes; --i >= 0;)
        magnitude = (magnitude << 8) | bytes[i];
    // Negating as unsigned avoids signed overflow for a magnitude of 0x80000000.
    return (head & 0x80) != 0 ? (int) (0u - magnitude) : (int) magnitude;
}

int32_t StoreInput::int32()
{
    char b[4];
    return read (b, 4) ? (int32_t) juce::ByteOrder::littleEndianInt (b) : 0;
}

int64_t StoreInput::int64()
{
    char b[8];
    return read (b, 8) ? (int64_t) juce::ByteOrder::littleEndianInt64 (b) : 0;
}

float StoreInput::float32()
{
    const uint32_t bits = (uint32_t) int32();
    float f;
    std::memcpy (&f, &bits, 4);
    return f;
}

double StoreInput::float64()
{
    const uint64_t bits = (uint64_t) int64();
    double d;
    std::memcpy (&d, &bits, 8);
    return d;
}

bool StoreInput::boolean()
{
    uint8_t b = 0;
    return read (&b, 1) && b != 0;
}

wxString StoreInput::string()
{
    text.clear();
    if (! isOk())
        return {};
    // Byte by byte, since a larger read could take bytes after the zero and move the stream past
    // this value.
    if (bufferSize == 0)
    {
        for (char c = 0;;)
        {
            if (! read (&c, 1))
                return {};
            if (c == 0)
                break;
            text.push_back (c);
        }
    }
    else
    {
        for (;;)
        {
            if (bufferPos == bufferEnd && ! fill())
            {
                fail ("a text without its end after " + juce::String (consumed) + " bytes");
                return {};
            }
            const auto* start = buffer.get() + bufferPos;
            // A text may span several fills: without a zero in the rest of the buffer, all of that
            // rest is appended and the loop refills.
            const auto* zero = static_cast<const char*> (std::memchr (start, 0, bufferEnd - bufferPos));
            const size_t n = zero != nullptr ? (size_t) (zero - start) : bufferEnd - bufferPos;
            text.append (start, n);
            bufferPos += n;
            consumed += (int64_t) n;
            if (zero != nullptr)
            {
                ++bufferPos;
                ++consumed;
                break;
            }
        }
    }
    auto s = wxString::FromUTF8 (text.data(), text.size());
    if (s.empty() && ! text.empty()) // not UTF-8: keep the characters
        s = wxString (text.data(), wxConvISO8859_1, text.size());
    return s;
}

bool StoreInput::countFits (int count, int entryBytes, const char* what)
{
    if (! isOk())
        return false;
    const auto left = bytesLeft();
    // Checked before the array is sized, so with a known length a damaged count cannot ask for
    // more memory than the data could fill. The product is 64-bit because 600000000 entries of 4
    // bytes exceed an int.
    if (count < 0 || (left >= 0 && (int64_t) count * entryBytes > left))
    {
        fail ("a count of " + juce::String (count) + " " + what + " with " + juce::String (left) + " bytes left");
        return false;
    }
    return true;
}

template <typename T>
void StoreInput::readArray (std::vector<T>& values, const char* what)
{
    static_assert (sizeof (T) == 4, "the store's arrays hold 4-byte values");
    values.clear();
    const int count = compressedInt();
    if (! countFits (count, 4, what))
        return;
    values.resize ((size_t) count);
    if (! read (values.data(), (size_t) count * 4))
    {
        values.clear();
        return;
    }
#if JUCE_BIG_ENDIAN
    for (auto& v : values)
    {
        uint32_t bits;
        std::memcpy (&bits, &v, 4);
        bits = juce::ByteOrder::swap (bits);
        std::memcpy (&v, &bits, 4);
    }
#endif
}

void StoreInput::int32Array (std::vector<int32_t>& values, const char* what) { readArray (values, what); }
void StoreInput::floatArray (std::vector<float>& values, const char* what) { readArray (values, what); }

namespace StoreOutput
{
void string (juce::OutputStream& out, const wxString& text)
{
    // The zero byte ends a text: one inside it would cut the store's reading.
    const auto utf8 = text.utf8_str();
    out.write (utf8.data(), strnlen (utf8.data(), utf8.length()));
    out.writeByte (0);
}

namespace
{
template <typename T>
void writeArray (juce::OutputStream& out, const std::vector<T>& values)
{
    // readArray() expects this count first. The values follow in little-endian order, either as
    // they lie in memory or one by one through writeInt.
    out.writeCompressedInt ((int) values.size());
#if JUCE_LITTLE_ENDIAN
    out.write (values.data(), values.size() * sizeof (T));
#else
    for (auto v : values)
    {
        uint32_t bits;
        std::memcpy (&bits, &v, 4);
        out.writeInt ((int) bits);
    }
#endif
}
} // namespace

void int32Array (juce::OutputStream& out, const std::vector<int32_t>& values) { writeArray (out, values); }
void floatArray (juce::OutputStream& out, const std::vector<float>& values) { writeArray (out, values); }
} // namespace StoreOutput
