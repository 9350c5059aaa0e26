/*
 * Makes and destroys the one holder of the shared images, both under the same lock; the
 * constructor decodes the two from compiled-in data through JUCE's image cache.
 */
#include "shell/ImageUtils.h"

#include "common/LazySingleton.h"
#include "TorvoArt.h"

namespace
{
LazySingleton<ImageUtils> slot;
juce::CriticalSection slotLock;
} // namespace

ImageUtils* ImageUtils::getInstance()
{
    return slot.getOrCreate (slotLock, [] { return new ImageUtils(); });
}

void ImageUtils::deleteInstance()
{
    slot.destroy (slotLock);
}

ImageUtils::ImageUtils()
    : cursorImage (juce::ImageCache::getFromMemory (TorvoArt::cursor_png, TorvoArt::cursor_pngSize)),
      iconImage (juce::ImageCache::getFromMemory (TorvoArt::icon_png, TorvoArt::icon_pngSize))
{
}

ImageUtils::~ImageUtils() = default;
