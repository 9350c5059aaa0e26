/*
 * Turns a row of the command table into what JUCE shows for the command. describe looks up the
 * row, getText completes its label by the row's text rule, and an id without a row gives an empty
 * text.
 */
#include "common/CommandTable.h"

#include "common/AppFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace CommandTable
{
juce::String shortVersion (const juce::String& version)
{
    const int lastDot = version.lastIndexOfChar ('.');
    return lastDot < 0 ? version : version.substring (0, lastDot);
}

juce::String getText (int id, const juce::String& stepName)
{
    const auto* row = find (id);
    if (row == nullptr)
        return {};
    const juce::String text (row->text);
    switch (row->textRule)
    {
        case Text::plusUndoName:
        case Text::plusRedoName:        return text + stepName;
        case Text::plusApplicationName: return text + AppFolders::applicationName;
        case Text::plusShortVersion:    return text + shortVersion (TORVO_VERSION_STRING) + "...";
        case Text::plain:               break;
    }
    return text;
}

void describe (int id, juce::ApplicationCommandInfo& info, const juce::String& stepName)
{
    const auto* row = find (id);
    if (row == nullptr)
        return;
    info.setInfo (getText (id, stepName), {}, row->category, 0);
    // Rows with key 0 get no default key; 's' with shift set becomes Ctrl+Shift+S, beside plain
    // Ctrl+S for Save.
    if (row->key != 0)
        info.addDefaultKeypress (row->key, juce::ModifierKeys::commandModifier
                                               | (row->shift ? juce::ModifierKeys::shiftModifier : 0));
}
} // namespace CommandTable
