/*
 * Turns an offset and whence into an absolute stream position and returns where the stream ended
 * up.
 */
#include "library/audio/CompressedDecoder.h"

#include <cstdio>

int64_t seekInputStream (juce::InputStream& stream, int64_t offset, int whence)
{
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = stream.getPosition();
    else if (whence == SEEK_END)
    {
        // A negative total means the length is unknown, leaving no end to count from.
        base = stream.getTotalLength();
        if (base < 0)
            return -1;
    }

    const auto target = base + offset;
    if (target < 0 || ! stream.setPosition (target))
        return -1;
    return stream.getPosition();
}
