#include "panes/SongInformationWindow.h"

#include "common/ListViewAction.h"
#include "panes/SongInformation.h"
#include "shell/MainWindow.h"

namespace
{
constexpr int windowWidth = 800;
constexpr int windowHeight = 530;
} // namespace

int songInformationTabModeFor (int listType)
{
    switch (listType)
    {
        case mixVaultListType: return 1;
        case playlistListType: return 2;
        default: return 3;
    }
}

SongInformationWindow::SongInformationWindow (int songIndex, ListView* sourceTable, int tabMode)
    : juce::DialogWindow ({}, juce::Colours::white, true, true)
{
    setContentOwned (new SongInformation (songIndex, sourceTable, this, tabMode), false);
    setSize (windowWidth, windowHeight);
    setResizable (true, true);
    int limitMinW = 0, limitMinH = 0, limitMaxW = 0, limitMaxH = 0;
    getWindowSizeLimits (limitMinW, limitMinH, limitMaxW, limitMaxH);
    const int minH = juce::jmin (windowHeight, limitMinH);
    setResizeLimits (juce::jmin (windowWidth, limitMinW), minH, limitMaxW, minH + 100);
}

SongInformationWindow::~SongInformationWindow()
{
    // The panel goes first: it unregisters from what it listens to.
    clearContentComponent();
}

SongInformation* SongInformationWindow::getPanel() const
{
    return dynamic_cast<SongInformation*> (getContentComponent());
}

void SongInformationWindow::closeButtonPressed()
{
    setVisible (false);
}
