#pragma once

// The one table of the application's commands: number, menu text, category,
// default key and the rule for its enabled or ticked state. Every command
// target fills its descriptions from here, so a menu, a key and a test all see
// the same entry. It lives below the shell because the session document, a
// lower target, reads its own rows too.
namespace CommandTable
{
// Who performs a command.
enum class Target
{
    application,
    mainWindow,
    mainComponent,
    document
};

// What makes a command disabled or ticked beyond its target's own rule (the
// main window's commands are also off while the window is not active).
enum class State
{
    none,
    needsSongs,          // disabled without a session or while the arrangement is empty
    needsPlaylistRows,   // disabled while the playlist table has no rows
    canUndo,             // disabled when nothing can be undone or a modal operation runs
    canRedo,
    languageEnglish,     // ticked when "Language" is that language
    languageSpanish,
    languageFrench,
    masterTrackVisible,  // ticked while the master track shows
    tooltipsOn           // ticked while tooltips are on
};

// How the shown text is made from the stored one.
enum class Text
{
    plain,
    plusUndoName,        // "Undo " + the next undo step's name
    plusRedoName,
    plusApplicationName, // "About " + the application name
    plusShortVersion     // + the version up to its last "." + "..."
};

struct Row
{
    int id;
    const char* text;
    const char* category;
    char key;            // with the command modifier; 0 for none
    bool shift;
    State state;
    Target target;
    Text textRule;
};

constexpr const char* general = "General";

constexpr Row rows[] = {
    { 8192, "Quit", general, 'q', false, State::none, Target::mainWindow, Text::plain },
    { 8193, "Quit on Error", general, 0, false, State::none, Target::mainWindow, Text::plain },
    { 8194, "Force Quit on Error NOW", general, 0, false, State::none, Target::mainWindow, Text::plain },
    { 8195, "Open...", general, 'o', false, State::none, Target::mainWindow, Text::plain },
    { 8196, "Save", general, 's', false, State::none, Target::mainWindow, Text::plain },
    { 8197, "Save As...", general, 's', true, State::none, Target::mainWindow, Text::plain },
    { 8198, "Collect Session and Zip...", general, 0, false, State::needsSongs, Target::mainWindow, Text::plain },
    { 8199, "Close", general, 'w', false, State::none, Target::mainWindow, Text::plain },
    { 8200, "Add Songs to Library...", general, 0, false, State::none, Target::mainComponent, Text::plain },
    { 8201, "Record Mix to File...", general, 0, false, State::needsPlaylistRows, Target::mainComponent, Text::plain },
    { 8202, "Undo ", general, 'z', false, State::canUndo, Target::document, Text::plusUndoName },
    { 8203, "Redo ", general, 'y', false, State::canRedo, Target::document, Text::plusRedoName },
    { 8204, "Quillmoor Lessons...", general, 0, false, State::none, Target::mainWindow, Text::plain },
    { 8205, "Preferences...", general, ',', false, State::none, Target::mainWindow, Text::plain },
    { 8207, "About ", general, 0, false, State::none, Target::mainWindow, Text::plusApplicationName },
    { 8208, "Check for Updates...", general, 0, false, State::none, Target::mainWindow, Text::plain },
    { 8209, "Customize Scratch FX...", "Mix Control", 0, false, State::none, Target::mainComponent, Text::plain },
    { 8210, "Open...", general, 0, false, State::none, Target::mainWindow, Text::plain },
    { 8211, "English", general, 0, false, State::languageEnglish, Target::mainWindow, Text::plain },
    { 8212, "Spanish", general, 0, false, State::languageSpanish, Target::mainWindow, Text::plain },
    { 8213, "French", general, 0, false, State::languageFrench, Target::mainWindow, Text::plain },
    { 8214, "Stop All Playback", "Transport Control", 0, false, State::none, Target::mainComponent, Text::plain },
    { 8215, "Start Mix Playback", "Transport Control", 0, false, State::none, Target::mainComponent, Text::plain },
    { 8216, "View Readme...", general, 0, false, State::none, Target::mainWindow, Text::plain },
    { 8218, "What's New in Version ", general, 0, false, State::none, Target::mainWindow, Text::plusShortVersion },
    { 8221, "Master Track", general, 0, false, State::masterTrackVisible, Target::mainWindow, Text::plain },
    { 8222, "Show Library Information...", "Song Information Window", 0, false, State::none, Target::mainComponent, Text::plain },
    { 8223, "Show Mix-Vault Information...", "Song Information Window", 0, false, State::none, Target::mainComponent, Text::plain },
    { 8224, "Show Playlist Information...", "Song Information Window", 0, false, State::none, Target::mainComponent, Text::plain },
    { 8225, "Show Browse and Replace Window...", general, 0, false, State::none, Target::mainComponent, Text::plain },
    { 8226, "Scroll to Song", "Arrangement", 0, false, State::none, Target::mainComponent, Text::plain },
    { 8227, "Show Browse and Replace Window...", general, 0, false, State::none, Target::mainComponent, Text::plain },
    { 8228, "Refresh Library", general, 0, false, State::none, Target::mainComponent, Text::plain },
    { 8229, "Delete Offline Songs", general, 0, false, State::none, Target::mainComponent, Text::plain },
    { 8230, "Tooltips", general, 0, false, State::tooltipsOn, Target::mainComponent, Text::plain },
};

constexpr const Row* find (int id)
{
    for (const auto& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}
} // namespace CommandTable

namespace juce
{
class ApplicationCommandInfo;
class String;
} // namespace juce

namespace CommandTable
{
// The text a command shows; `stepName` is the undo or redo step's name for those two.
juce::String getText (int id, const juce::String& stepName);
// Fills the text, category and default key of a command from its row; the
// caller adds the enabled and ticked state. Unknown ids are left untouched.
void describe (int id, juce::ApplicationCommandInfo& info, const juce::String& stepName);
// "1.2" for "1.2.24": the version up to its last ".".
juce::String shortVersion (const juce::String& version);
} // namespace CommandTable
