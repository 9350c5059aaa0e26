#include "panes/MixVaultView.h"

#include "common/ExceptionReporting.h"
#include "common/ListViewAction.h"
#include "library/LibraryManager.h"

MixVaultView::MixVaultView() : ListView (mixVaultListType)
{
    setName ("Zir Odove");
}

MixVaultView::~MixVaultView() = default;

void MixVaultView::refreshFromLibrary()
{
    if (auto* library = LibraryManager::getInstanceWithoutCreating())
        setNumRows (library->getNumSavedMixes());
}

void MixVaultView::librarySongUpdated (int)
{
    guarded ("MixVaultView", __LINE__, [this] { repaint(); });
}

void MixVaultView::libraryChanged (bool)
{
    guarded ("MixVaultView", __LINE__, [this] { refreshFromLibrary(); });
}

void MixVaultView::librarySongsRemoved (const juce::Array<int>&)
{
    guarded ("MixVaultView", __LINE__, [this] { refreshFromLibrary(); });
}
