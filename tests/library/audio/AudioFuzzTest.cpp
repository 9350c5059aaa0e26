// Mutants of small song files of every imported format, read through the
// format registry as the import (by file) and the analysis (through the
// read-ahead stream) read them: each gives a refused reader or a clean end,
// never a crash, a hang or a memory fault (the suite also runs under the
// sanitizers). Seeded, so a failure names the mutant that shows it again.
#include "library/audio/AudioFormatRegistry.h"
#include "library/audio/ThreadedInputStream.h"
#include "support/CommandFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

using testing_support::FixtureFolder;

namespace
{
constexpr int mutantsPerFormat = 700;
constexpr int secondsPerFile = 10;            // far above any mutant's reading time
constexpr int longestReadFrames = 30 * 44100; // what a lying header may make us read

struct FuzzFormat
{
    const char* name;
    const char* extension;
    juce::StringArray encode; // %IN% a WAV file, %OUT% the file made from it
};

const FuzzFormat fuzzFormats[] = {
    { "Wav", ".wav", {} },
    { "Aiff", ".aiff", { "sox", "%IN%", "-t", "aiff", "%OUT%" } },
    { "Mp3", ".mp3", { "lame", "--quiet", "-b", "96", "%IN%", "%OUT%" } },
    { "M4a", ".m4a", { "ffmpeg", "-v", "error", "-i", "%IN%", "-c:a", "aac", "-b:a", "64k", "%OUT%" } },
};

void PrintTo (const FuzzFormat& f, std::ostream* os) { *os << f.name; }

// Ends the process with the mutant's name when one read takes too long: a
// hang must fail the test, not stall the suite.
class ReadWatchdog
{
public:
    ReadWatchdog()
        : thread ([this] {
              std::unique_lock<std::mutex> lock (mutex);
              while (! stopping)
              {
                  changed.wait_for (lock, std::chrono::milliseconds (200));
                  if (! current.empty() && std::chrono::steady_clock::now() - started > std::chrono::seconds (secondsPerFile))
                  {
                      std::cerr << "Reading " << current << " took over " << secondsPerFile << " s" << std::endl;
                      std::abort();
                  }
              }
          })
    {
    }

    ~ReadWatchdog()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    void begin (const std::string& what)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        current = what;
        started = std::chrono::steady_clock::now();
    }

    void end()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        current.clear();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::string current;
    std::chrono::steady_clock::time_point started;
    bool stopping = false;
    std::thread thread;
};

// One mutation of a few kinds: flipped bytes in the header region or
// anywhere, a cut, a header field of 32 bits set to an extreme, a copied run.
void mutate (juce::MemoryBlock& data, juce::Random& random)
{
    auto* bytes = static_cast<uint8_t*> (data.getData());
    const auto size = (int) data.getSize();
    const int headerRegion = juce::jmin (size, 512);
    switch (random.nextInt (6))
    {
        case 0:
        case 1:
            for (int i = 1 + random.nextInt (8); --i >= 0;)
                bytes[random.nextInt (headerRegion)] = (uint8_t) random.nextInt (256);
            break;
        case 2:
            for (int i = 1 + random.nextInt (16); --i >= 0;)
                bytes[random.nextInt (size)] ^= (uint8_t) (1 << random.nextInt (8));
            break;
        case 3:
            data.setSize ((size_t) random.nextInt (size));
            break;
        case 4:
        {
            const uint32_t extremes[] = { 0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffffe, 44, 0x10000 };
            const auto value = extremes[random.nextInt ((int) std::size (extremes))];
            const int at = random.nextInt (juce::jmax (1, headerRegion - 4));
            std::memcpy (bytes + at, &value, 4);
            break;
        }
        default:
        {
            const int length = 1 + random.nextInt (juce::jmin (size, 2048));
            const int from = random.nextInt (size - length + 1), to = random.nextInt (size - length + 1);
            std::memmove (bytes + to, bytes + from, (size_t) length);
            break;
        }
    }
}

void readBounded (juce::AudioFormatReader& reader)
{
    EXPECT_GT (reader.sampleRate, 0.0);
    EXPECT_GE (reader.numChannels, 1u);
    const auto length = juce::jmin<juce::int64> (reader.lengthInSamples, longestReadFrames);
    juce::AudioBuffer<float> buffer ((int) juce::jlimit (1u, 64u, reader.numChannels), 16384);
    for (juce::int64 pos = 0; pos < length; pos += buffer.getNumSamples())
        reader.read (&buffer, 0, buffer.getNumSamples(), pos, true, true);
    reader.read (&buffer, 0, 4096, juce::jmax<juce::int64> (0, reader.lengthInSamples - 100), true, true);
}

class AudioFuzz : public testing::TestWithParam<FuzzFormat>
{
};

TEST_P (AudioFuzz, MutantsAreRefusedOrReadToACleanEnd)
{
    const auto& format = GetParam();
    FixtureFolder folder;
    const auto wav = folder.make ("seed.wav", { "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", "%OUT%",
                                                "synth", "0.4", "pinknoise", "vol", "0.4" });
    ASSERT_TRUE (wav.existsAsFile());
    auto seedFile = wav;
    if (! format.encode.isEmpty())
    {
        juce::StringArray command;
        for (auto a : format.encode)
            command.add (a.replace ("%IN%", wav.getFullPathName()));
        seedFile = folder.make (juce::String ("seed") + format.extension, command);
    }
    juce::MemoryBlock seed;
    ASSERT_TRUE (seedFile.loadFileAsData (seed) && seed.getSize() > 1000) << format.name;

    auto& registry = getAudioFormatManager();
    auto* byExtension = registry.findFormatForFileExtension (format.extension);
    ASSERT_NE (byExtension, nullptr);

    ReadWatchdog watchdog;
    juce::Random random (20261218 + (juce::int64) std::hash<std::string>() (format.name));
    const auto mutant = folder.file (juce::String ("mutant") + format.extension);
    int opened = 0;
    for (int i = 0; i < mutantsPerFormat; ++i)
    {
        auto data = seed;
        for (int n = 1 + random.nextInt (3); --n >= 0 && data.getSize() > 16;)
            mutate (data, random);
        ASSERT_TRUE (mutant.replaceWithData (data.getData(), data.getSize()));

        watchdog.begin (std::string (format.name) + " mutant " + std::to_string (i));
        std::unique_ptr<juce::AudioFormatReader> reader (registry.createReaderFor (mutant));
        if (reader != nullptr)
        {
            ++opened;
            readBounded (*reader);
        }
        auto* stream = new ThreadedInputStream (mutant.createInputStream().release(), 4194304, true);
        std::unique_ptr<juce::AudioFormatReader> buffered (byExtension->createReaderFor (stream, true));
        if (buffered != nullptr)
            readBounded (*buffered);
        watchdog.end();
        if (HasFailure())
        {
            mutant.copyFileTo (folder.getFolder().getSiblingFile ("torvo-failed-mutant" + juce::String (format.extension)));
            FAIL() << format.name << " mutant " << i << " kept beside the fixture folder";
        }
    }
    // Most mutants keep a readable header: the run did read audio.
    EXPECT_GT (opened, mutantsPerFormat / 10) << format.name;
}

INSTANTIATE_TEST_SUITE_P (Formats, AudioFuzz, testing::ValuesIn (fuzzFormats),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
