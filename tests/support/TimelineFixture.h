#pragma once

// The timeline in a real window under Xvfb: a viewport holding the view inside
// a parent that records the wheel events passed up to it, the zoom slider, and
// a session of songs with synthetic beat grids added through the session
// document, so the view gets the real notifications.
#include "editor/ArrangementView.h"
#include "editor/MixBoundingBox.h"
#include "mix/EditTestSupport.h"
#include "shell/AppCommands.h"
#include "shell/ApplicationView.h"
#include "support/CommandRecorder.h"
#include "support/GuiDriver.h"

namespace testing_support
{
class TimelineTest : public edit_testing::SessionTest
{
protected:
    // Holds the viewport as the main component does, and keeps the wheel events it receives.
    struct Holder : public juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override { wheels.add (wheel.deltaY); }
        juce::Array<float> wheels;
    };

    void SetUp() override
    {
        edit_testing::SessionTest::SetUp();
        timebase = Timebase::getInstance();
        timebase->setPosition (0.0, false, false);
        commands.attach();

        slider.setRange (0.0, 0.995, 0.001);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        holder.addAndMakeVisible (viewport);
        holder.addAndMakeVisible (slider);
        holder.setSize (700, 280);
        viewport.setBounds (0, 0, 700, 220);
        slider.setBounds (0, 240, 300, 20);
        view = std::make_unique<ArrangementView> (viewport, slider, false);
        viewport.setViewedComponent (view.get(), false);
        arrangement->addListener (view.get());
        ApplicationView::getInstance()->addListener (view.get());
        view->getMixBoundingBox()->addListener (document.get());
        GuiDriver::show (holder);
    }

    void TearDown() override
    {
        holder.removeFromDesktop();
        testing_support::CommandRecorder::detachAll();
        if (view != nullptr)
        {
            arrangement->removeListener (view.get());
            view->getMixBoundingBox()->removeListener (document.get());
            ApplicationView::getInstance()->removeListener (view.get());
            viewport.setViewedComponent (nullptr, false);
            view.reset();
        }
        edit_testing::SessionTest::TearDown();
    }

    // Songs of about 80 s each, added to the end of the mix through the document.
    void addSongs (int count)
    {
        addToPlaylist (arrangement->getNumSongs(), addLibrarySongs (count));
        drainMessages (200);
        viewport.setViewPosition (0, 0); // the insertion brought the new songs into view
        drainMessages (20);
    }

    juce::Point<int> inHolder (juce::Component& c, juce::Point<int> local) { return holder.getLocalPoint (&c, local); }

    juce::Array<int> arrangementIds() const
    {
        juce::Array<int> ids;
        arrangement->getSongClipIdList (ids);
        return ids;
    }

    Holder holder;
    juce::Viewport viewport;
    juce::Slider slider { "zoom slider" };
    std::unique_ptr<ArrangementView> view;
    CommandRecorder commands { { AppCommands::startMixPlayback } };
    Timebase* timebase = nullptr;
};
} // namespace testing_support
