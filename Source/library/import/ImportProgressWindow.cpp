/*
 * Scans dropped or chosen files on a worker thread behind a modal window and makes a song for each
 * one the library lacks. importFiles builds the window on the message thread, runs it until the
 * scan ends, and only then hands newSongs to the library and queues the added songs for analysis.
 * The name of the file being scanned is shared between the scan and the destructor, so both take
 * nameLock for it.
 */
#include "library/import/ImportProgressWindow.h"

#include "common/ExceptionReporting.h"
#include "library/import/ImportFileSearch.h"
#include "library/LibraryManager.h"
#include "common/Settings.h"

namespace
{
constexpr int cancelTimeoutMs = 10000;
// The framework draws a progress outside 0..1 as a busy bar.
constexpr double busyProgress = 100.0;
} // namespace

ImportProgressWindow::ImportProgressWindow (const juce::Array<juce::File>& filesAndFolders)
    : TaskProgressWindow ("Adding Songs to Library", true, true, cancelTimeoutMs, "Cancel"),
      inputs (filesAndFolders)
{
}

ImportProgressWindow::~ImportProgressWindow()
{
    // The scan uses this object's members, so it has to end before they are destroyed. A name
    // still set after that shows the scan stopped inside a file.
    stopThread (cancelTimeoutMs);
    const juce::ScopedLock sl (nameLock);
    if (currentFileName.isNotEmpty())
        juce::Logger::writeToLog ("Warning: Song '" + currentFileName + "' did not finish scanning.");
}

void ImportProgressWindow::setCurrentFileName (const juce::String& name)
{
    const juce::ScopedLock sl (nameLock);
    currentFileName = name;
}

void ImportProgressWindow::run()
{
    guarded ("ImportProgressWindow", __LINE__, [this] {
        setProgress (busyProgress);
        setStatusMessage ("Searching for supported files...");
        const auto patterns = ImportFileSearch::splitPatterns (LibraryManager::getImportWildcard());
        if (! inputs.isEmpty())
            Settings::setLastMusicDirectory (inputs.getFirst().getParentDirectory().getFullPathName());

        juce::Array<juce::File> files;
        // A false result ends the run with newSongs still empty, so importFiles adds nothing.
        if (! ImportFileSearch::collect (inputs, patterns, files, [this] { return threadShouldExit(); }))
            return;

        fileCount = files.size();
        scanIndex = 0;
        auto* library = LibraryManager::getInstance();
        for (const auto& file : files)
        {
            // Cancelling here keeps the songs made so far: importFiles looks at newSongs, not at
            // the result of runThread.
            if (threadShouldExit())
                return;
            // scanIndex counts finished files, so the third of 4 shows 2 / 4 = 0.5 and the value
            // stays below 1.
            setProgress ((double) ((float) scanIndex / (float) fileCount));
            setCurrentFileName (file.getFileName());
            setStatusMessage ("Scanning...\n\n" + file.getFileName());
            if (! library->containsFile (file))
            {
                auto song = std::make_unique<SongItem>();
                song->setFile (file);
                song->stampDateCreated();
                song->setAnalysisState (1);
                song->setAnalysisProgress (0);
                newSongs.add (song.release());
            }
            setCurrentFileName ({});
            ++scanIndex;
        }
    });
}

int ImportProgressWindow::importFiles (const juce::Array<juce::File>& filesAndFolders)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ImportProgressWindow window (filesAndFolders);
    window.runThread (juce::Thread::Priority::normal);
    // Counted before addSongs, which takes the songs out of the array.
    const int made = window.newSongs.size();
    if (made > 0)
    {
        auto* library = LibraryManager::getInstance();
        for (const int id : library->addSongs (window.newSongs))
            if (id >= 0 && library->queueForAnalysis != nullptr)
                library->queueForAnalysis (id, true);
    }
    return made;
}
