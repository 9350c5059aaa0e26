/*
 * Checks a writer that collects new contents in a hidden temporary file beside its target and puts
 * them in the target's place only on commit. Whatever goes wrong before that, the older file must
 * remain unchanged. Most tests therefore look at both the target's contents and the number of
 * files left in the folder, which shows whether a temporary stayed behind. Child processes supply
 * what the test process cannot do to itself: a lowered file-size limit and the pid of a process
 * that has ended.
 */
#include "common/ReplacingFileWriter.h"
#include "support/CommandFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::FixtureFolder;

namespace
{
int filesIn (const FixtureFolder& folder)
{
    return folder.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"); // hidden ones included
}

// Writes plain UTF-8 without a byte-order mark and leaves line ends as they are. Returns false
// when the writer has no stream.
bool writeText (ReplacingFileWriter& writer, const juce::String& text)
{
    auto* out = writer.getStream();
    return out != nullptr && out->writeText (text, false, false, nullptr);
}

// A pid that no process has now: a child that has ended and was reaped.
pid_t endedProcessId()
{
    const pid_t pid = fork();
    // _exit skips the exit handlers and static destructors that the child inherited from the test
    // program.
    if (pid == 0)
        _exit (0);
    int status = 0;
    // Until it is reaped, an ended child still occupies its pid and would look like an existing
    // process.
    waitpid (pid, &status, 0);
    return pid;
}
} // namespace

TEST (ReplacingFileWriter, CommitReplacesTheTargetAndKeepsItsPermissions)
{
    FixtureFolder folder;
    const auto target = folder.file ("store.tlf");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    ReplacingFileWriter writer (target, 16); // a small buffer: writes pass it
    ASSERT_TRUE (writeText (writer, "new contents, longer than the buffer"));
    // The text is longer than the 16-byte buffer, so bytes have already left it, yet the target
    // still reads as before.
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_TRUE (ReplacingFileWriter::isTemporaryFileName (writer.getTemporaryFile().getFileName()));
    // Sharing a folder keeps both files on one file system, which a replacing rename needs.
    EXPECT_EQ (writer.getTemporaryFile().getParentDirectory(), target.getParentDirectory());

    const auto result = writer.commit();
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "new contents, longer than the buffer");
    struct stat info;
    ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0640u);
    EXPECT_EQ (filesIn (folder), 1);
    EXPECT_TRUE (writer.commit().failed()) << "a writer commits once";
}

TEST (ReplacingFileWriter, AbandonedOrDeletedWritersLeaveTheOlderFile)
{
    FixtureFolder folder;
    const auto target = folder.file ("settings.xml");
    ASSERT_TRUE (target.replaceWithText ("old"));
    {
        ReplacingFileWriter writer (target);
        ASSERT_TRUE (writeText (writer, "new"));
        writer.abandon();
        EXPECT_TRUE (writer.commit().failed());
    }
    {
        // Neither abandon nor commit is called here: going out of scope has to discard the
        // temporary as well.
        ReplacingFileWriter writer (target);
        ASSERT_TRUE (writeText (writer, "new"));
    }
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (filesIn (folder), 1);
}

TEST (ReplacingFileWriter, ACommitWithoutBytesOrFolderFailsAndKeepsTheTarget)
{
    FixtureFolder folder;
    const auto target = folder.file ("song.mp3");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // Without a single byte written, a commit has to fail rather than replace the song with an
    // empty file.
    ReplacingFileWriter nothingWritten (target);
    EXPECT_TRUE (nothingWritten.commit().failed());
    EXPECT_EQ (target.loadFileAsString(), "old");

    // The missing parent folder shows up as a null stream with an error text, and a commit after
    // that reports failure too.
    ReplacingFileWriter noFolder (folder.file ("missing/song.mp3"));
    EXPECT_EQ (noFolder.getStream(), nullptr);
    EXPECT_TRUE (noFolder.getError().isNotEmpty());
    EXPECT_TRUE (noFolder.commit().failed());
}

TEST (ReplacingFileWriter, AFileWrittenByPathIsCommittedToo)
{
    FixtureFolder folder;
    const auto target = folder.file ("song.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // The writer's stream is never asked for here. The bytes reach the temporary through its path,
    // so a commit that judged only by its own stream would wrongly fail.
    ReplacingFileWriter writer (target);
    ASSERT_TRUE (writer.getTemporaryFile().replaceWithText ("edited copy"));
    EXPECT_TRUE (writer.commit().wasOk());
    EXPECT_EQ (target.loadFileAsString(), "edited copy");
}

// The disk fills while the last buffered bytes go out, as a file-size limit
// makes it: the failure is reported and the older file stays byte for byte.
TEST (ReplacingFileWriter, AFullDiskAtTheLastBytesKeepsTheOlderFile)
{
    FixtureFolder folder;
    const auto target = folder.file ("store.tlf");
    ASSERT_TRUE (target.replaceWithText ("the older store"));

    // The limit applies to a whole process, and an unprivileged one cannot raise its hard limit
    // again, so it is set in a child.
    const pid_t pid = fork();
    if (pid == 0)
    {
        // The signal's default action would kill the child; when it is ignored, the write that
        // passes the limit returns an error instead.
        signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { 100000, 100000 };
        setrlimit (RLIMIT_FSIZE, &limit);
        ReplacingFileWriter writer (target, 32768);
        auto* out = writer.getStream();
        // The first 90000 bytes stay below the limit of 100000. The next 20000 fit in the
        // 32768-byte buffer, and flushing them would make 110000.
        juce::MemoryBlock block (90000, true);
        // Every write fits in the buffer or below the limit; only the final flush hits it.
        const bool written = out != nullptr && out->write (block.getData(), block.getSize())
                          && out->write (block.getData(), 20000);
        const auto result = writer.commit();
        // The parent cannot see the child's variables, so the outcome travels in the exit code,
        // with 0 for the expected failed commit.
        _exit (! written ? 2 : result.wasOk() ? 3 : 0);
    }
    ASSERT_GT (pid, 0);
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "2: a buffered write failed early, 3: the commit was reported complete";
    EXPECT_EQ (target.loadFileAsString(), "the older store");
    EXPECT_EQ (filesIn (folder), 1);
}

TEST (ReplacingFileWriter, StartUpRemovesOnlyTheTemporariesOfEndedProcesses)
{
    FixtureFolder folder;
    const auto ended = juce::String ((int) endedProcessId());
    const auto running = juce::String ((int) getppid());
    const juce::String names[] = {
        ".libman_datastore_v17.tlf.torvo-tmp-" + ended + "-00000000deadbeef",  // removed
        ".session.msf.torvo-tmp-" + running + "-0123456789abcdef",            // its writer still runs
        ".store.torvo-tmp-" + juce::String ((int) getpid()) + "-0a",          // ours
        ".store.torvo-tmp-" + ended + "-not-hex",                             // not one of ours
        "store.torvo-tmp-" + ended + "-0a",                                   // not hidden
        "libman_datastore_v17.tlf",
    };
    for (const auto& name : names)
        ASSERT_TRUE (folder.file (name).replaceWithText ("x"));

    EXPECT_EQ (ReplacingFileWriter::removeStaleTemporaries (folder.getFolder()), 1);
    EXPECT_FALSE (folder.file (names[0]).exists());
    // The files from index 1 on must all survive, each for a different reason: a live writer, our
    // own pid, a suffix that is not hex, no leading dot, or no temporary marker at all.
    for (size_t i = 1; i < std::size (names); ++i)
        EXPECT_TRUE (folder.file (names[i]).exists()) << names[i];
}
