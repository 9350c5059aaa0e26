#pragma once

#include "library/SongItem.h"
#include "common/ReplacingFileWriter.h"
#include "mix/ArrangementManager.h"
#include "mix/SessionFormat.h"
#include "mix/SessionObjects.h"
#include "common/TextBridge.h"
#include "timebase/TempoMap.h"
#include "timebase/TrackItem.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace session_testing
{
inline juce::File dataFolder() { return juce::File (TORVO_SOURCE_DIR "/tests/mix/data"); }

inline std::string readBytes (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// A song of `bars` bar lines two seconds apart (120 BPM), its file named by path.
inline songinfo_t songRecord (const juce::String& folder, const juce::String& name, int bars = 8)
{
    songinfo_t s;
    s.location.path = toWxString (folder);
    s.location.name = toWxString (name);
    s.track = toWxString (name);
    s.beattime = 500000.0;
    s.beatoffset = 100000;
    s.length = 100000 + (int64_t) bars * 2000000 + 500000;
    for (int b = 0; b < bars; ++b)
        s.barVector.push_back (100000 + b * 2000000);
    s.dateTimeCreated = "17 Dec 2026 9:05pm";
    s.bitsPerSample = 16;
    s.sampleRate = 44100;
    s.numChannels = 2;
    return s;
}

inline SongItem songItem (const songinfo_t& record)
{
    SongItem song (-1, record);
    song.setDateTimeCreated (fromWxString (record.dateTimeCreated));
    return song;
}

// The session of the golden file: two songs with awkward texts and an edited
// volume envelope, a scratch mix and an edited tempo map.
inline session::DocumentRecord goldenDocument()
{
    session::DocumentRecord d;
    d.versionString = "1.2.24";

    auto first = songRecord ("/music/rock", "a.mp3");
    first.track = toWxString (juce::CharPointer_UTF8 ("Rock <&> \"Roll\" 'n' B\xc3\xa9" "b\xc3\xa9"));
    first.artist = toWxString (juce::CharPointer_UTF8 ("Bj\xc3\xb6rk & \xe6\x9d\xb1\xe4\xba\xac"));
    first.comments = "two\nlines ";
    first.genre = "  padded  ";
    first.keyIndex = 3;
    first.keyName = "C Maj";
    first.peak = 30000;
    auto second = songRecord ("/music/other dir", "b & c.flac", 6);
    second.track = toWxString (juce::CharPointer_UTF8 ("Clef \xf0\x9d\x84\x9e and note \xf0\x9f\x8e\xb5"));
    second.beattime = 468750.0;
    second.inProgress = 6;

    auto a = songItem (first);
    a.setGain (0.5f);
    a.setPitch (1.25f);
    if (auto volume = a.getAutomationPath (AutomationType::volume))
    {
        volume->addPoint (16.0, 0.1);
        volume->addPoint (20.0, 1e-05);
    }
    auto b = songItem (second);

    d.arrangement.songs = { session::recordFromSong (a), session::recordFromSong (b) };
    d.arrangement.selectedMix = 0;

    auto& m = d.arrangement.mixInfo;
    m.MixPoints = { 32.5 };
    m.MixLengths = { 16.0 };
    auto scratch = songRecord ("/usr/share/scratch", "Fresh Chirp.wav", 4);
    scratch.index = 7;
    scratch.beatoffset = 4100000;
    m.Scratches[0] = scratch;
    m.CueAdjusts = { 16 };
    m.FadeInTypes = { 2 };
    m.FadeOutTypes = { 3 };
    m.CrossfadeLinks = { false };
    m.ScratchVolumes = { 0.1 };

    TrackItem master (TrackItem::masterTrack);
    auto* map = master.getTempoMap();
    map->setMapChangedQuietly (true);
    map->addPoint (64.0, std::log10 (128.0));
    d.arrangement.masterTrack = session::recordFromTrack (master);
    return d;
}
} // namespace session_testing

#include "mix/ArrangementManagerListener.h"
#include "mix/SessionFileDocument.h"

namespace session_testing
{
// The session document as the tasks see it.
struct TestDocument : SessionFileDocument
{
    juce::String version = "1.2.24", title;
    juce::String getSessionVersionString() const override { return version; }
    void setSessionVersionString (const juce::String& v) override { version = v; }
    juce::String getSessionTitle() const override { return title; }
};

// Counts the reload messages.
struct ReloadCounter : ArrangementManagerListener
{
    ReloadCounter() : ArrangementManagerListener (false) { ArrangementManager::getInstance()->addListener (this); }
    ~ReloadCounter() override { ArrangementManager::getInstance()->removeListener (this); }
    void arrangementReloaded() override { ++reloads; }
    int reloads = 0;
};

// Files whose names our replacing writers give their temporaries, in a folder.
inline int countTemporaries (const juce::File& folder)
{
    int n = 0;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        n += ReplacingFileWriter::isTemporaryFileName (f.getFileName()) ? 1 : 0;
    return n;
}
} // namespace session_testing

namespace session_testing
{
// Runs `body` in a child process under a resource limit; true when it returned
// true. A write past a file size limit fails instead of raising the signal.
inline bool runInChildUnderLimit (int resource, rlim_t limit, const std::function<bool()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit l { limit, limit };
        setrlimit ((__rlimit_resource) resource, &l);
        bool ok = false;
        try
        {
            ok = body();
        }
        catch (...)
        {
        }
        _exit (ok ? 0 : 1);
    }
    int status = 0;
    return waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// The process's address space now, in bytes.
inline rlim_t addressSpaceBytes()
{
    std::ifstream statm ("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE);
}
} // namespace session_testing
