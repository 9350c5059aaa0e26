// The source areas stand on each other in one order: a file never includes a
// header of an area above its own.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// Gives an area its place in the order. Areas that share a number, such as editor, panes and
// online at 7, may include one another, because only a greater rank is reported.
int areaRank (const juce::String& area)
{
    static const std::pair<const char*, int> ranks[] = {
        { "common", 1 }, { "timebase", 2 }, { "library", 3 }, { "mix", 4 }, { "engine", 5 },
        { "shell", 6 },  { "editor", 7 },   { "panes", 7 },   { "online", 7 },
    };
    for (const auto& [name, rank] : ranks)
        if (area == name)
            return rank;
    // An unlisted name ranks 0. A file in such a folder is skipped, and an include of one is never
    // reported, since 0 exceeds no rank. A new area is therefore unchecked until it is added to
    // the table.
    return 0;
}

// "file: #include line" for each include of a higher area.
juce::StringArray upwardIncludes (const juce::File& sourceRoot)
{
    juce::StringArray found;
    for (const auto& entry : juce::RangedDirectoryIterator (sourceRoot, true, "*.h;*.cpp", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        // A file directly in the root has no "/" in its relative path, so its whole name is taken
        // as the area and ranks 0.
        const auto area = file.getRelativePathFrom (sourceRoot).upToFirstOccurrenceOf ("/", false, false);
        const int rank = areaRank (area);
        if (rank == 0)
            continue;
        juce::StringArray lines;
        file.readLines (lines);
        for (const auto& line : lines)
        {
            const auto trimmed = line.trim();
            if (! trimmed.startsWith ("#include \""))
                continue;
            const auto included = trimmed.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("/", false, false);
            if (areaRank (included) > rank)
                found.add (file.getRelativePathFrom (sourceRoot) + ": " + trimmed);
        }
    }
    return found;
}
} // namespace

TEST (AreaOrder, NoFileIncludesAHigherArea)
{
    const juce::File sourceRoot (TORVO_SOURCE_DIR "/Source");
    ASSERT_TRUE (sourceRoot.isDirectory());
    EXPECT_EQ (upwardIncludes (sourceRoot).joinIntoString ("\n"), "");
}

TEST (AreaOrder, TheCheckSeesAnUpwardInclude)
{
    const auto root = juce::File::createTempFile ("areas");
    ASSERT_TRUE (root.getChildFile ("mix").createDirectory());
    ASSERT_TRUE (root.getChildFile ("mix/A.cpp").replaceWithText ("#include \"mix/B.h\"\n#include \"common/C.h\"\n"));
    ASSERT_TRUE (root.getChildFile ("mix/B.h").replaceWithText ("  #include \"shell/MainWindow.h\"\n"));
    EXPECT_EQ (upwardIncludes (root), juce::StringArray ("mix/B.h: #include \"shell/MainWindow.h\""));
    root.deleteRecursively();
}
