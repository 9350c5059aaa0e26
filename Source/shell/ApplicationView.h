#pragma once

#include "shell/AppViewChangeListener.h"

#include <juce_core/juce_core.h>

// The process-wide main view state that several views follow: the view mode
// (0 the whole mix, 1 one song in focus), the song in focus and whether the
// timeline shows the master track. Changes are announced by posted messages,
// never inside the setter. Message thread only; created on first use, never deleted.
class ApplicationView
{
public:
    enum Mode
    {
        notSet = -1,
        mixView = 0,
        songFocusView = 1
    };

    // Null only while the registry is being constructed.
    static ApplicationView* getInstance();

    void addListener (AppViewChangeListener*);
    void removeListener (AppViewChangeListener*);

    int getViewMode() const noexcept { return viewMode; }
    bool isMixView() const noexcept { return viewMode == mixView; }
    bool isSongFocusView() const noexcept { return viewMode == songFocusView; }
    int getFocusSongIndex() const noexcept { return focusSongIndex; }
    bool isMasterTrackVisible() const noexcept { return masterTrackVisible; }

    void setViewMode (int mode, int focusIndex, int sourceId);
    void setMasterTrackVisible (bool visible, int sourceId);

private:
    ApplicationView() = default;

    juce::Array<AppViewChangeListener*> listeners;

    // Posts to every listener, from the last registered to the first.
    template <typename Post>
    void announce (Post&& post)
    {
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                post (*listeners.getUnchecked (i));
    }
    int viewMode = notSet;
    int focusSongIndex = -1;
    bool masterTrackVisible = false;

    JUCE_DECLARE_NON_COPYABLE (ApplicationView)
};
