/*
 * Runs the song analysis on real files and checks what it writes into the song, reports as
 * progress, logs and returns. Audio is generated, or built by hand as clicks, tones or silence,
 * and written to a folder under the home directory; songFor wraps the file in a song whose
 * analysis state selects the passes: 1 for a new song, 2 for tempo, 4 for key, 6 for both. The
 * tempo pass comes before the key pass, and a detector handed in by the caller keeps its audio
 * between runs. Where exact marks matter, a fake tracker supplies them. Failed or cancelled
 * re-analyses must leave the earlier results in place.
 */
#include "library/analysis/AudioAnalyzer.h"
#include "library/analysis/KeyDetector.h"
#include "library/SongItem.h"
#include "common/TextBridge.h"
#include "support/CommandFixtures.h"
#include "support/FakeBeatTracker.h"
#include "support/SongGenerator.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace testing_support;

namespace
{
juce::File songFolder()
{
    auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("songs");
    f.createDirectory();
    return f;
}

// The record keeps folder and file name apart, so the path is split here. State 1 stands for a new
// song, which gets both passes.
SongItem songFor (const juce::File& file, int state = 1)
{
    songinfo_t info;
    info.location.path = toWxString (file.getParentDirectory().getFullPathName());
    info.location.name = toWxString (file.getFileName());
    info.inProgress = state;
    return SongItem (1, info);
}

// A WAV header for a file of silence whose body is left sparse: only the header is read.
juce::File silentWav (const juce::String& name, int64_t frames, int sampleRate = 44100, int channels = 1)
{
    const auto file = songFolder().getChildFile (name);
    file.deleteFile();
    // Two bytes per sample, as the header announces 16 bits: a stereo frame takes 4 bytes.
    const int bytesPerFrame = 2 * channels;
    const auto dataBytes = (uint32_t) (frames * bytesPerFrame);
    // The stream writes its numbers in little-endian order, which is what WAV requires. The fields
    // below add up to the 44 bytes counted when the file is resized.
    juce::MemoryOutputStream h;
    h.write ("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    h.writeInt ((int) (36 + dataBytes));
    h.write ("WAVEfmt ", 8);
    h.writeInt (16);
    h.writeShort (1);
    h.writeShort ((short) channels);
    h.writeInt (sampleRate);
    h.writeInt (sampleRate * bytesPerFrame);
    h.writeShort ((short) bytesPerFrame);
    h.writeShort (16);
    h.write ("data", 4);
    h.writeInt ((int) dataBytes);
    file.replaceWithData (h.getData(), h.getDataSize());
    // Growing the file fills it with zeros, which are silence in 16-bit samples, so the length
    // matches the header without long writes.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (uintmax_t) (44 + dataBytes));
    return file;
}

juce::File writeSong (const GeneratedSong& song, const juce::String& name, int bits = 16)
{
    const auto file = songFolder().getChildFile (name);
    // EXPECT, not ASSERT: a fatal assertion returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE (writeWavFile (song, file, bits));
    return file;
}

// Records every progress call; stops when told to.
struct RecordingCallback : public Functor
{
    std::vector<int> percents;
    // The count is taken after the call is recorded: with 3, the fourth call is the first to
    // answer stop, and percents then holds four entries. From then on shouldCancel answers true as
    // well.
    int stopAtCall = -1;         // answer stop on this call (0-based); -1 never
    // Asks for the stop through shouldCancel alone, so an analysis can be refused before it
    // reports any progress.
    bool cancelBeforeStart = false;
    int polls = 0;

    bool operator() (int percent) override
    {
        percents.push_back (percent);
        return stopAtCall >= 0 && (int) percents.size() > stopAtCall;
    }
    bool shouldCancel() override
    {
        ++polls;
        return cancelBeforeStart || (stopAtCall >= 0 && (int) percents.size() > stopAtCall);
    }
};

// Clicks of one level at a fixed spacing from a first frame, in silence.
juce::File clickSong (const juce::String& name, int frames, int first, int spacing, float level)
{
    // The audio is filled in by hand and the other members keep their defaults, so a click song
    // offers no expected bar times to compare with.
    GeneratedSong g;
    g.audio.setSize (1, frames);
    g.audio.clear();
    for (int i = first; i < frames; i += spacing)
        g.audio.setSample (0, i, level);
    return writeSong (g, name);
}

// The default of 24 s lies above the 20 s below which validation refuses a song.
SongRecipe shortSong (double bpm, DrumStyle drums, int key, juce::uint32 seed, double seconds = 24.0)
{
    return makeRecipe (bpm, drums, key, seed, seconds);
}
} // namespace

TEST (AudioAnalyzer, ValidationLimitsAndMessages)
{
    struct Case
    {
        const char* name;
        int64_t frames;
        int rate, channels;
        const char* reason;   // empty: accepted
        int64_t length;
    };
    // Lengths from 20 s to 20 minutes are accepted, both ends included, and stored in whole
    // microseconds with the fraction cut off. 882000 / 44100 is exactly 20 s; one frame less gives
    // 19999977.3, stored as 19999977. Mono and stereo pass, six channels do not.
    const Case cases[] = {
        { "twenty.wav", 882000, 44100, 1, "", 20000000 },
        { "short.wav", 881999, 44100, 1, "Song Length too small", 19999977 },
        { "longest.wav", 52920000, 44100, 1, "", 1200000000 },
        { "long.wav", 52920001, 44100, 1, "Song Length too large", 1200000022 },
        { "rate.wav", 48000 * 180, 48000, 2, "Sample Rate not supported", 180000000 },
        { "short48.wav", 48000 * 10, 48000, 2, "Song Length too small", 10000000 }, // length is checked first
        { "six.wav", 44100 * 25, 44100, 6, "Number of Channels not supported", 25000000 },
        { "stereo.WAV", 44100 * 25, 44100, 2, "", 25000000 },
    };
    for (const auto& c : cases)
    {
        const auto file = silentWav (c.name, c.frames, c.rate, c.channels);
        // Made anew for each case, so its lines hold the messages of that case alone.
        CapturingLogger log;
        auto song = songFor (file);
        AudioAnalyzer analyzer (file, nullptr);
        analyzer.validateSong (song, nullptr);
        EXPECT_EQ (analyzer.isReady(), juce::String (c.reason).isEmpty()) << c.name;
        // The format fields are filled in for refused songs too, so the record tells what was
        // found even when the analyzer is not ready.
        EXPECT_EQ (song.getLength(), c.length) << c.name;
        EXPECT_EQ ((int) song.getSampleRate(), c.rate) << c.name;
        EXPECT_EQ ((int) song.getNumChannels(), c.channels) << c.name;
        EXPECT_EQ ((int) song.getBitsPerSample(), 16) << c.name;
        if (juce::String (c.reason).isEmpty())
            EXPECT_TRUE (log.lines.isEmpty()) << c.name;
        else
            EXPECT_EQ (log.lines, juce::StringArray ("Analysis Failed: " + juce::String (c.name) + " - " + c.reason)) << c.name;
    }
}

// A compressed reader delivers 44100 Hz; validation goes by the file's own rate.
TEST (AudioAnalyzer, CompressedFileAt48kIsRefused)
{
    // 25 s is long enough to pass the length check, which comes first; the rate is then the one
    // reason left for refusing the song.
    const auto wav = silentWav ("at48k.wav", 48000 * 25, 48000, 2);
    const auto mp3 = wav.withFileExtension ("mp3");
    ASSERT_EQ (testing_support::runCommand ({ "lame", "--quiet", wav.getFullPathName(), mp3.getFullPathName() }), 0);
    CapturingLogger log;
    auto song = songFor (mp3);
    AudioAnalyzer analyzer (mp3, nullptr);
    analyzer.validateSong (song, nullptr);
    EXPECT_FALSE (analyzer.isReady());
    EXPECT_EQ ((int) song.getSampleRate(), 48000);
    EXPECT_EQ (log.lines, juce::StringArray ("Analysis Failed: at48k.mp3 - Sample Rate not supported"));
}

TEST (AudioAnalyzer, FilesWithoutAReader)
{
    for (auto name : { "notes.xyz", "noextension", "missing.wav", "broken.wav" })
    {
        const auto file = songFolder().getChildFile (name);
        // Three names get a file of plain text: two without a known audio extension, and one that
        // looks like a WAV but cannot be parsed. The fourth must stay absent.
        if (juce::String (name) != "missing.wav")
            file.replaceWithText ("no audio here");
        auto song = songFor (file);
        // A made-up length shows that validation resets it to 0 when there is no reader.
        song.setLength (123);
        CapturingLogger log;
        AudioAnalyzer analyzer (file, nullptr);
        EXPECT_FALSE (analyzer.hasReader()) << name;
        EXPECT_EQ (analyzer.getFilePath(), file.getFullPathName());
        analyzer.validateSong (song, nullptr);
        EXPECT_FALSE (analyzer.isReady());
        EXPECT_EQ (song.getLength(), 0);
        EXPECT_EQ (log.lines, juce::StringArray ("Analysis Failed: " + juce::String (name) + " - File reader could not be opened"));
    }
}

TEST (AudioAnalyzer, FailureLogLine)
{
    CapturingLogger log;
    auto song = songFor (songFolder().getChildFile ("Some Song.mp3"));
    // An empty reason drops the dash as well, so the line ends with the file name.
    logAnalysisFailure (song, {});
    logAnalysisFailure (song, "Songs must be at least 8 bars long to be imported into Torvo!");
    EXPECT_EQ (log.lines, juce::StringArray ({ "Analysis Failed: Some Song.mp3",
                                               "Analysis Failed: Some Song.mp3 - Songs must be at least 8 bars long to be imported into Torvo!" }));
}

TEST (AudioAnalyzer, PeakAsASampleValue)
{
    // Scales by 32767 and cuts off the fraction: 0.5 gives 16383.5, stored as 16383. Louder values
    // stop at 32767; negative ones and NaN give 0.
    const std::pair<float, int> cases[] = { { 0.0f, 0 },      { 0.5f, 16383 }, { 1.0f, 32767 },
                                            { 1.5f, 32767 },  { 40.0f, 32767 }, { -1.0f, 0 },
                                            { std::nanf (""), 0 } };
    for (auto [peak, value] : cases)
        EXPECT_EQ (peakToSampleValue (peak), value) << peak;
}

TEST (AudioAnalyzer, PeakOfFullScaleAndLouderFiles)
{
    auto base = generateSong (shortSong (120.0, DrumStyle::fourOnTheFloor, 3, 1, 21.0));
    struct Case { float scale; int bits; int expected; };
    // A float file past full scale must not wrap to a negative peak.
    const Case cases[] = { { 1.0f, 32, 32767 }, { 1.5f, 32, 32767 }, { 0.5f, 32, 16383 } };
    for (auto c : cases)
    {
        auto song = base;
        // Brings the loudest sample to exactly c.scale: a magnitude of 0.75 with scale 1.5 gives a
        // gain of 2. Each case works on its own copy, so gains do not pile up.
        const float gain = c.scale / song.audio.getMagnitude (0, song.audio.getNumSamples());
        song.audio.applyGain (gain);
        const auto file = writeSong (song, "peak.wav", c.bits);
        auto item = songFor (file);
        RecordingCallback callback;
        ASSERT_EQ (analyseSongFile (file, item, callback, nullptr), 0);
        EXPECT_NEAR (item.getPeak(), c.expected, 1) << c.scale;
        EXPECT_GE (item.getPeak(), 0);
    }
}

// The whole analysis of a new song: the tempo a DJ counts, the first bar line on the first
// loud downbeat, every bar line on a bar of the music, and the key.
TEST (AudioAnalyzer, NewSongsAreAnalysedAccurately)
{
    struct Case { double bpm; DrumStyle drums; int key; int intro; double leadIn; };
    const Case cases[] = {
        { 124.0, DrumStyle::fourOnTheFloor, 10, 0, 0.0 },
        { 174.0, DrumStyle::twoStep, 16, 2, 0.0 },
        { 90.0, DrumStyle::backbeat, 5, 0, 0.37 },
        { 128.0, DrumStyle::fourOnTheFloor, 20, 4, 0.0 },   // a beatless intro of four bars
        { 72.5, DrumStyle::breakbeat, 13, 1, 0.8 },
    };
    int seed = 11;
    for (const auto& c : cases)
    {
        // At 72.5 BPM a bar lasts 3.31 s, so 36 s leave room for the eight bars wanted below even
        // after an intro bar and the lead-in. The seed is raised here, before the name is built:
        // the song made with seed 11 is stored as song12.wav.
        auto r = shortSong (c.bpm, c.drums, c.key, (juce::uint32) seed++, 36.0);
        r.introBars = c.intro;
        r.leadInSeconds = c.leadIn;
        const auto generated = generateSong (r);
        const auto file = writeSong (generated, "song" + juce::String (seed) + ".wav");
        auto song = songFor (file);
        RecordingCallback callback;
        ASSERT_EQ (analyseSongFile (file, song, callback, nullptr), 0) << describeRecipe (r);

        EXPECT_NEAR (song.getBpm(), c.bpm, 0.05) << describeRecipe (r);
        EXPECT_NEAR (song.getBeatOffset() / 1.0e6, generated.firstDrumBarSeconds, 0.020) << describeRecipe (r);
        // Four beats to the bar. The tolerance below is divided by this length because positions
        // are compared in bars: at 124 BPM a bar is 1.935 s, so 20 ms become 0.0103 bars.
        const double bar = 4.0 * generated.secondsPerBeat;
        for (auto b : song.getBarVector())
        {
            const double bars = (b / 1.0e6 - generated.firstBarSeconds) / bar;
            EXPECT_NEAR (bars, std::round (bars), 0.020 / bar) << describeRecipe (r);
        }
        EXPECT_EQ (song.getKeyIndex(), c.key) << describeRecipe (r);
        EXPECT_EQ (song.getKeyName(), KeyDetector::keyName (c.key));
        // Bar lines enclose one bar fewer than their number, so eight bars need nine lines.
        EXPECT_GE ((int) song.getBarVector().size() - 1, 8);
        // Ties the beat and bar grids together: the first bar line lies on the "one" beat and each
        // further line four beats later. From beat 4, nine lines end at beat 4 + 4 * 8 = 36.
        EXPECT_EQ (song.getLastBarIndex(), song.getOneBeatIndex() + 4 * ((int) song.getBarVector().size() - 1));
        // The two vectors run in parallel, with one tempo value for each beat.
        EXPECT_EQ (song.getBeatVector().size(), song.getBpmVector().size());
        EXPECT_GT (song.getPeak(), 28000);

        // Progress: tempo pass below 50 and only on change, then the key pass up to below 100.
        ASSERT_FALSE (callback.percents.empty());
        // Progress must not step back where the key pass takes over from the tempo pass.
        EXPECT_TRUE (std::is_sorted (callback.percents.begin(), callback.percents.end()));
        EXPECT_LT (callback.percents.back(), 100);
        EXPECT_GT (callback.percents.back(), 90);
        EXPECT_GT (callback.percents.front(), 0);
    }
}

TEST (AudioAnalyzer, CancelledBeforeTheWorkBegins)
{
    const auto file = writeSong (generateSong (shortSong (120.0, DrumStyle::fourOnTheFloor, 0, 2)), "c.wav");
    auto song = songFor (file);
    // The text and the date serve as markers: a run cancelled this early must not stamp the song
    // as newly added.
    song.setDateTimeCreated ("then");
    const auto added = song.getDateAdded();
    // Without the pause a fresh stamp could equal the old one and go unnoticed.
    juce::Thread::sleep (5);
    RecordingCallback callback;
    callback.cancelBeforeStart = true;
    EXPECT_EQ (analyseSongFile (file, song, callback, nullptr), analysisFailedStatus);
    EXPECT_EQ (song.getDateAdded(), added);
    EXPECT_EQ (song.getDateTimeCreated(), "then");
    EXPECT_TRUE (callback.percents.empty());
}

TEST (AudioAnalyzer, CancelledDuringTheTempoPass)
{
    const auto file = writeSong (generateSong (shortSong (120.0, DrumStyle::fourOnTheFloor, 0, 2)), "c.wav");
    auto song = songFor (file);
    RecordingCallback callback;
    callback.stopAtCall = 3;
    // Left null on purpose: the address of an empty pointer is allowed, and the analysis then
    // works with a detector of its own.
    BpmDetector::Ptr detector;
    EXPECT_EQ (analyseSongFile (file, song, callback, &detector), analysisFailedStatus);
    // Tempo and key still have their unset values, 0 and -1: a stop in the first pass writes no
    // tempo and starts no key pass.
    EXPECT_EQ (song.getBeatTime(), 0.0);
    EXPECT_EQ (song.getKeyIndex(), -1);
    EXPECT_EQ (callback.percents.size(), 4u);
}

namespace
{
// An analysed song: its analysis stamped in by a first run.
struct AnalysedSong
{
    GeneratedSong generated;
    juce::File file;
    SongItem song;
};

AnalysedSong analysedSong (const SongRecipe& r, const juce::String& name)
{
    AnalysedSong a { generateSong (r), {}, {} };
    a.file = writeSong (a.generated, name);
    a.song = songFor (a.file);
    RecordingCallback callback;
    EXPECT_EQ (analyseSongFile (a.file, a.song, callback, nullptr), 0);
    // State 0 marks the analysis as finished; tests set 2, 4 or 6 on a copy to ask for a
    // re-analysis.
    a.song.setAnalysisState (0);
    return a;
}
} // namespace

TEST (AudioAnalyzer, ReanalysisRunsTheAskedPassesOnly)
{
    auto a = analysedSong (shortSong (126.0, DrumStyle::fourOnTheFloor, 8, 3), "re.wav");
    // A fixed copy to compare with; each part below starts from it, so no part sees changes made
    // by another.
    const auto analysed = a.song;

    // Key only (4): the grid stays; the key pass counts from 0 with weight 100.
    auto song = analysed;
    // Clears the key, so that the 8 found below must come from this run.
    song.setKeyIndex (-1);
    song.setAnalysisState (4);
    RecordingCallback keyOnly;
    ASSERT_EQ (analyseSongFile (a.file, song, keyOnly, nullptr), 0);
    EXPECT_EQ (song.getKeyIndex(), 8);
    EXPECT_EQ (song.getBeatTime(), analysed.getBeatTime());
    EXPECT_EQ (song.getBeatOffset(), analysed.getBeatOffset());
    EXPECT_EQ (song.getBarVector(), analysed.getBarVector());
    EXPECT_EQ (song.getBeatVector(), analysed.getBeatVector());
    EXPECT_EQ (keyOnly.percents.front(), 0);
    EXPECT_GT (keyOnly.percents.back(), 90);
    // The key pass reports once per block of 16384 frames, and a part block at the end counts as
    // one: 24 s at 44100 Hz are 1058400 frames, or 64.6 blocks, giving 65 calls.
    const int blocks = (int) std::ceil (a.generated.audio.getNumSamples() / 16384.0);
    EXPECT_EQ ((int) keyOnly.percents.size(), blocks);

    // Tempo only (2): the key stays.
    song = analysed;
    // Both values are wrong on purpose: the key must still be 5 afterwards, though the song is in
    // key 8, while the beat time must be replaced.
    song.setKeyIndex (5);
    song.setBeatTime (1.0);
    song.setAnalysisState (2);
    RecordingCallback tempoOnly;
    ASSERT_EQ (analyseSongFile (a.file, song, tempoOnly, nullptr), 0);
    EXPECT_EQ (song.getKeyIndex(), 5);
    EXPECT_NEAR (song.getBpm(), 126.0, 0.05);
    // The tempo pass stays in the lower half of the scale even when no key pass follows it.
    EXPECT_TRUE (std::all_of (tempoOnly.percents.begin(), tempoOnly.percents.end(), [] (int p) { return p > 0 && p < 50; }));

    // Both (6). A re-analysis keeps the date the song was added.
    song = analysed;
    // The states combine as bits: 6 is 2 for the tempo plus 4 for the key.
    song.setAnalysisState (6);
    song.setDateTimeCreated ("added long ago");
    const auto added = song.getDateAdded();
    juce::Thread::sleep (5);
    RecordingCallback both;
    ASSERT_EQ (analyseSongFile (a.file, song, both, nullptr), 0);
    EXPECT_EQ (song.getKeyIndex(), 8);
    EXPECT_EQ (song.getBarVector(), analysed.getBarVector());
    EXPECT_EQ (song.getDateAdded(), added);
    EXPECT_EQ (song.getDateTimeCreated(), "added long ago");
}

TEST (AudioAnalyzer, FailedReanalysisKeepsTheEarlierAnalysisAndFails)
{
    auto a = analysedSong (shortSong (132.0, DrumStyle::breakbeat, 14, 4), "keep.wav");
    const auto analysed = a.song;

    // The file can no longer be read: refused, reported, nothing of the analysis lost.
    a.file.replaceWithText ("broken now");
    for (int state : { 2, 4, 6 })
    {
        // A fresh copy per state, so damage done in one round cannot hide in the next.
        auto song = analysed;
        song.setAnalysisState (state);
        RecordingCallback callback;
        CapturingLogger log;
        EXPECT_EQ (analyseSongFile (a.file, song, callback, nullptr), analysisFailedStatus) << state;
        // A missing reader sets the length to 0 during validation, so this holds just because the
        // earlier values survive the refusal.
        EXPECT_EQ (song.getLength(), analysed.getLength());
        EXPECT_EQ (song.getBeatTime(), analysed.getBeatTime());
        EXPECT_EQ (song.getBarVector(), analysed.getBarVector());
        EXPECT_EQ (song.getBeatVector(), analysed.getBeatVector());
        EXPECT_EQ (song.getKeyIndex(), analysed.getKeyIndex());
        // One failure gives one line, even with both passes asked for.
        EXPECT_EQ (log.lines.size(), 1);
    }

    // A new song that is refused fails too (and is left with what validation found).
    auto fresh = songFor (a.file);
    RecordingCallback callback;
    EXPECT_EQ (analyseSongFile (a.file, fresh, callback, nullptr), analysisFailedStatus);
    // The new song had no earlier analysis to keep, so the 0 from validation stays.
    EXPECT_EQ (fresh.getLength(), 0);
}

TEST (AudioAnalyzer, CancelledReanalysisKeepsTheEarlierAnalysis)
{
    auto a = analysedSong (shortSong (100.0, DrumStyle::backbeat, 2, 5), "cancel.wav");
    // The run works on a copy, which leaves a.song as the earlier analysis to compare with.
    auto song = a.song;
    song.setAnalysisState (6);
    RecordingCallback callback;
    callback.stopAtCall = 30; // part-way through
    EXPECT_EQ (analyseSongFile (a.file, song, callback, nullptr), analysisFailedStatus);
    EXPECT_EQ (song.getBeatTime(), a.song.getBeatTime());
    EXPECT_EQ (song.getBarVector(), a.song.getBarVector());
    EXPECT_EQ (song.getKeyIndex(), a.song.getKeyIndex());
}

TEST (AudioAnalyzer, AFedDetectorIsNotFedAgain)
{
    auto r = shortSong (122.0, DrumStyle::fourOnTheFloor, 6, 6);
    const auto generated = generateSong (r);
    const auto file = writeSong (generated, "fed.wav");

    // A caller holding no detector does not get the one the analysis made.
    BpmDetector::Ptr detector;
    auto first = songFor (file);
    RecordingCallback callback;
    ASSERT_EQ (analyseSongFile (file, first, callback, &detector), 0);
    // The analysis makes its own detector in this case, and the caller's pointer stays null.
    // Whoever wants to keep the fed audio has to supply a detector first.
    EXPECT_EQ (detector, nullptr);

    // One the caller holds is fed by the first analysis.
    detector = new BpmDetector (2);
    ASSERT_EQ (analyseSongFile (file, first, callback, &detector), 0);
    // Being fed is what lets a later run skip reading the audio for the tempo pass.
    EXPECT_TRUE (detector->isFed());

    // The second analysis only re-tracks: its progress comes from the key pass alone, from 0 with weight 100.
    auto second = songFor (file);
    RecordingCallback again;
    ASSERT_EQ (analyseSongFile (file, second, again, &detector), 0);
    // The count gives the skipped pass away: feeding would add progress calls of its own to the
    // one per key block.
    const int blocks = (int) std::ceil (generated.audio.getNumSamples() / 16384.0);
    EXPECT_EQ ((int) again.percents.size(), blocks);
    EXPECT_EQ (again.percents.front(), 0);
    EXPECT_EQ (second.getBeatTime(), first.getBeatTime());
    EXPECT_EQ (second.getBarVector(), first.getBarVector());
    // The peak has to match as well, although this run did not feed the audio to the detector
    // again.
    EXPECT_EQ (second.getPeak(), first.getPeak());
}

TEST (AudioAnalyzer, KeyPassBlocksAndPercents)
{
    // 54 blocks and one frame: 55 key blocks, the last holding one frame of the song.
    const int frames = 16384 * 54 + 1;
    // 884737 frames are 20.06 s, just over the shortest length that validation accepts.
    const auto file = clickSong ("blocks.wav", frames, 0, 22050, 0.9f);

    auto fake = std::make_unique<FakeBeatTracker>();
    // 80 marks a quarter of a second apart, half beats at 120 BPM, cover 20 s of the song.
    fake->marks = FakeBeatTracker::evenMarks (80, 0, 11025, 120.0f);
    BpmDetector::Ptr detector = new BpmDetector (std::move (fake));
    // finish marks the detector as fed without any audio, so the run goes straight to tracking and
    // the progress calls come from the key pass alone.
    ASSERT_EQ (detector->finish(), 0); // fed as far as the analysis can tell

    auto song = songFor (file);
    RecordingCallback callback;
    ASSERT_EQ (analyseSongFile (file, song, callback, &detector), 0);
    // Fatal, because the loop below reads 55 entries by index.
    ASSERT_EQ (callback.percents.size(), 55u);
    // A block reports where it starts, not where it ends: block 27 gives 442368 / 884737, shown as
    // 49, and the last one starts a single frame before the end, which the cut makes 99, not 100.
    for (size_t b = 0; b < 55; ++b)
        EXPECT_EQ (callback.percents[b], (int) ((double) (b * 16384) / frames * 100.0)) << b;
}

TEST (AudioAnalyzer, TempoPassWithInjectedMarks)
{
    // Clicks every half second from 2 s: the first loud frame is at 2 s.
    const int frames = 44100 * 21;
    const auto file = clickSong ("marks.wav", frames, 88200, 22050, 0.8f);

    // Half-beat marks at 120 BPM from 0, bar lines at marks 0, 8, ...
    auto fake = std::make_unique<FakeBeatTracker>();
    // Taken before the move: the detector then owns the tracker, and this pointer stays good while
    // the detector lives.
    auto* tracker = fake.get();
    tracker->marks = FakeBeatTracker::evenMarks (84, 0, 11025, 120.0f);
    tracker->tempo = 120.0f;
    BpmDetector::Ptr detector = new BpmDetector (std::move (fake));

    auto song = songFor (file);
    song.setGrooveMode (1);
    RecordingCallback callback;
    ASSERT_EQ (analyseSongFile (file, song, callback, &detector), 0);
    EXPECT_EQ (tracker->framesFed, frames);
    // 926100 frames are 56.5 blocks, so the last of the 57 is a part block, and the frames fed
    // must still add up exactly.
    EXPECT_EQ (tracker->blocksFed, (int) std::ceil (frames / 16384.0));
    ASSERT_EQ (tracker->retracks.size(), 1u);
    EXPECT_EQ (tracker->retracks[0].anchor, 88200);    // the first loud frame
    EXPECT_EQ (tracker->retracks[0].groove, 40.0f);    // "Tight"
    // At 120 BPM a beat lasts 0.5 s. The first loud frame, 88200, is at 2 s, which is mark 8 and
    // so a bar line, with four beats before it. That gives the offset of 2000000 microseconds and
    // the "one" at beat 4.
    EXPECT_EQ (song.getBeatTime(), 500000.0);
    EXPECT_EQ (song.getBeatOffset(), 2000000);
    EXPECT_EQ (song.getOneBeatIndex(), 4);
    EXPECT_NEAR (song.getPeak(), 32767 * 0.8, 2.0);

    // Too few marks for 8 bars after the anchor: tracked again from the start, the tempo kept.
    auto few = std::make_unique<FakeBeatTracker>();
    auto* short_ = few.get();
    // Nine lines enclose eight bars, enough when counted from the start; the eight lines from 2 s
    // enclose seven, which sends the analysis back to anchor 0.
    few->marks = FakeBeatTracker::evenMarks (72, 0, 11025, 120.0f); // 9 bar lines from 0, 8 from 2 s
    // Differs from the 120 of the marks, so the result shows that the song's tempo is taken from
    // the tracker's own figure.
    few->tempo = 119.0f;
    // Replacing the detector lets go of the first one and its tracker, so the tracker pointer must
    // not be used from here on.
    detector = new BpmDetector (std::move (few));
    auto other = songFor (file);
    ASSERT_EQ (analyseSongFile (file, other, callback, &detector), 0);
    ASSERT_EQ (short_->retracks.size(), 2u);
    EXPECT_EQ (short_->retracks[1].anchor, 0);
    EXPECT_EQ (other.getBeatOffset(), 0);
    EXPECT_EQ (other.getBarVector().size(), 9u);
    EXPECT_NEAR (other.getBpm(), 119.0, 1.0e-3);
}

// A tracker tempo outside 60-180 BPM is folded, and the grid with it: 45 BPM shows
// as 90 with a beat on every mark, 200 as 100 with a beat on every fourth; bars are
// four beats of the tempo shown either way.
TEST (AudioAnalyzer, TheGridFoldsWithTheTempo)
{
    const int frames = 44100 * 30;
    const auto file = clickSong ("fold.wav", frames, 0, 22050, 0.8f);
    struct Case
    {
        float trackerBpm;
        int markSpacing;
        double shownBpm;
    };
    // Marks are half beats of the tracker's tempo. At 45 BPM that is 29400 frames, which equals a
    // whole beat at 90. At 200 BPM it is 6615 frames, and a beat at 100 is 26460, or four marks.
    for (const auto c : { Case { 45.0f, 29400, 90.0 }, Case { 200.0f, 6615, 100.0 } })
    {
        auto fake = std::make_unique<FakeBeatTracker>();
        // Enough marks to fill the 30 s: 1323000 / 29400 = 45, or 1323000 / 6615 = 200.
        fake->marks = FakeBeatTracker::evenMarks (frames / c.markSpacing, 0, c.markSpacing, c.trackerBpm);
        fake->tempo = c.trackerBpm;
        BpmDetector::Ptr detector = new BpmDetector (std::move (fake));
        auto song = songFor (file);
        RecordingCallback callback;
        ASSERT_EQ (analyseSongFile (file, song, callback, &detector), 0) << c.trackerBpm;
        EXPECT_NEAR (song.getBpm(), c.shownBpm, 1.0e-6) << c.trackerBpm;
        const double beatFrames = 44100.0 * 60.0 / c.shownBpm;
        const auto& beats = song.getBeatVector();
        ASSERT_GT (beats.size(), 10u);
        // The step to the last beat is left out of the check; the others must match the folded
        // tempo within 2 frames.
        for (size_t i = 1; i + 1 < beats.size(); ++i)
            ASSERT_NEAR (beats[i] - beats[i - 1], beatFrames, 2.0) << c.trackerBpm << " beat " << i;
        EXPECT_NEAR (song.getBpmVector().front(), c.shownBpm, 1.0e-3) << c.trackerBpm;
        // At 90 BPM a bar lasts 2.667 s and 30 s hold 11.25 of them; at 100 BPM it is 2.4 s and
        // 12.5. The count below may differ from these by 2.
        const auto bars = song.getBarVector();
        ASSERT_GT (bars.size(), 8u);
        for (size_t i = 1; i < bars.size(); ++i)
            ASSERT_NEAR ((bars[i] - bars[i - 1]) / 1.0e6, 4.0 * 60.0 / c.shownBpm, 1.0e-4) << c.trackerBpm;
        // The song has about as many bars as 30 s hold at the tempo shown.
        EXPECT_NEAR ((double) bars.size(), 30.0 / (4.0 * 60.0 / c.shownBpm), 2.0) << c.trackerBpm;
    }
}

// Digital silence, a held tone and noise have no beat: the analysis fails with a
// reason, as for a song too short, so import drops them and a re-analysis keeps
// what the song had.
TEST (AudioAnalyzer, AudioWithoutABeatFailsItsAnalysis)
{
    GeneratedSong tone;
    tone.audio.setSize (1, 44100 * 30);
    // A fixed seed gives the same noise on every run, so the result does not depend on chance.
    juce::Random random (7);
    GeneratedSong noise;
    noise.audio.setSize (1, 44100 * 30);
    for (int i = 0; i < tone.audio.getNumSamples(); ++i)
    {
        tone.audio.setSample (0, i, 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 440.0 * i / 44100.0));
        // Maps the random 0 to 1 onto -0.3 to 0.3, so the noise is centred on zero.
        noise.audio.setSample (0, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
    }
    // All three last 30 s in a supported format, so they get past validation and fail for want of
    // a beat.
    const juce::File files[] = { silentWav ("silence.wav", 44100 * 30), writeSong (tone, "tone.wav"), writeSong (noise, "noise.wav") };
    for (const auto& file : files)
    {
        CapturingLogger log;
        auto song = songFor (file);
        RecordingCallback callback;
        EXPECT_EQ (analyseSongFile (file, song, callback, nullptr), analysisFailedStatus) << file.getFileName();
        EXPECT_EQ (log.lines, juce::StringArray ("Analysis Failed: " + file.getFileName() + " - No beat found"));
        EXPECT_EQ (song.getBeatTime(), 0.0) << file.getFileName();
        EXPECT_TRUE (song.getBarVector().empty()) << file.getFileName();
    }

    // A song whose file became silence keeps its analysis.
    auto a = analysedSong (shortSong (124.0, DrumStyle::fourOnTheFloor, 9, 3), "silenced.wav");
    // Needed for the comparisons below to mean anything: a song without a tempo would seem to keep
    // it.
    ASSERT_GT (a.song.getBeatTime(), 0.0);
    // Same name and folder as the analysed song, so this replaces its audio. At 24 s the silence
    // still passes the length check and gets as far as the tempo pass.
    silentWav ("silenced.wav", 44100 * 24);
    auto song = a.song;
    song.setAnalysisState (6);
    RecordingCallback callback;
    CapturingLogger log;
    EXPECT_EQ (analyseSongFile (a.file, song, callback, nullptr), analysisFailedStatus);
    EXPECT_EQ (song.getBeatTime(), a.song.getBeatTime());
    EXPECT_EQ (song.getBarVector(), a.song.getBarVector());
    EXPECT_EQ (song.getKeyIndex(), a.song.getKeyIndex());
    EXPECT_EQ (log.lines, juce::StringArray ("Analysis Failed: silenced.wav - No beat found"));
}

TEST (AudioAnalyzer, FailedRetrackWritesNothing)
{
    const auto file = silentWav ("quiet.wav", 44100 * 21);
    auto fake = std::make_unique<FakeBeatTracker>();
    fake->marks = FakeBeatTracker::evenMarks (84, 0, 11025, 120.0f);
    // A result other than 0 makes the re-track fail, although the marks themselves would be
    // usable.
    fake->retrackResult = 1;
    BpmDetector::Ptr detector = new BpmDetector (std::move (fake));
    auto song = songFor (file);
    RecordingCallback callback;
    // A new song goes on to its key pass; the tempo fields stay as they were.
    EXPECT_EQ (analyseSongFile (file, song, callback, &detector), 0);
    EXPECT_EQ (song.getBeatTime(), 0.0);
    EXPECT_TRUE (song.getBarVector().empty());
    // Shows that the key pass ran: 0 has replaced the -1 of a song without a key, even though the
    // audio is silent.
    EXPECT_EQ (song.getKeyIndex(), 0);
}

TEST (AudioAnalyzer, BarReanalysisAtTheSongsOwnTempoAndFirstBar)
{
    auto a = analysedSong (shortSong (120.0, DrumStyle::fourOnTheFloor, 3, 7), "bars.wav");
    BpmDetector::Ptr detector = new BpmDetector (2); // the song editor's, not fed yet

    // The user sets 121 BPM and moves the first bar line 300 frames later.
    auto song = a.song;
    song.setBeatTime (60000000.0 / 121.0);
    // The record counts in microseconds, so the 300 frames are converted: 300 / 44100 s is about
    // 6803.
    const int64_t firstBar = a.song.getBeatOffset() + TempoRules::framesToMicros (300);
    song.setBeatOffset (firstBar);
    AudioAnalyzer analyzer (a.file, &detector);
    RecordingCallback callback;
    // Feeds the caller's detector if that has not happened yet, then lays the bars at the tempo
    // and first bar line held by the song, not at values it finds itself.
    ASSERT_TRUE (analyzer.analyzeBars (song, &callback));
    // The analyzer is back in its idle state after the run, with its progress at 0.
    EXPECT_FALSE (analyzer.isReady());
    EXPECT_EQ (analyzer.getProgressDone(), 0);
    ASSERT_NE (detector, nullptr);
    EXPECT_TRUE (detector->isFed());

    // Compared exactly: the tempo set by the user must come back unchanged, while the first bar
    // line may move to a whole frame.
    EXPECT_EQ (song.getBeatTime(), 60000000.0 / 121.0);
    EXPECT_NEAR ((double) song.getBeatOffset(), (double) firstBar, 23.0); // one frame
    const auto& beats = song.getBeatVector();
    ASSERT_GT (beats.size(), 20u);
    // Beats are stored as frames and bar lines as microseconds, hence the conversion. The product
    // stays in 64 bits; in 32 bits it would overflow from about 0.05 s on.
    EXPECT_NEAR (beats[(size_t) song.getOneBeatIndex()], firstBar * 44100 / 1000000, 1);
    // A beat at 121 BPM is 21867.8 frames, so the whole-frame steps may differ from it by up to 1.
    EXPECT_NEAR (beats[10] - beats[9], 44100.0 * 60.0 / 121.0, 1.0);

    // Refused songs are not touched.
    auto refused = a.song;
    // 1000 frames are 23 ms, far below the 20 s minimum. The detector is already fed by now, so
    // its state cannot be what stops this run.
    const auto quiet = silentWav ("tiny.wav", 1000);
    AudioAnalyzer none (quiet, &detector);
    CapturingLogger log;
    EXPECT_FALSE (none.analyzeBars (refused, &callback));
    EXPECT_EQ (refused.getBarVector(), a.song.getBarVector());
}

// MP3 and M4A files of a song give the same tempo, first bar line and key as the WAV:
// the decoders' delays do not move the grid.
TEST (AudioAnalyzer, CompressedSongsKeepTheirGrid)
{
    // The beatless bar added below moves the first drum bar away from the start of the file, so an
    // answer of 0 would not pass.
    auto r = shortSong (128.0, DrumStyle::fourOnTheFloor, 17, 12, 30.0);
    r.introBars = 1;
    const auto generated = generateSong (r);
    FixtureFolder fixtures;
    const auto wav = fixtures.file ("song.wav");
    ASSERT_TRUE (writeWavFile (generated, wav));
    const auto mp3 = fixtures.make ("song.mp3", { "lame", "--quiet", "-b", "320", wav.getFullPathName(), "%OUT%" });
    const auto m4a = fixtures.make ("song.m4a", { "ffmpeg", "-v", "quiet", "-i", wav.getFullPathName(), "-c:a", "aac", "-b:a", "256k", "%OUT%" });
    for (const auto& file : { wav, mp3, m4a })
    {
        // Stops here if an encoder produced no file, instead of reporting a confusing analysis
        // failure.
        ASSERT_TRUE (file.existsAsFile()) << file.getFileName();
        auto song = songFor (file);
        RecordingCallback callback;
        ASSERT_EQ (analyseSongFile (file, song, callback, nullptr), 0) << file.getFileName();
        EXPECT_NEAR (song.getBpm(), 128.0, 0.05) << file.getFileName();
        // Compressed files get no extra room. An AAC frame of 1024 samples lasts 23 ms, so a delay
        // of a single frame left in the audio would already break the 20 ms limit.
        EXPECT_NEAR (song.getBeatOffset() / 1.0e6, generated.firstDrumBarSeconds, 0.020) << file.getFileName();
        EXPECT_EQ (song.getKeyIndex(), 17) << file.getFileName();
    }
}
