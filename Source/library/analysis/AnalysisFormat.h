#pragma once

// What our tracker and key profiler accept, with the error codes their create
// functions give: 0, -2 for the sample rate, -3 for the channel count.
inline int checkAnalysisFormat (float sampleRate, int numChannels)
{
    if (sampleRate < 8000.0f || sampleRate > 192000.0f)
        return -2;
    if (numChannels < 1 || numChannels > 2)
        return -3;
    return 0;
}
