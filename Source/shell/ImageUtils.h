#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The process-wide holder of two shared images compiled into the program: the
// timeline ruler's 32 x 32 cursor and the 64 x 64 icon. Never shown.
class ImageUtils : public juce::Component
{
public:
    // Created on first use; null while it is being constructed.
    static ImageUtils* getInstance();
    // Shutdown: deletes the instance, if any; a later getInstance makes a new one.
    static void deleteInstance();

    ~ImageUtils() override;

    const juce::Image cursorImage;
    const juce::Image iconImage;

private:
    ImageUtils();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageUtils)
};
