#pragma once

#include "library/LibraryManagerListener.h"
#include "panes/ListView.h"
#include "shell/WebMessenger.h"

// The saved-mix table, the Zir Odove (list type 2). A web messenger that posts
// no request: both web callbacks do nothing.
class MixVaultView : public ListView, public LibraryManagerListener, public WebMessenger
{
public:
    MixVaultView();
    ~MixVaultView() override;

    // Reloads the saved mixes from the library and updates the rows and tab count.
    void refreshFromLibrary();

    void librarySongUpdated (int songId) override;
    void libraryChanged (bool songsAdded) override;
    void librarySongsRemoved (const juce::Array<int>& ids) override;

    void webMessageProgress (WebMessage*) override {}
    void webMessageReceived (WebMessage*) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixVaultView)
};
