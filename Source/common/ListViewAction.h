#pragma once

// The list action channel: short texts of decimal integers by which the song
// tables and the background analysis announce intents and results. This file
// holds the one definition of the text format; ListViewActionBroadcaster sends
// and ListViewActionListener reads it.

#include <juce_core/juce_core.h>

#include <initializer_list>

// The sender of a list action, the second integer of every text.
enum ListViewType
{
    playlistListType = 0,
    libraryListType = 1,
    mixVaultListType = 2,
    analysisThreadListType = 256
};

// The first integer of every text.
enum ListViewActionCode
{
    songsAddedCode = 0,
    songsRemovedCode = 1,
    songsMovedCode = 2,
    copyTemposCode = 3,
    previewSongCode = 4,
    selectionChangedCode = 5,
    songAnalyzedCode = 6,
    analysisFailedCode = 7,
    analysisProgressCode = 8,
    hintSongChangedCode = 9
};

namespace ListViewAction
{
// The text of one action: the code (signed), then the fixed arguments (list
// type first) as unsigned 32-bit decimals, so -1 travels as 4294967295; then,
// when `list` is given, its entries as signed decimals. Single blanks between,
// none at either end.
juce::String makeText (int code, std::initializer_list<int> fixedArguments, const juce::Array<int>* list = nullptr);

// Splits a text at blank, tab, carriage return and line feed (two separators
// in a row make an empty token) and reads each token as an integer.
juce::Array<int> readTokens (const juce::String& text);

// One token as an integer: leading white space skipped, an optional minus,
// decimal digits accumulated with 32-bit wrap-around; no digits reads as 0.
int readInteger (juce::String::CharPointerType text);
} // namespace ListViewAction
