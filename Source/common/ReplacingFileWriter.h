#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Writes a file that replaces another only once it is whole: the bytes go to a
// temporary file beside the target (a hidden name of our own, carrying the
// writing process's id), which commit() flushes, checks, syncs and moves into
// the target's place. On any failure, or when the writer is abandoned or
// deleted uncommitted, the older target stays as it was and the temporary goes.
//
// Either write through getStream(), or have another library write the file at
// getTemporaryFile() (for example an edited copy of the target) and commit.
class ReplacingFileWriter
{
public:
    explicit ReplacingFileWriter (const juce::File& target, size_t bufferBytes = 32768);
    ~ReplacingFileWriter(); // abandons unless committed

    const juce::File& getTargetFile() const noexcept { return target; }
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    // The stream on the temporary file, created at the first call; null when
    // the file cannot be created (getError() says why). A failed write stays
    // failed: commit() then refuses.
    juce::OutputStream* getStream();

    // Flushes and closes the stream, checks that every byte reached the file,
    // syncs it, gives it the target's permissions and moves it into place.
    // On failure the older target is kept, the temporary removed, and the
    // result carries the reason. A writer commits or abandons once.
    juce::Result commit();

    // Drops what was written; the target stays as it was.
    void abandon();

    bool isFinished() const noexcept { return finished; }
    juce::String getError() const;

    // True for the names our writers give their temporary files.
    static bool isTemporaryFileName (const juce::String& fileName);

    // Deletes the temporary files in `folder` that processes no longer running
    // left there (a write broken off by a crash or a second signal), logging
    // each. Returns how many were removed.
    static int removeStaleTemporaries (const juce::File& folder);

private:
    class Stream;

    juce::File target, temporary;
    size_t bufferBytes;
    std::unique_ptr<Stream> stream;
    juce::String error;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReplacingFileWriter)
};

// An output stream that owns a ReplacingFileWriter and commits it when deleted,
// for framework classes that take ownership of their stream (audio writers).
// The outcome of that commit is handed to `onFinished` when one is given.
class ReplacingFileOutputStream : public juce::OutputStream
{
public:
    explicit ReplacingFileOutputStream (const juce::File& target,
                                        std::function<void (const juce::Result&)> onFinished = {});
    ~ReplacingFileOutputStream() override;

    bool openedOk() const noexcept { return stream != nullptr; }
    // The file is dropped instead of committed when this stream is deleted.
    void abandon() noexcept { abandoned = true; }

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;

private:
    ReplacingFileWriter writer;
    juce::OutputStream* stream = nullptr;
    std::function<void (const juce::Result&)> onFinished;
    bool abandoned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReplacingFileOutputStream)
};
