#pragma once

#include "mix/SessionRecords.h"

#include <juce_core/juce_core.h>

// Between the session's records and the one arrangement.
namespace session
{
// The arrangement as a document record, taken under the arrangement lock.
DocumentRecord captureDocument (const juce::String& versionString);

// Puts a completely read document into the arrangement (expected empty): under
// the arrangement lock, songs are matched to the library and inserted from
// index 0 (a song whose own file is gone takes the library's file and keeps the
// session's texts), the mix settings, the selected mix and the master track
// follow, the arrangement is recalculated; then, without the lock, every
// listener gets the reload message while the caller waits. Song files are
// resolved against `sessionFolder`. Should anything fail here the arrangement
// is emptied, the listeners told, and the exception passed on.
void applyDocument (const DocumentRecord&, const juce::File& sessionFolder);
} // namespace session
