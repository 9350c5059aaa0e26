/*
 * Scales a percent for a JUCE progress window, whose bar runs from 0.0 to 1.0: 50 becomes 0.5.
 */
#include "library/ProgressCallbacks.h"

bool ImportProgressCallback::operator() (int percent)
{
    owner->setProgress (percent / 100.0);
    return owner->threadShouldExit();
}

bool ImportProgressCallback::shouldCancel() { return owner->threadShouldExit(); }

bool BarProgressCallback::operator() (int percent)
{
    owner->setProgress (percent / 100.0);
    return false;
}
