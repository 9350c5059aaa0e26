/*
 * Gathers files in two stages: Walk lists a folder tree's matches with their pattern numbers, then
 * collect sorts them by pattern and hands them to Collected, which drops repeats. Walk remembers
 * visited folders and Collected remembers paths across all inputs of one call. The stop question
 * is asked between entries, inputs and patterns, and a false result travels up through the
 * recursion.
 */
#include "library/import/ImportFileSearch.h"

#include "common/FileLinks.h"

#include <set>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ImportFileSearch
{
namespace
{
using DirectoryId = std::pair<dev_t, ino_t>;

// The index of the first pattern the name matches, whatever the letter case; -1 for none.
int patternIndexOf (const juce::String& fileName, const juce::StringArray& patterns)
{
    // The order of the patterns matters: with "*.wav;*", a.wav gets index 0 and is not listed
    // again under the second pattern.
    for (int i = 0; i < patterns.size(); ++i)
        if (fileName.matchesWildcard (patterns[i], true))
            return i;
    return -1;
}

// Device and inode name the folder itself, and stat follows links, so a folder reached by two
// paths gives the same id.
bool directoryId (const juce::File& folder, DirectoryId& id)
{
    struct stat info;
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    id = { info.st_dev, info.st_ino };
    return true;
}

// Keeps references to the patterns and the stop function, so both must outlive it.
class Walk
{
public:
    Walk (const juce::StringArray& p, const std::function<bool()>& stop) : patterns (p), shouldStop (stop) {}

    // Files of the folder tree in walk order, each with the index of its pattern.
    bool walk (const juce::File& folder)
    {
        DirectoryId id;
        // True means carry on, since false is kept for a stop. A folder that cannot be queried is
        // passed over the same way.
        if (! directoryId (folder, id) || ! visitedFolders.insert (id).second)
            return true; // a link back up the tree, or a folder met before
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            if (shouldStop())
                return false;
            const auto& file = entry.getFile();
            if (entry.isDirectory())
            {
                if (! walk (file))
                    return false;
                continue;
            }
            if (const int pattern = patternIndexOf (file.getFileName(), patterns); pattern >= 0)
                matches.push_back ({ pattern, file });
        }
        return true;
    }

    std::vector<std::pair<int, juce::File>> matches;

private:
    const juce::StringArray& patterns;
    const std::function<bool()>& shouldStop;
    std::set<DirectoryId> visitedFolders;
};

// Starts from the paths already in the array, so appending to an earlier result adds no file
// twice. The set and the array must grow together.
class Collected
{
public:
    explicit Collected (juce::Array<juce::File>& f) : found (f)
    {
        for (const auto& file : found)
            paths.insert (file.getFullPathName().toStdString());
    }

    void add (const juce::File& file)
    {
        const auto real = resolveLinks (file);
        if (paths.insert (real.getFullPathName().toStdString()).second)
            found.add (real);
    }

private:
    juce::Array<juce::File>& found;
    std::unordered_set<std::string> paths;
};
} // namespace

// " *.wav ;;*.aif" gives "*.wav" and "*.aif": blanks around a pattern and empty entries are
// dropped.
juce::StringArray splitPatterns (const juce::String& wildcard)
{
    juce::StringArray patterns;
    patterns.addTokens (wildcard, ";", {});
    patterns.trim();
    patterns.removeEmptyStrings();
    return patterns;
}

bool matchesAnyPattern (const juce::String& fileName, const juce::StringArray& patterns)
{
    return patternIndexOf (fileName, patterns) >= 0;
}

bool collect (const juce::Array<juce::File>& inputs, const juce::StringArray& patterns,
              juce::Array<juce::File>& found, const std::function<bool()>& shouldStop)
{
    Collected collected (found);
    Walk walk (patterns, shouldStop);
    for (const auto& input : inputs)
    {
        if (shouldStop())
            return false;
        if (! input.isDirectory())
        {
            collected.add (input);
            continue;
        }
        // The matches are per input, but the visited folders stay: after /a/b, an input /a does
        // not search b again.
        walk.matches.clear();
        if (! walk.walk (input))
            return false;
        // One pass per pattern keeps the walk order within it: b.aif, a.wav, c.wav under
        // "*.wav;*.aif" become a.wav, c.wav, b.aif.
        for (int pattern = 0; pattern < patterns.size(); ++pattern)
        {
            for (const auto& [index, file] : walk.matches)
                if (index == pattern)
                    collected.add (file);
            // Files added before a stop remain in the caller's array.
            if (shouldStop())
                return false;
        }
    }
    return true;
}
} // namespace ImportFileSearch
