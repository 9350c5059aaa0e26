/*
 * Turns the text of one list action back into numbers and calls the virtual callback that its
 * first number selects.
 */
#include "common/ListViewActionListener.h"

#include "common/ExceptionReporting.h"

void ListViewActionListener::actionListenerCallback (const juce::String& message)
{
    guarded ("ListViewActionListener", __LINE__, [&] {
        const auto tokens = ListViewAction::readTokens (message);
        // A token beyond the end reads as 0.
        auto token = [&tokens] (int i) { return tokens[i]; };
        auto tokensFrom = [&tokens] (int first) {
            juce::Array<int> rest;
            for (int i = first; i < tokens.size(); ++i)
                rest.add (tokens.getUnchecked (i));
            return rest;
        };

        // The second number is the list type, or the sender for the three analysis actions.
        const int type = token (1);
        switch (token (0))
        {
            // After the code, the numbers 2, 5, 11, 12 give list type 2, insert index 5 and the
            // ids 11 and 12; with nothing after the index the id array is empty.
            case songsAddedCode: songsAddedToList (type, token (2), tokensFrom (3)); break;
            case songsRemovedCode: songsRemovedFromList (type, tokensFrom (2)); break;
            case songsMovedCode: songsMovedInList (type, tokensFrom (2)); break;
            case copyTemposCode: copyTemposRequested (type, tokensFrom (2)); break;
            case previewSongCode: previewSongRequested (type, token (2)); break;
            case selectionChangedCode: listSelectionChanged (type, tokensFrom (2)); break;
            case songAnalyzedCode: songAnalyzed (type, token (2)); break;
            case analysisFailedCode: songAnalysisFailed (type); break;
            case analysisProgressCode: songAnalysisProgress (type, token (2), token (3)); break;
            case hintSongChangedCode: hintSongChanged (type, token (2)); break;
            // A code without a case above is dropped, and no callback runs.
            default: break;
        }
    });
}
