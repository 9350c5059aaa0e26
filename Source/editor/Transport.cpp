#include "editor/Transport.h"

#include "common/ExceptionReporting.h"
#include "common/ListViewAction.h"
#include "engine/AudioFilePlayer.h"
#include "mix/ArrangementManager.h"
#include "panes/PanePlaceholder.h"
#include "timebase/Timebase.h"

Transport::Transport()
    : ArrangementManagerListener (false), previewPlayer (std::make_unique<AudioFilePlayer>())
{
    setName ("Transport");
    followButton.setClickingTogglesState (true);
    addAndMakeVisible (followButton);
}

Transport::~Transport() = default;

void Transport::stopPlayback (bool unload)
{
    JUCE_ASSERT_MESSAGE_THREAD
    previewPlayer->stop();
    if (unload)
        previewPlayer->unload();
    if (auto* timebase = Timebase::getInstance())
    {
        timebase->setPreviewing (false);
        timebase->setPlaying (false);
    }
    mixPreviewEnd = -1.0;
}

void Transport::startMixPlayback()
{
    auto* timebase = Timebase::getInstance();
    if (timebase == nullptr || timebase->isPlaying())
        return;
    previewPlayer->stop();
    timebase->setPlaying (true);
}

void Transport::previewSelectedMix()
{
    auto* timebase = Timebase::getInstance();
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (timebase == nullptr || arrangement == nullptr)
        return;
    previewPlayer->stop();
    timebase->setPosition (arrangement->getSelectedMixPreviewStart(), true, true);
    mixPreviewEnd = arrangement->getSelectedMixPreviewEnd();
    timebase->setPreviewing (true);
    timebase->setPlaying (true);
}

void Transport::stopMixPreview()
{
    if (auto* timebase = Timebase::getInstance())
    {
        timebase->setPreviewing (false);
        timebase->setPlaying (false);
    }
    mixPreviewEnd = -1.0;
}

void Transport::previewSongRequested (int listType, int id)
{
    guarded ("Transport", __LINE__, [&] {
        if (auto* timebase = Timebase::getInstance(); timebase != nullptr && timebase->isPlaying())
            timebase->setPlaying (false);
        previewPlayer->loadAndPlay (id, listType != playlistListType, 0.0);
    });
}

void Transport::paint (juce::Graphics& g)
{
    paintPanePlaceholder (g, getLocalBounds(), getName());
}

void Transport::resized()
{
    followButton.setBounds (getWidth() - 80, getHeight() / 2 - 10, 74, 20);
}
