#pragma once

#include "common/UniqueId.h"

// Base of the top views that change the main view state: the id they pass with
// every change, so that listeners can tell their own changes from others'.
class AppViewUpdater
{
public:
    AppViewUpdater() : sourceId (nextUniqueId()) {}
    virtual ~AppViewUpdater() = default;

    int getSourceId() const noexcept { return sourceId; }

protected:
    const int sourceId;
};
