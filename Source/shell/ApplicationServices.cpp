/*
 * Keeps one replaceable pair of start and stop functions for the thumbnail cache and calls them on
 * request; a null one is skipped.
 */
#include "shell/ApplicationServices.h"

namespace ApplicationServices
{
namespace
{
Service& thumbnailCache()
{
    static Service service;
    return service;
}
} // namespace

void setThumbnailCache (Service service) { thumbnailCache() = service; }

void startThumbnailCache()
{
    if (auto* start = thumbnailCache().start)
        start();
}

void stopThumbnailCache()
{
    if (auto* stop = thumbnailCache().stop)
        stop();
}
} // namespace ApplicationServices
