#pragma once

// The timeline with real audio behind its clips: songs whose files are written
// at test time (one sharp click per beat, or a steady tone) with the grid their
// records say, the shared thumbnail cache, and recorders of the commands and
// automation messages the clips send.
#include "editor/ArrangementThumbnailClip.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/ThumbnailCache.h"
#include "mix/AutomationMessageListener.h"
#include "mix/MixControlMessageListener.h"
#include "support/TimelineFixture.h"

#include <cmath>

namespace testing_support
{
class ClipTimelineTest : public TimelineTest
{
protected:
    // The commands that the clips invoke, with the index they carry.

    struct AutomationRecorder : public AutomationMessageListener
    {
        void automationPointsDragged (int s, int t, double, double, double, double) override { add ("dragged", s, t); }
        void automationEditStarted (int s, int t, double, double) override { add ("started", s, t); }
        void automationDragEnded (int s, int t) override { add ("ended", s, t); }
        void automationSelectionDeleted (int s, int t) override { add ("deleted", s, t); }
        void automationPointAdded (int s, int t, double b, double v) override
        {
            add ("added", s, t);
            beat = b;
            value = v;
        }
        void automationPointChanged (int s, int t, double b, double v) override
        {
            add ("changed", s, t);
            beat = b;
            value = v;
        }
        void automationDefaultRestored (int s, int t) override { add ("restored", s, t); }
        void copySongTempo (int s) override { add ("copyTempo", s, 0); }
        void add (const char* what, int s, int t) { kinds.add (juce::String (what) + " " + juce::String (s) + " " + juce::String (t)); }
        juce::StringArray kinds;
        double beat = 0.0, value = 0.0;
    };

    struct FadeRecorder : public MixControlMessageListener
    {
        void mixSelected (int, int, int) override {}
        void mixEdited (int, int, const MixSettings&) override {}
        void mixDragStarted (int, int) override {}
        void mixDragged (int, int, const MixSettings&) override {}
        void scratchVolumeChanged (int, int, float, float) override {}
        void fadeTypeChanged (int, int mix, bool fadeOut, int type) override { fades.add ({ mix, fadeOut ? 1 : 0, type }); }
        juce::Array<juce::Array<int>> fades;
    };

    void SetUp() override
    {
        createThumbnailCache();
        TimelineTest::SetUp();
        clipCommands.attach();
        view->addListener (&recorder);
        view->addListener (document.get());
    }

    void TearDown() override
    {
        if (view != nullptr)
        {
            view->removeListener (&recorder);
            view->removeListener (document.get());
        }
        TimelineTest::TearDown();
        deleteThumbnailCache();
    }

    enum class Sound { clicks, tone };

    // Songs at `bpm` with `bars` bar lines after `leadIn` beats; the file holds
    // one click on every beat of the grid (or a steady tone).
    juce::Array<int> addAudioSongs (int count, double bpm, int bars, int leadIn, Sound sound = Sound::clicks)
    {
        juce::OwnedArray<SongItem> items;
        for (int i = 0; i < count; ++i)
        {
            const auto name = "audio" + juce::String (nextSongNumber++);
            const auto record = edit_testing::gridRecord (name, bpm, bars, leadIn, 4);
            auto* item = items.add (new SongItem (-1, record));
            writeSongFile (*item, record, sound);
            item->setFile (item->getFile());
        }
        return library->addSongs (items);
    }

    void writeSongFile (const SongItem& item, const songinfo_t& record, Sound sound)
    {
        const auto file = item.getFile();
        const int length = (int) std::ceil ((double) record.length / 1.0e6 * 44100.0) + 100;
        juce::AudioBuffer<float> audio (1, length);
        audio.clear();
        if (sound == Sound::tone)
            for (int n = 0; n < length; ++n)
                audio.setSample (0, n, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * n / 44100.0));
        else
            for (auto beat : item.getBeatVector())
                for (int n = 0; n < clickLength && beat + n < length; ++n)
                    audio.setSample (0, beat + n, 0.9f * (1.0f - (float) n / clickLength));
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        out.release();
        writer->writeFromAudioSampleBuffer (audio, 0, length);
    }

    void addAudioSongsToMix (int count, double bpm, int bars, int leadIn, Sound sound = Sound::clicks)
    {
        addToPlaylist (arrangement->getNumSongs(), addAudioSongs (count, bpm, bars, leadIn, sound));
        drainMessages (100);
        waitForThumbnails();
    }

    ArrangementThumbnailClip* clip (int i) const { return view->getTopContainer()->getClip (i); }

    void waitForThumbnails()
    {
        ASSERT_TRUE (runMessageLoopUntil ([&] {
            for (int i = 0; i < view->getNumClips(); ++i)
                if (! clip (i)->isThumbnailReady())
                    return false;
            return true;
        }, 15000));
        drainMessages (50);
    }

    void setZoom (double secondsPerPixel)
    {
        slider.setValue (1.0 - 2.0 * secondsPerPixel, juce::sendNotificationSync);
        drainMessages (20);
    }

    // What the clip shows of itself now (its visible part), in clip coordinates.
    juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    static constexpr int clickLength = 24;
    CommandRecorder clipCommands { { AppCommands::startMixPlayback, AppCommands::showPlaylistSongInfo,
                                     AppCommands::browseForPlaylistSong } };
    AutomationRecorder recorder;
};
} // namespace testing_support
