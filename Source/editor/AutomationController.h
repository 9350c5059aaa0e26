#pragma once

#include "editor/ArrangementNotifier.h"
#include "timebase/AutomationPath.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class ArrangementView;
class AutomationPointEditor;

// Edits the automation envelopes of one track (a song clip, or the master track
// with song index -1) with the mouse and keys of the component that shows it:
// picks the envelope under the mouse, selects and drags points, adds and deletes
// points, opens the point editor and the envelope's menu, and shows a value
// read-out. Edits leave as automation messages through the view (the session
// document makes them undo steps); only a drag moves the path's points itself,
// so the drawing follows the mouse. Message thread only.
class AutomationController : public juce::KeyListener,
                             public juce::ComponentListener,
                             public ArrangementNotifier::Controller
{
public:
    AutomationController (int songIndex, const juce::Array<int>& controlTypes, juce::Component* owner,
                          ArrangementView* view);
    ~AutomationController() override;

    // Each returns true when it used the event.
    bool mouseDown (const juce::MouseEvent&);
    bool mouseDrag (const juce::MouseEvent&);
    bool mouseUp (const juce::MouseEvent&);
    bool mouseDoubleClick (const juce::MouseEvent&);
    bool mouseMove (const juce::MouseEvent&);
    bool mouseExit (const juce::MouseEvent&);
    void modifierKeysChanged (const juce::ModifierKeys&);
    // The menu of the envelope under the mouse; false when none is there.
    bool showPopupMenuAt (const juce::MouseEvent&);
    void paint (juce::Graphics&, juce::Rectangle<int> area, double beatOrigin, int xOrigin);

    bool isDragging() const noexcept { return dragging; }
    bool isDragLockedHorizontal() const noexcept { return lockHorizontal; }
    bool isDragLockedVertical() const noexcept { return lockVertical; }
    // The cursor an owner shows for the drag state.
    juce::MouseCursor getDragCursor() const;
    bool isOverPath (const juce::MouseEvent&);

    int getSongIndex() const noexcept { return songIndex; }
    void setSongIndex (int index);
    int getEditedType() const noexcept { return editedType; }
    void setEditedType (int type, bool force);
    void setPathVisible (int type, bool visible);
    void togglePathVisible (int type);
    void setAllPathsVisible (bool visible);
    // Leaves the outputs as they are when the type is not offered.
    void getPathInfo (int type, bool& visible, bool& isDefault);
    AutomationPath::Ptr getPath (int type);

    // The track menus' part: one visibility item per type (id itemIds[k] for
    // types[k]), a separator, "Show All" and "Hide All".
    void addVisibilityItems (juce::PopupMenu&, const juce::Array<int>& types, const juce::Array<int>& itemIds);
    // Acts on an id of those items; false for any other id.
    bool applyVisibilityItem (int result, const juce::Array<int>& types, const juce::Array<int>& itemIds);
    // A menu shown at the mouse through the dialog service; the chosen id, 0 when dismissed.
    static int showMenuAtMouse (juce::PopupMenu&, juce::Component* target, const juce::MouseEvent&);

    void openPointEditor (int type);
    AutomationPointEditor* getPointEditor() const noexcept { return pointEditor.get(); }
    juce::TextEditor& getValuePopup() noexcept { return *valuePopup; }
    juce::Component* getOwner() const noexcept { return owner; }

    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;

    // The relay's calls.
    void arrangementReloaded() override;
    void trackReset (int songIndex) override;
    void automationChanged (int songIndex, int controlType) override;
    void songChanged (int songIndex) override;
    void mixesChanged (int firstIndex) override;

    // Ids of the envelope menu.
    enum MenuItem
    {
        addPointItem = 1,
        deleteSelectionItem = 2,
        restoreDefaultItem = 3,
        hideItem = 4,
        headerItem = 1194632015,
        fadeTypeBase = 128,
        showAllItem = 9,
        hideAllItem = 10
    };

    // The crossfade curves in menu order: text and curve code.
    struct FadeChoice
    {
        const char* text;
        int code;
    };
    static const std::array<FadeChoice, 8> fadeChoices;

private:
    void rebuildPaths();
    void reloadPaths (bool makeEditedVisible);
    AutomationPath* findPathAt (juce::Point<float>);
    AutomationPath* pickPath (const juce::MouseEvent&);
    AutomationPath* getEditedPath();
    void beginDrag (AutomationPath&, const juce::MouseEvent&);
    void addPointAt (AutomationPath&, juce::Point<float>);
    void deleteSelection (AutomationPath&);
    void showValue (AutomationPath&, const AutomationPath::Point* point, juce::Point<float> at);
    void placePopup (juce::Component& popup, int width, juce::Point<float> at);
    void repaintOwner();
    void updateCursor (const juce::MouseEvent&);
    juce::Point<float> local (const juce::MouseEvent&) const;
    void setTopLevel();

    int songIndex;
    juce::Array<int> controlTypes;
    juce::Component::SafePointer<juce::Component> owner;
    juce::Component::SafePointer<juce::Component> topLevel;
    ArrangementView* view;
    bool dragging = false, lockHorizontal = false, lockVertical = false, dragMoved = false;
    int editedType = -1;
    std::map<int, AutomationPath::Ptr> paths;
    AutomationPath::Point lastPoint, grabOffset;
    juce::Point<int> dragReference;
    std::unique_ptr<juce::TextEditor> valuePopup;
    std::unique_ptr<AutomationPointEditor> pointEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationController)
};
