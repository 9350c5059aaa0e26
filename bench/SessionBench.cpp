// The session file of a full evening: 100 five-minute songs at 128 BPM, each
// with four edited envelopes, saved and loaded through the arrangement.
// Goal: save and load each under 100 ms. The peer is Boost 1.74's own wide
// XML archive writing and reading the same tree (our format alone beside it).
// The zip of the songs is measured against copying the same bytes, plainly and
// as the zip is written (beside the target, flushed and synced).
#include <benchmark/benchmark.h>

#include "BenchFixtures.h"
#include "common/ReplacingFileWriter.h"
#include "common/TextBridge.h"
#include "library/LibraryManager.h"
#include "mix/ArrangementManager.h"
#include "mix/LoadSessionFile.h"
#include "mix/SaveSessionFile.h"
#include "mix/SessionArrangement.h"
#include "mix/SessionFormat.h"
#include "mix/ZipTask.h"
#include "mix/BoostSessionModel.h"

#include <chrono>
#include <fstream>

namespace
{
constexpr int songCount = 100;

juce::File benchFolder()
{
    // Being static, the folder is emptied once, at the first call. Later calls find the files that
    // earlier benchmarks wrote.
    static const auto folder = bench_support::emptiedTempFolder ("torvo-session-bench");
    return folder;
}

// Stands in for the open document with fixed answers. Loading a file cannot change the version the
// next save writes, because the setter ignores it.
struct BenchDocument : SessionFileDocument
{
    // The same string is passed to captureDocument below; keep them equal, so that our file and
    // Boost's describe the same document.
    juce::String getSessionVersionString() const override { return "1.2.24"; }
    void setSessionVersionString (const juce::String&) override {}
    juce::String getSessionTitle() const override { return "Evening"; }
};

// The arrangement of 100 songs, built once.
ArrangementManager& fullArrangement()
{
    createWxAppInstance();
    auto& arrangement = *ArrangementManager::getInstance();
    if (arrangement.getMasterTrack() == nullptr)
        arrangement.createMasterTrack();
    // Only the count is checked. After a load benchmark the 100 songs read back from the file are
    // therefore kept as they are, while an arrangement emptied by the zip benchmark is built anew.
    if (arrangement.getNumSongs() == songCount)
        return arrangement;
    arrangement.deleteAllSongs();
    auto songs = bench_support::analysedSongsIn (benchFolder(), songCount);
    // Each envelope gets eight points, at beats 64, 128 and on to 512. Their values run 0.25, 0.5,
    // 0.75, 0 and then repeat, so neighbouring points always differ.
    for (auto* song : songs)
        for (int type : { AutomationType::volume, AutomationType::lowGain, AutomationType::midGain, AutomationType::highGain })
            if (auto path = song->getAutomationPath (type))
                for (int p = 1; p < 9; ++p)
                    path->addPoint (p * 64.0, 0.25 * (p % 4));
    arrangement.insertSongsAt (0, songs, true, false);
    return arrangement;
}

// The fields are copied by hand. One added to the session format must be added here and in the
// Boost model too, or the two formats no longer write the same data. Texts become std::wstring for
// the wide archive.
boost_session::SongInfo toBoost (const songinfo_t& s)
{
    boost_session::SongInfo b;
    b.track = s.track.ToStdWstring();
    b.artist = s.artist.ToStdWstring();
    b.album = s.album.ToStdWstring();
    b.name = s.location.name.ToStdWstring();
    b.path = s.location.path.ToStdWstring();
    b.created = s.dateTimeCreated.ToStdWstring();
    b.keyName = s.keyName.ToStdWstring();
    b.comments = s.comments.ToStdWstring();
    b.genre = s.genre.ToStdWstring();
    b.keyIndex = s.keyIndex;
    b.length = s.length;
    b.beatoffset = s.beatoffset;
    b.beattime = s.beattime;
    b.barVector = s.barVector;
    b.peak = s.peak;
    b.bits = s.bitsPerSample;
    b.rate = s.sampleRate;
    b.channels = s.numChannels;
    return b;
}

std::vector<boost_session::Path> toBoost (const std::vector<session::PathRecord>& paths)
{
    std::vector<boost_session::Path> result;
    for (const auto& p : paths)
    {
        boost_session::Path b;
        b.controlType = p.stored.controlType;
        // The values are matched to the members by position. Swapping two numbers here would still
        // compile and quietly write them under each other's names.
        b.automation = { p.stored.controlType, p.stored.minValue, p.stored.maxValue, p.stored.oneBeat,
                         p.stored.maxBeat, p.stored.points, p.stored.editing, p.stored.visible };
        b.mapChanged = p.mapChanged;
        result.push_back (b);
    }
    return result;
}

// Walks the record from the top: each song with its info and paths, then the mix settings, then
// the master track's paths. The result is a full copy, so it does not depend on the record
// afterwards.
boost_session::Document toBoost (const session::DocumentRecord& d)
{
    boost_session::Document b;
    b.applicationName = d.applicationName;
    b.versionString = d.versionString;
    b.versionNumber = d.versionNumber;
    for (const auto& s : d.arrangement.songs)
    {
        boost_session::Song song;
        song.info = toBoost (s.info);
        song.gain = s.gain;
        song.pitch = s.pitch;
        song.beatVector = s.beatVector;
        song.bpmVector = s.bpmVector;
        song.oneBeatIndex = s.oneBeatIndex;
        song.lastBarIndex = s.lastBarIndex;
        song.paths = toBoost (s.paths);
        b.arrangement.songs.push_back (song);
    }
    // These lists belong to the arrangement as a whole, so they are copied once, outside the song
    // loop.
    const auto& m = d.arrangement.mixInfo;
    auto& bm = b.arrangement.mixInfo;
    bm.mixPoints = m.MixPoints;
    bm.mixLengths = m.MixLengths;
    bm.cueAdjusts = m.CueAdjusts;
    bm.fadeIn = m.FadeInTypes;
    bm.fadeOut = m.FadeOutTypes;
    bm.links = m.CrossfadeLinks;
    bm.scratchVolumes = m.ScratchVolumes;
    b.arrangement.selectedMix = d.arrangement.selectedMix;
    b.arrangement.masterTrack.paths = toBoost (d.arrangement.masterTrack.paths);
    return b;
}

// The arrangement's tree through Boost's archive (captured as our save does).
void writeBoostSession (const juce::File& file)
{
    // Capturing reads the current arrangement, which must be filled before this call. A caller
    // that times this function also times the capture and the copy into Boost's types, not the
    // archive alone.
    const auto tree = toBoost (session::captureDocument ("1.2.24"));
    std::wofstream out (file.getFullPathName().toStdString());
    // Declared after the stream, so it is destroyed first. The archive writes its closing tag in
    // its destructor and needs the stream still open for that.
    boost::archive::xml_woarchive archive (out);
    // The load benchmark must read with this same name, since Boost's XML archive compares the
    // tags when loading.
    archive << boost::serialization::make_nvp ("MixSessionDocument", tree);
}

template <typename Body>
double millisecondsOf (Body&& body)
{
    // Wall time from a steady clock, so waiting for the disk counts, and a change of the system
    // time does not disturb it.
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

void BM_SessionSave100 (benchmark::State& state)
{
    // Called before the loop, so building the songs is in none of the figures.
    fullArrangement();
    BenchDocument document;
    const auto file = benchFolder().getChildFile ("Evening.msf");
    const auto boostFile = benchFolder().getChildFile ("boost.msf");
    double ours = 0, boost = 0, capture = 0, format = 0;
    for (auto _ : state)
    {
        // This is the whole save, file included. The capture and format steps below are run again
        // separately to show how much of it each takes.
        ours += millisecondsOf ([&] {
            if (saveSessionToFile (file, document).isNotEmpty())
                state.SkipWithError ("save failed");
        });
        // A new record for each pass, so that freeing the previous one does not fall into the
        // capture time. It is declared outside the lambda because the format step needs it
        // afterwards.
        session::DocumentRecord record;
        capture += millisecondsOf ([&] { record = session::captureDocument ("1.2.24"); });
        format += millisecondsOf ([&] { benchmark::DoNotOptimize (session::writeDocument (record)); });
        boost += millisecondsOf ([&] { writeBoostSession (boostFile); });
    }
    const auto n = (double) state.iterations();
    state.counters["ours_ms"] = ours / n;
    state.counters["capture_ms"] = capture / n;
    state.counters["format_ms"] = format / n;
    state.counters["boost_ms"] = boost / n;
    // Above 1 our save is the faster: 300 ms against 60 ms gives 5.
    state.counters["boost_over_ours"] = boost / ours;
    state.counters["file_MB"] = (double) file.getSize() / 1e6;
}
BENCHMARK (BM_SessionSave100)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_SessionLoad100 (benchmark::State& state)
{
    auto& arrangement = fullArrangement();
    BenchDocument document;
    const auto file = benchFolder().getChildFile ("Evening.msf");
    // Both files are written here, so this benchmark also runs without the save benchmark. It must
    // happen before the loop, which empties the arrangement that both are made from.
    saveSessionToFile (file, document);
    const auto boostFile = benchFolder().getChildFile ("boost.msf");
    writeBoostSession (boostFile);
    double ours = 0, parse = 0, boost = 0;
    for (auto _ : state)
    {
        // Emptied before the clock starts, so each load begins with no songs and clearing the old
        // ones is not charged to it.
        arrangement.deleteAllSongs();
        ours += millisecondsOf ([&] {
            if (loadSessionFromFile (file, document).isNotEmpty())
                state.SkipWithError ("load failed");
        });
        // Read before the clock starts, so our parse figure covers only the work on bytes in
        // memory. Boost's figure below also includes opening and reading its file.
        std::string bytes;
        {
            juce::MemoryBlock block;
            file.loadFileAsData (block);
            bytes.assign (static_cast<const char*> (block.getData()), block.getSize());
        }
        parse += millisecondsOf ([&] { benchmark::DoNotOptimize (session::readDocument (bytes)); });
        boost += millisecondsOf ([&] {
            // Declared inside the timed body, so building and freeing the tree count, as they do
            // for the temporary that readDocument returns.
            boost_session::Document tree;
            std::wifstream in (boostFile.getFullPathName().toStdString());
            boost::archive::xml_wiarchive archive (in);
            archive >> boost::serialization::make_nvp ("MixSessionDocument", tree);
            benchmark::DoNotOptimize (tree);
        });
    }
    const auto n = (double) state.iterations();
    state.counters["ours_ms"] = ours / n;
    state.counters["ours_parse_only_ms"] = parse / n;
    state.counters["boost_parse_only_ms"] = boost / n;
    state.counters["boost_over_ours_parse"] = boost / parse;
}
BENCHMARK (BM_SessionLoad100)->Unit (benchmark::kMillisecond)->Iterations (10);

// Four 32 MB songs zipped, against copying the same files.
void BM_SessionZip (benchmark::State& state)
{
    createWxAppInstance();
    auto& arrangement = *ArrangementManager::getInstance();
    if (arrangement.getMasterTrack() == nullptr)
        arrangement.createMasterTrack();
    arrangement.deleteAllSongs();
    const auto songs = benchFolder().getChildFile ("zip-songs");
    songs.createDirectory();
    juce::OwnedArray<SongItem> items;
    // The fixed seed gives the same bytes in every run. Random bits do not compress, so the zip
    // has to carry about as much data as the copies.
    juce::Random random (7);
    juce::int64 bytes = 0;
    for (int i = 0; i < 4; ++i)
    {
        const auto file = songs.getChildFile ("big" + juce::String (i) + ".mp3");
        // 32 << 20 is 33,554,432 bytes, so the four files come to about 134.2 MB in the decimal
        // megabytes used for the rates.
        juce::MemoryBlock block (32 << 20);
        random.fillBitsRandomly (block.getData(), block.getSize());
        file.replaceWithData (block.getData(), block.getSize());
        bytes += (juce::int64) block.getSize();
        // The file holds random bits and not audio, so the song's details come from a ready-made
        // record instead of an analysis.
        items.add (new SongItem (-1, testing_support::analysedSongRecord (i, file)));
    }
    arrangement.insertSongsAt (0, items, true, false);
    BenchDocument document;
    const auto zip = benchFolder().getChildFile ("Evening.zip");
    const auto copies = benchFolder().getChildFile ("copies");
    double zipping = 0, copying = 0, syncedCopying = 0;
    for (auto _ : state)
    {
        zipping += millisecondsOf ([&] {
            if (ZipTask::writeZip (zip, document).isNotEmpty())
                state.SkipWithError ("zip failed");
        });
        // Cleared outside the timing, so the plain copy always creates new files. The synced copy
        // then runs over the files the plain copy has just left, and so replaces existing ones.
        copies.deleteRecursively();
        copies.createDirectory();
        copying += millisecondsOf ([&] {
            for (const auto& f : songs.findChildFiles (juce::File::findFiles, false))
                f.copyFileTo (copies.getChildFile (f.getFileName()));
        });
        // The same copies written as the zip is: beside the target, flushed and synced.
        syncedCopying += millisecondsOf ([&] {
            for (const auto& f : songs.findChildFiles (juce::File::findFiles, false))
            {
                // One writer for each file, so every file is committed separately and pays for its
                // own sync.
                ReplacingFileWriter writer (copies.getChildFile (f.getFileName()));
                juce::FileInputStream in (f);
                if (auto* out = writer.getStream())
                    out->writeFromInputStream (in, -1);
                // The commit belongs inside the timing, since flushing and syncing are the cost
                // that this variant adds to the plain copy.
                writer.commit();
            }
        });
    }
    const auto n = (double) state.iterations();
    const auto megabytes = (double) bytes / 1e6;
    // The total is divided by the passes and turned into seconds first: 134.2 MB in an average of
    // 500 ms is about 268 MB/s.
    state.counters["zip_MBps"] = megabytes / (zipping / n / 1000.0);
    state.counters["copy_MBps"] = megabytes / (copying / n / 1000.0);
    state.counters["synced_copy_MBps"] = megabytes / (syncedCopying / n / 1000.0);
    // A ratio of speeds, which is why the times stand the other way round: 0.5 means the zip takes
    // twice as long as the copy.
    state.counters["zip_over_copy"] = copying / zipping;
    state.counters["zip_over_synced_copy"] = syncedCopying / zipping;
    // Leaves no songs that point at the random files, and makes the next call of fullArrangement
    // build its own 100.
    arrangement.deleteAllSongs();
}
BENCHMARK (BM_SessionZip)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
