/*
 * Collects bytes in a temporary file beside the target and renames it over the target, so a reader
 * meets either the older file or the whole new one. getStream() opens the temporary through a
 * Stream that remembers its first failure, and commit() turns that failure into its result. Once
 * the finished flag is set, by a commit or by abandoning, no further commit is accepted.
 * ReplacingFileOutputStream ties these steps to its own lifetime: it opens in the constructor and
 * commits or abandons in the destructor.
 */
#include "common/ReplacingFileWriter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// ".<target name>.torvo-tmp-<pid>-<random>": hidden, ours, and telling which
// process wrote it.
const char* const temporaryMarker = ".torvo-tmp-";

// Reads errno, so it has to be called before another system call can change it.
juce::String errnoText (const juce::String& what)
{
    return what + ": " + juce::String (std::strerror (errno));
}

juce::File makeTemporaryFor (const juce::File& target)
{
    // The random part, padded to 16 hex digits, keeps apart two writers of one process that have
    // the same target.
    const auto name = "." + target.getFileName() + temporaryMarker + juce::String ((int) ::getpid()) + "-"
                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16);
    // It must be a sibling: rename() cannot move a file from one file system to another.
    return target.getSiblingFile (name);
}

// Syncs a file that was written through its path instead of our stream. A missing file counts as
// success here, because commit() tests for existence next and reports that case in its own words.
bool syncFile (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT; // told as "nothing was written"
    const bool synced = ::fsync (fd) == 0;
    return (::close (fd) == 0) && synced;
}

// The writing process's id in one of our temporary names, or 0.
pid_t writerProcessOf (const juce::String& fileName)
{
    // The last marker counts, since the target's own name may contain one. In
    // ".mix.wav.torvo-tmp-4321-00000000000000ab" the tail is "4321-00000000000000ab", which gives
    // process 4321.
    const int marker = fileName.lastIndexOf (temporaryMarker);
    if (! fileName.startsWithChar ('.') || marker <= 0)
        return 0;
    const auto tail = fileName.substring (marker + (int) std::strlen (temporaryMarker));
    const auto pidText = tail.upToFirstOccurrenceOf ("-", false, false);
    const auto randomText = tail.fromFirstOccurrenceOf ("-", false, false);
    if (pidText.isEmpty() || ! pidText.containsOnly ("0123456789") || randomText.isEmpty()
        || ! randomText.containsOnly ("0123456789abcdef"))
        return 0;
    return (pid_t) pidText.getLargeIntValue();
}
} // namespace

//==============================================================================
// Buffered writes straight to the descriptor: unlike the framework's file
// stream, a short or failed write, including one during the final flush, is
// never lost, so commit() knows whether the whole file is on disk.
class ReplacingFileWriter::Stream : public juce::OutputStream
{
public:
    Stream (int fd, size_t bufferBytes) : fd (fd), buffer (juce::jmax ((size_t) 256, bufferBytes)) {}

    ~Stream() override { close(); }

    bool write (const void* data, size_t numBytes) override
    {
        if (failed)
            return false;
        if (numBytes == 0)
            return true; // `data` may be null then
        auto* bytes = static_cast<const char*> (data);
        // With a 32768-byte buffer holding 30000 bytes, a write of 4000 would make 34000, so the
        // buffer is flushed first and then holds 4000. A write of 40000 skips the buffer after
        // that flush, which keeps the bytes in order.
        if (used + numBytes > buffer.getSize())
        {
            if (! flushBuffer())
                return false;
            if (numBytes >= buffer.getSize())
            {
                if (! writeAll (bytes, numBytes))
                    return false;
                position += (juce::int64) numBytes;
                return true;
            }
        }
        std::memcpy (static_cast<char*> (buffer.getData()) + used, bytes, numBytes);
        used += numBytes;
        position += (juce::int64) numBytes;
        return true;
    }

    void flush() override { flushBuffer(); }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // The buffered bytes belong at the old offset, so they must go out before the seek.
        if (failed || ! flushBuffer())
            return false;
        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return fail (errnoText ("seek failed"));
        position = newPosition;
        return true;
    }

    // Flushes, syncs and closes; false when any byte did not reach the disk.
    bool finish()
    {
        // Syncing makes sense only once the buffer is out. The descriptor is closed on every path,
        // and a failing close also makes the result false.
        if (! failed && flushBuffer() && ::fsync (fd) != 0)
            fail (errnoText ("sync failed"));
        close();
        return ! failed;
    }

    bool hasFailed() const noexcept { return failed; }
    const juce::String& getError() const noexcept { return error; }

private:
    bool flushBuffer()
    {
        if (failed)
            return false;
        const bool ok = writeAll (static_cast<const char*> (buffer.getData()), used);
        // Emptied after a failure too; the failed flag then keeps later writes from going out.
        used = 0;
        return ok;
    }

    bool writeAll (const char* bytes, size_t numBytes)
    {
        // write() may take fewer bytes than asked, so the loop goes on with the rest. A call
        // interrupted by a signal is repeated.
        while (numBytes > 0)
        {
            const auto written = ::write (fd, bytes, numBytes);
            if (written < 0)
            {
                if (errno == EINTR)
                    continue;
                return fail (errnoText ("write failed"));
            }
            // Without this check, a write that keeps taking nothing would loop forever.
            if (written == 0)
                return fail ("write failed: no bytes written");
            bytes += written;
            numBytes -= (size_t) written;
        }
        return true;
    }

    // Keeps the first reason and ignores later ones. The constant false lets callers fail and
    // return in one statement.
    bool fail (const juce::String& why)
    {
        if (! failed)
            error = why;
        failed = true;
        return false;
    }

    void close()
    {
        if (fd >= 0 && ::close (fd) != 0)
            fail (errnoText ("close failed"));
        // Cleared even after a failed close, so that the destructor's call after finish() does
        // nothing.
        fd = -1;
    }

    int fd;
    juce::MemoryBlock buffer;
    size_t used = 0;
    // The logical offset, which includes bytes still waiting in the buffer.
    juce::int64 position = 0;
    bool failed = false;
    juce::String error;
};

//==============================================================================
ReplacingFileWriter::ReplacingFileWriter (const juce::File& targetFile, size_t bufferSize)
    : target (targetFile), temporary (makeTemporaryFor (targetFile)), bufferBytes (bufferSize)
{
}

ReplacingFileWriter::~ReplacingFileWriter()
{
    if (! finished)
        abandon();
}

juce::OutputStream* ReplacingFileWriter::getStream()
{
    // Once finished or failed, the temporary is not created again, so a late call gets null
    // instead of leaving a stray file.
    if (stream == nullptr && ! finished && error.isEmpty())
    {
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            error = errnoText ("cannot create " + temporary.getFullPathName());
        else
            stream = std::make_unique<Stream> (fd, bufferBytes);
    }
    return stream.get();
}

juce::String ReplacingFileWriter::getError() const
{
    if (error.isEmpty() && stream != nullptr)
        return stream->getError();
    return error;
}

juce::Result ReplacingFileWriter::commit()
{
    if (finished)
        return juce::Result::fail ("the file was already finished");

    if (stream != nullptr)
    {
        if (! stream->finish() && error.isEmpty())
            error = stream->getError();
        // The stream's error was copied above because it goes away with the stream.
        stream.reset();
    }
    else if (error.isEmpty() && ! syncFile (temporary))
    {
        error = errnoText ("sync failed"); // written by another library through its path
    }

    if (error.isEmpty())
    {
        // An existing target's permission bits go onto the temporary before the rename, so the new
        // file never appears under its final name with other ones. The mask 07777 drops the file
        // type from st_mode.
        struct stat info;
        if (! temporary.existsAsFile())
            error = "nothing was written";
        else if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0)
            ::chmod (temporary.getFullPathName().toRawUTF8(), info.st_mode & 07777);
        if (error.isEmpty() && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            error = errnoText ("cannot replace " + target.getFullPathName());
    }

    if (error.isNotEmpty())
    {
        // Removes the temporary and marks the writer finished; the error text stays readable
        // through getError().
        abandon();
        return juce::Result::fail (error);
    }
    finished = true;
    return juce::Result::ok();
}

void ReplacingFileWriter::abandon()
{
    // The descriptor is closed before the file is unlinked. After a successful commit the
    // temporary name no longer exists, so the unlink is skipped.
    stream.reset();
    if (! finished)
        ::unlink (temporary.getFullPathName().toRawUTF8());
    finished = true;
}

bool ReplacingFileWriter::isTemporaryFileName (const juce::String& fileName)
{
    return writerProcessOf (fileName) > 0;
}

int ReplacingFileWriter::removeStaleTemporaries (const juce::File& folder)
{
    int removed = 0;
    // Hidden files included: our temporaries are hidden.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        // 0 means the name is not one of ours. Our own id is passed over as well, since another
        // writer in this process may still be busy. Signal 0 sends nothing and only tests whether
        // the process exists; EPERM means that it does, under another user.
        const pid_t writer = writerProcessOf (file.getFileName());
        if (writer <= 0 || writer == ::getpid())
            continue;
        // A process of that id still running may be writing it now.
        if (::kill (writer, 0) == 0 || errno == EPERM)
            continue;
        if (file.deleteFile())
        {
            ++removed;
            juce::Logger::writeToLog ("Removed the unfinished temporary file " + file.getFullPathName()
                                      + " of an earlier run");
        }
    }
    return removed;
}

//==============================================================================
ReplacingFileOutputStream::ReplacingFileOutputStream (const juce::File& target,
                                                      std::function<void (const juce::Result&)> finished)
    : writer (target), onFinished (std::move (finished))
{
    // Opened at once so that openedOk() can answer right after construction. The writer keeps
    // ownership of the stream.
    stream = writer.getStream();
}

ReplacingFileOutputStream::~ReplacingFileOutputStream()
{
    // A file that could not be created also ends here, and the callback then gets the writer's
    // reason.
    if (abandoned || stream == nullptr)
    {
        writer.abandon();
        if (onFinished)
            onFinished (juce::Result::fail (stream == nullptr ? writer.getError() : juce::String ("abandoned")));
        return;
    }
    // A destructor cannot return a result, so a failure goes to the log and to the callback.
    const auto result = writer.commit();
    if (result.failed())
        juce::Logger::writeToLog ("Could not write " + writer.getTargetFile().getFullPathName() + ": "
                                  + result.getErrorMessage());
    if (onFinished)
        onFinished (result);
}

void ReplacingFileOutputStream::flush()
{
    if (stream != nullptr)
        stream->flush();
}

bool ReplacingFileOutputStream::setPosition (juce::int64 newPosition)
{
    return stream != nullptr && stream->setPosition (newPosition);
}

juce::int64 ReplacingFileOutputStream::getPosition()
{
    return stream != nullptr ? stream->getPosition() : 0;
}

bool ReplacingFileOutputStream::write (const void* data, size_t numBytes)
{
    return stream != nullptr && stream->write (data, numBytes);
}
