#pragma once

// The encodings of the library store (little-endian): compressed int (a count
// byte, bit 7 for a negative value, then up to 4 magnitude bytes, least
// significant first), int32, int64, float, double, bool (one byte) and string
// (UTF-8 and a zero byte).

#include <juce_core/juce_core.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

// A checked reader: a value that is not all there, a count larger than the
// bytes left, or a malformed compressed int stops the reading and says why,
// in place of the framework's silent zeros.
class StoreInput
{
public:
    // Buffered reading runs ahead of the stream's position; unbuffered reading
    // leaves the stream just after the last value read.
    StoreInput (juce::InputStream& source, bool buffered);

    bool isOk() const { return failure.isEmpty(); }
    const juce::String& getProblem() const { return failure; }
    void fail (const juce::String& problem);
    // Bytes left in the stream, or -1 when its length is unknown.
    int64_t bytesLeft() const;

    int compressedInt();
    int32_t int32();
    int64_t int64();
    float float32();
    double float64();
    bool boolean();
    wxString string();
    // A compressed count, then that many int32 or float values.
    void int32Array (std::vector<int32_t>& values, const char* what);
    void floatArray (std::vector<float>& values, const char* what);

private:
    bool read (void* dest, size_t n);
    template <typename T>
    void readArray (std::vector<T>& values, const char* what);
    bool fill();
    // A count of entries of `entryBytes` each that fits in what is left.
    bool countFits (int count, int entryBytes, const char* what);

    juce::InputStream& stream;
    const int64_t totalLength;
    int64_t consumed = 0;
    juce::HeapBlock<char> buffer;
    size_t bufferSize = 0, bufferPos = 0, bufferEnd = 0;
    juce::String failure;
    std::string text; // kept between strings to spare allocations

    JUCE_DECLARE_NON_COPYABLE (StoreInput)
};

namespace StoreOutput
{
void string (juce::OutputStream& out, const wxString& text);
void int32Array (juce::OutputStream& out, const std::vector<int32_t>& values);
void floatArray (juce::OutputStream& out, const std::vector<float>& values);
} // namespace StoreOutput
