/*
 * Lets the user edit one song's automation curves on a timeline component, with a value read-out,
 * a point editor, a context menu and keys. The curves are held in a map by control type, filled
 * from the arrangement, and one of them at a time, given by editedType, is the target of drags and
 * keys. A press on the curve starts a drag, without which mouseDrag and mouseUp do nothing. Edits
 * to points are posted to the view, and a drag also moves the path directly. Notifications from
 * the arrangement come back in at the end of the code and reload or repaint the curves. The owner,
 * the view and the arrangement may each be null, so they are tested before use.
 */
#include "editor/AutomationController.h"

#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "editor/ArrangementView.h"
#include "editor/AutomationPointEditor.h"
#include "editor/AutomationPopupHeader.h"
#include "editor/AutomationPopupMenuItem.h"
#include "mix/ArrangementManager.h"
#include "timebase/CrossfadesPath.h"

namespace
{
constexpr auto source = "AutomationController";
// Read as ARGB: white with alpha 0xBF, 191 of 255, so about 75 % opaque.
constexpr juce::uint32 readOutBackground = 0xBFFFFFFF;
constexpr int readOutHeight = 20;
constexpr float reach = 5.0f;
} // namespace

// The order here is the order in the menu and need not follow the codes: code 3 comes fourth. A
// code must be above 0, because showPopupMenuAt takes only results above fadeTypeBase for a fade.
const std::array<AutomationController::FadeChoice, 8> AutomationController::fadeChoices { {
    { "Constant Power", 1 },
    { "Constant Gain", 2 },
    { "S-Curve", 4 },
    { "No Dip", 3 },
    { "Fast Cut", 5 },
    { "Medium Cut", 6 },
    { "Slow Cut", 7 },
    { "None", 8 },
} };

AutomationController::AutomationController (int index, const juce::Array<int>& types, juce::Component* ownerComponent,
                                            ArrangementView* timeline)
    : songIndex (index), controlTypes (types), owner (ownerComponent), view (timeline)
{
    if (owner != nullptr)
    {
        owner->addKeyListener (this);
        owner->addComponentListener (this);
        owner->setWantsKeyboardFocus (true);
    }
    valuePopup = std::make_unique<juce::TextEditor> ("value");
    valuePopup->setReadOnly (true);
    valuePopup->setCaretVisible (false);
    valuePopup->setFont (juce::Font (12.0f, juce::Font::plain));
    valuePopup->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    valuePopup->setColour (juce::TextEditor::backgroundColourId, juce::Colour (readOutBackground));
    valuePopup->setSize (300, readOutHeight);
    // The read-out is shown close to the pointer, so it has to let clicks through to what lies
    // under it.
    valuePopup->setInterceptsMouseClicks (false, false);
    // Has to follow the creation of valuePopup, which it dereferences.
    setTopLevel();
    rebuildPaths();
    // Registered last, so that a notification finds the read-out and the paths in place.
    ArrangementNotifier::addController (this);
}

AutomationController::~AutomationController()
{
    // Taken off the notifier before anything is torn down, so that no notification reaches a
    // controller that is partly gone.
    ArrangementNotifier::removeController (this);
    if (owner != nullptr)
    {
        owner->removeKeyListener (this);
        owner->removeComponentListener (this);
    }
    if (pointEditor != nullptr)
        pointEditor->removeComponentListener (this);
    pointEditor.reset();
    valuePopup.reset();
    paths.clear();
}

// Runs again when the owner's parents change, which moves the read-out to the new top-level
// component. addChildComponent does not make it visible; showValue does that.
void AutomationController::setTopLevel()
{
    topLevel = owner != nullptr ? owner->getTopLevelComponent() : nullptr;
    if (topLevel != nullptr)
        topLevel->addChildComponent (*valuePopup);
}

//==============================================================================
// Paths

void AutomationController::rebuildPaths()
{
    // Each offered type except none gets an entry, which is null when there is no arrangement.
    // Code that walks the map must therefore test the pointer.
    paths.clear();
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    for (int type : controlTypes)
        if (type != AutomationType::none)
            paths[type] = arrangement != nullptr ? arrangement->getAutomationPath (songIndex, type) : nullptr;
}

// A type that is not in the map yet is fetched and added, so later loops and paints include it. A
// null result is kept too and is not asked for again until rebuildPaths clears the map.
AutomationPath::Ptr AutomationController::getPath (int type)
{
    if (auto it = paths.find (type); it != paths.end())
        return it->second;
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto path = arrangement != nullptr ? arrangement->getAutomationPath (songIndex, type) : nullptr;
    paths[type] = path;
    return path;
}

// The map's reference keeps the path alive, so the raw pointer must not be used after rebuildPaths
// unless the caller holds a Ptr of its own.
AutomationPath* AutomationController::getEditedPath()
{
    return editedType != -1 ? getPath (editedType).get() : nullptr;
}

void AutomationController::setSongIndex (int index)
{
    if (index == songIndex)
        return;
    songIndex = index;
    rebuildPaths();
    // Forced, because the type is the same but its path now belongs to another song and has yet to
    // be put into editing.
    setEditedType (editedType, true);
}

void AutomationController::setEditedType (int type, bool force)
{
    if (type == editedType && ! force)
        return;
    auto old = editedType != -1 ? getPath (editedType) : nullptr;
    editedType = type;
    auto path = type != -1 ? getPath (type) : nullptr;
    if (path != nullptr)
    {
        // The selection is cleared only when a different path takes over. On a forced call with
        // the same type both pointers are the same path, so its selection survives a refresh; with
        // type -1 nothing is deselected.
        if (old != nullptr && old != path)
            old->deselectAll();
        path->setEditing (true);
    }
    repaintOwner();
}

void AutomationController::setPathVisible (int type, bool visible)
{
    auto it = paths.find (type);
    if (it == paths.end() || it->second == nullptr)
        return;
    it->second->setVisible (visible);
    repaintOwner();
}

void AutomationController::togglePathVisible (int type)
{
    auto path = getPath (type);
    if (path == nullptr)
        return;
    if (path->isVisible())
    {
        // Hiding the edited path also ends its editing, so Tab and Delete have no target until
        // another path is picked.
        path->setVisible (false);
        if (type == editedType)
            editedType = -1;
        repaintOwner();
    }
    else
    {
        path->setVisible (true);
        setEditedType (type, true);
    }
}

void AutomationController::setAllPathsVisible (bool visible)
{
    for (auto& [type, path] : paths)
        if (path != nullptr)
            path->setVisible (visible);
    repaintOwner();
}

// Leaves both flags untouched when there is no path for the type, so the caller must give them
// values first.
void AutomationController::getPathInfo (int type, bool& visible, bool& isDefault)
{
    auto it = paths.find (type);
    if (it == paths.end() || it->second == nullptr)
        return;
    visible = it->second->isVisible();
    isDefault = it->second->isDefault();
}

// The edited path is tried first, so that where curves overlap a click stays with the one being
// worked on. Its visibility is not tested here; pickPath does that.
AutomationPath* AutomationController::findPathAt (juce::Point<float> p)
{
    juce::Point<float> nearest;
    if (auto* edited = getEditedPath(); edited != nullptr && edited->hitTest (p, nearest))
        return edited;
    for (auto& [type, path] : paths)
        if (path != nullptr && path->isVisible() && path->hitTest (p, nearest))
            return path.get();
    return nullptr;
}

AutomationPath* AutomationController::pickPath (const juce::MouseEvent& e)
{
    auto* path = findPathAt (local (e));
    // The edited path can be hit while hidden, and such a hit is treated as a miss.
    if (path != nullptr && path->isVisible())
    {
        setEditedType (path->getControlType(), false);
        return path;
    }
    // A click beside the curves drops the selection but leaves editedType as it is.
    if (auto* edited = getEditedPath())
        edited->deselectAll();
    repaintOwner();
    return nullptr;
}

bool AutomationController::isOverPath (const juce::MouseEvent& e)
{
    return findPathAt (local (e)) != nullptr;
}

//==============================================================================
// Mouse

juce::Point<float> AutomationController::local (const juce::MouseEvent& e) const
{
    return owner != nullptr ? e.getEventRelativeTo (owner.getComponent()).position : e.position;
}

// Returns true only when a drag has begun. A press on a path that is not editable still makes it
// the edited one but returns false.
bool AutomationController::mouseDown (const juce::MouseEvent& e)
{
    auto* path = pickPath (e);
    if (path == nullptr)
        return false;
    if (path->isEditable() && path->mouseDownOnPoints (local (e), e.mods.isShiftDown()))
    {
        beginDrag (*path, e);
        repaintOwner();
        return true;
    }
    repaintOwner();
    return false;
}

void AutomationController::beginDrag (AutomationPath& path, const juce::MouseEvent& e)
{
    const auto mouse = local (e);
    const auto pressPoint = path.screenToPoint (mouse);
    juce::Point<float> nearest = mouse;
    path.hitTest (mouse, nearest);
    const auto curvePoint = path.screenToPoint ({ std::trunc (nearest.x), std::trunc (nearest.y) });
    lastPoint = curvePoint;
    // The press may land a little off the curve. This difference is taken off each later mouse
    // position, so the points do not jump at the first move: a press at beat 10.25 on a curve
    // point at 10 gives 0.25, and a move to beat 12.25 then targets 12.
    grabOffset = { pressPoint.beat - curvePoint.beat, pressPoint.value - curvePoint.value };
    if (view != nullptr)
        view->postEditStarted (songIndex, path.getControlType(), curvePoint.beat, curvePoint.value);
    path.beginSelectionDrag (curvePoint);
    dragging = true;
    dragMoved = false;
    if (view != nullptr)
        view->setFollowPlayback (false);
    dragReference = mouse.roundToInt();
    updateCursor (e);
    showValue (path, nullptr, mouse);
}

bool AutomationController::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return false;
    // A press alone moves nothing.
    if (! dragMoved)
        dragMoved = e.getDistanceFromDragStart() != 0;
    // Once dragMoved is true it stays so for the rest of the drag, so returning to the press
    // position still moves the points back.
    if (! dragMoved)
        return true;
    auto* path = getEditedPath();
    if (path == nullptr)
        return true;

    const auto mouse = local (e);
    const auto position = mouse.roundToInt();
    // Without Shift the reference follows the mouse, so the axis is chosen from the movement made
    // after Shift goes down, not from the whole drag.
    if (! e.mods.isShiftDown())
    {
        lockHorizontal = lockVertical = false;
        dragReference = position;
    }
    else if (! lockHorizontal && ! lockVertical)
    {
        // The axis is settled once one direction leads and has reached 2 pixels. Movements of (1,
        // 0) and (3, 3) leave it open and the points stay put; (3, 1) locks to horizontal and (1,
        // 3) to vertical.
        const int dx = std::abs (position.x - dragReference.x), dy = std::abs (position.y - dragReference.y);
        if (dx == dy || (dx < 2 && dy < 2))
            return true;
        lockHorizontal = dx > dy;
        lockVertical = ! lockHorizontal;
        updateCursor (e);
    }

    const auto current = path->screenToPoint (mouse);
    const AutomationPath::Point target { current.beat - grabOffset.beat, current.value - grabOffset.value };
    if (target == lastPoint)
        return true;
    auto from = lastPoint, to = target;
    // Giving both ends the same number on the locked-out axis leaves no difference along it, so
    // only the other axis carries movement.
    if (lockVertical)
        from.beat = to.beat = 0.0;
    if (lockHorizontal)
        from.value = to.value = 0.0;
    // The path is moved at once, so that the repaint shows it, and the same step is then posted to
    // the view. Each step runs from the last target to the new one, not from the start of the
    // drag.
    path->dragSelectedPoints (from.beat, from.value, to.beat, to.value);
    repaintOwner();
    if (view != nullptr)
        view->postPointsDragged (songIndex, path->getControlType(), from.beat, from.value, to.beat, to.value);
    // Keeps the target without the lock applied. If the mouse drifts in value from 0.5 to 0.7
    // during a horizontal lock, the next free step starts at 0.7, so the drift is not made up in
    // one jump when Shift is released.
    lastPoint = target;
    showValue (*path, nullptr, path->getSelectedPointPosition());
    return true;
}

bool AutomationController::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return false;
    const int type = editedType;
    AutomationPath::Point near;
    auto* path = getEditedPath();
    // The read-out stays up only if the mouse still rests near a point of the edited path.
    if (path == nullptr || ! path->findPointNear (local (e), near))
        valuePopup->setVisible (false);
    if (view != nullptr)
        view->postPointsDragEnded (songIndex, type);
    dragging = lockHorizontal = lockVertical = false;
    updateCursor (e);
    return true;
}

// Ends the lock as soon as Shift is released, even if the mouse is still; mouseDrag would notice
// only at the next movement. The reference restarts at the current mouse position, so pressing
// Shift again chooses the axis afresh.
void AutomationController::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if ((lockHorizontal || lockVertical) && ! mods.isShiftDown())
    {
        lockHorizontal = lockVertical = false;
        if (owner != nullptr)
            dragReference = owner->getMouseXYRelative();
        juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
    }
}

bool AutomationController::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* path = pickPath (e);
    if (path == nullptr || ! path->isEditable())
        return false;
    const auto mouse = local (e);
    AutomationPath::Point near;
    if (path->findPointNear (mouse, near))
    {
        // Any earlier selection is dropped first, so that the editor opens on the point under the
        // mouse and not on a group.
        path->deselectAll();
        if (! path->mouseDownOnPoints (mouse, false))
            return false;
        openPointEditor (editedType);
        return true;
    }
    juce::Point<float> nearest;
    if (! path->hitTest (mouse, nearest))
        return false;
    // Away from the existing points, a double click adds one at the nearest place on the curve,
    // not at the mouse itself.
    addPointAt (*path, nearest);
    return true;
}

// The path itself gets no point here: the position is converted from pixels to beat and value and
// posted to the view. Without a view only the selection is cleared.
void AutomationController::addPointAt (AutomationPath& path, juce::Point<float> at)
{
    path.deselectAll();
    if (view != nullptr)
        view->postPointAdded (songIndex, path.getControlType(), path.xToBeat (at.x), path.yToValue (at.y));
}

void AutomationController::deleteSelection (AutomationPath& path)
{
    if (path.hasSelection() && view != nullptr)
        view->postSelectionDeleted (songIndex, path.getControlType());
}

bool AutomationController::mouseMove (const juce::MouseEvent& e)
{
    if (pointEditor != nullptr && pointEditor->isVisible())
    {
        valuePopup->setVisible (false);
        return true;
    }
    auto* path = getEditedPath();
    AutomationPath::Point near;
    const auto mouse = local (e);
    if (path != nullptr && path->isShowingPoints() && path->findPointNear (mouse, near))
        showValue (*path, &near, mouse);
    else
        valuePopup->setVisible (false);
    return true;
}

bool AutomationController::mouseExit (const juce::MouseEvent&)
{
    valuePopup->setVisible (false);
    return true;
}

// While Shift is down but no axis has been chosen yet, the four-way cursor is kept, as neither
// lock is set.
juce::MouseCursor AutomationController::getDragCursor() const
{
    if (! dragging)
        return juce::MouseCursor::NormalCursor;
    if (lockHorizontal)
        return juce::MouseCursor::LeftRightResizeCursor;
    if (lockVertical)
        return juce::MouseCursor::UpDownResizeCursor;
    return juce::MouseCursor::UpDownLeftRightResizeCursor;
}

void AutomationController::updateCursor (const juce::MouseEvent& e)
{
    // The event's source is const and forceMouseCursorUpdate is not, hence the copy, which still
    // refers to the same mouse.
    auto sourceCopy = e.source;
    sourceCopy.forceMouseCursorUpdate();
}

//==============================================================================
// Read-out and point editor

void AutomationController::showValue (AutomationPath& path, const AutomationPath::Point* point, juce::Point<float> at)
{
    // A null point asks for the text of the selection, as a drag does; hovering passes the point
    // found under the mouse.
    const auto text = point != nullptr ? path.getValueText (*point) : path.getSelectionValueText();
    valuePopup->setText (text, false);
    const int width = valuePopup->getFont().getStringWidth (text);
    valuePopup->setSize (width + 5, readOutHeight);
    placePopup (*valuePopup, width, at);
    valuePopup->setVisible (true);
    valuePopup->toFront (false);
    repaintOwner();
}

void AutomationController::placePopup (juce::Component& popup, int width, juce::Point<float> at)
{
    if (topLevel == nullptr || owner == nullptr)
        return;
    auto visible = topLevel->getLocalBounds();
    for (auto* parent = topLevel->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        visible = visible.getIntersection (topLevel->getLocalArea (parent, parent->getLocalBounds()));
    const auto q = topLevel->getLocalPoint (owner.getComponent(), at.roundToInt());
    const int rightLimit = visible.getRight() - width;
    // With a visible range of 0 to 800 and a width of 60 the limit is 740, so a point at 500 puts
    // the pop-up at 502 and one at 790 puts it at 740. The test keeps jlimit from getting an upper
    // bound below its lower one; a pop-up too wide for the range goes to 0.
    const int x = rightLimit > visible.getX() ? juce::jlimit (visible.getX(), rightLimit, q.x + 2) : 0;
    // The pop-up's bottom edge ends 4 pixels above the point: at y 100 and a height of 20, its top
    // is at 76.
    popup.setTopLeftPosition (x, q.y - popup.getHeight() - 4);
}

void AutomationController::openPointEditor (int type)
{
    valuePopup->setVisible (false);
    // Testing with count first keeps operator[] from adding an empty entry for an unknown type.
    auto path = paths.count (type) != 0 ? paths[type] : nullptr;
    if (path == nullptr)
        return;
    if (pointEditor != nullptr)
        pointEditor->removeComponentListener (this);
    pointEditor = std::make_unique<AutomationPointEditor> (songIndex, path, view);
    // Kept hidden until it has a parent and a position, so that it does not show up in the wrong
    // place first.
    pointEditor->setVisible (false);
    if (topLevel != nullptr)
        topLevel->addChildComponent (*pointEditor);
    placePopup (*pointEditor, pointEditor->getContentWidth(), path->getSelectedPointPosition());
    pointEditor->addComponentListener (this);
    pointEditor->setVisible (true);
    pointEditor->toFront (true);
}

// The controller listens to both the owner and the point editor, hence the comparison. When the
// editor is hidden the focus returns to the owner, so that Delete and Tab reach keyPressed again.
void AutomationController::componentVisibilityChanged (juce::Component& c)
{
    if (pointEditor != nullptr && &c == pointEditor.get() && ! c.isVisible() && owner != nullptr)
        owner->grabKeyboardFocus();
}

void AutomationController::componentParentHierarchyChanged (juce::Component& c)
{
    if (&c == owner.getComponent())
        setTopLevel();
}

//==============================================================================
// Keys and menu

bool AutomationController::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys are swallowed during a drag, so that Delete cannot remove the points being dragged and
    // Tab cannot switch to another path halfway.
    if (dragging)
        return true;
    if (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
    {
        if (auto* path = getEditedPath())
            deleteSelection (*path);
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        if (editedType == -1)
            return false;
        // The next visible path after the edited one, wrapping around.
        juce::Array<int> visible;
        for (auto& [type, path] : paths)
            if (path != nullptr && path->isVisible())
                visible.add (type);
        // Relies on the map giving the types in rising order. With 1, 3 and 5 visible, 3 leads to
        // 5, and 5 finds nothing higher and wraps to 1. If the edited path is the only visible
        // one, the result is false and Tab is left to others.
        int next = -1;
        for (int type : visible)
            if (type > editedType)
            {
                next = type;
                break;
            }
        if (next == -1 && ! visible.isEmpty())
            next = visible.getFirst();
        if (next == -1 || next == editedType)
            return false;
        setEditedType (next, false);
        return true;
    }
    return false;
}

bool AutomationController::showPopupMenuAt (const juce::MouseEvent& e)
{
    auto* path = pickPath (e);
    if (path == nullptr)
        return false;
    const auto mouse = local (e);
    juce::Point<float> nearest;
    if (! path->hitTest (mouse, nearest))
        return false;

    const int type = path->getControlType();
    juce::PopupMenu menu;
    menu.addCustomItem (headerItem, std::make_unique<AutomationPopupHeader> (songIndex, type), nullptr);
    // Filled in by hitTestFade and read again after the menu closes, to tell which side of the
    // song the chosen fade belongs to.
    bool fadeOut = false;
    if (type == AutomationType::masterTempo)
    {
        // For the tempo path one item id serves both directions; whether the path is editable
        // decides which text is offered.
        if (path->isEditable())
        {
            menu.addItem (addPointItem, "Add Control Point");
            menu.addItem (deleteSelectionItem, "Delete Selection", path->hasSelection());
            menu.addItem (restoreDefaultItem, "Use Automatic Tempo");
        }
        else
            menu.addItem (restoreDefaultItem, "Use Manual Tempo");
    }
    else if (type == AutomationType::crossfades)
    {
        auto* lane = dynamic_cast<CrossfadesPath*> (path);
        if (lane != nullptr && lane->hitTestFade (mouse, fadeOut))
        {
            auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
            const int current = arrangement != nullptr ? arrangement->getFadeType (songIndex, fadeOut) : -1;
            juce::PopupMenu fades;
            for (const auto& choice : fadeChoices)
                fades.addItem (fadeTypeBase + choice.code, choice.text, true, choice.code == current);
            menu.addSubMenu (fadeOut ? "Fade Out" : "Fade In", fades);
            menu.addSeparator();
        }
    }
    else
    {
        menu.addItem (addPointItem, "Add Control Point");
        menu.addItem (deleteSelectionItem, "Delete Selection", path->hasSelection());
        menu.addItem (restoreDefaultItem, "Restore to Default", ! path->isDefault());
    }
    menu.addItem (hideItem, "Hide");

    // Holds a reference while the menu is open, since a reload in that time would clear the map
    // and could delete the path.
    const AutomationPath::Ptr keep (path);
    const int result = showMenuAtMouse (menu, owner.getComponent(), e);
    switch (result)
    {
        case 0: break;
        case addPointItem: addPointAt (*keep, nearest); break;
        case deleteSelectionItem: deleteSelection (*keep); break;
        case restoreDefaultItem:
            if (view != nullptr)
                view->postDefaultRestored (songIndex, type);
            break;
        case hideItem: togglePathVisible (type); break;
        default:
            // The fade's code is what remains above fadeTypeBase. A fade-in is sent under the
            // index of the song before: for song 3, a fade-out goes out with index 3 and a fade-in
            // with index 2.
            if (result > fadeTypeBase)
                ArrangementNotifier::sendMixControlMessage (fadeOut ? songIndex : songIndex - 1, fadeOut,
                                                            result - fadeTypeBase);
            break;
    }
    return true;
}

int AutomationController::showMenuAtMouse (juce::PopupMenu& menu, juce::Component* target, const juce::MouseEvent& e)
{
    // The order matters: withTargetComponent sets the target area to the whole component, and the
    // one-pixel area then replaces it, so the menu opens at the mouse.
    return Dialogs::showMenu (menu, juce::PopupMenu::Options().withTargetComponent (target).withTargetScreenArea (
                                        { e.getScreenX(), e.getScreenY(), 1, 1 }));
}

// The two arrays run in parallel, with itemIds[k] standing for types[k]. applyVisibilityItem maps
// a result back by the same position, so it must be given the same arrays.
void AutomationController::addVisibilityItems (juce::PopupMenu& menu, const juce::Array<int>& types,
                                               const juce::Array<int>& itemIds)
{
    // Paths always exist for the offered types; the flags carry over otherwise.
    bool visible = false, isDefault = true;
    for (int k = 0; k < types.size(); ++k)
    {
        getPathInfo (types[k], visible, isDefault);
        menu.addCustomItem (itemIds[k], std::make_unique<AutomationPopupMenuItem> (songIndex, types[k], visible, isDefault),
                            nullptr);
    }
    menu.addSeparator();
    menu.addItem (showAllItem, "Show All");
    menu.addItem (hideAllItem, "Hide All");
}

bool AutomationController::applyVisibilityItem (int result, const juce::Array<int>& types, const juce::Array<int>& itemIds)
{
    if (result == showAllItem || result == hideAllItem)
    {
        setAllPathsVisible (result == showAllItem);
        return true;
    }
    const int k = itemIds.indexOf (result);
    // A menu closed without a choice gives 0. An id that is not in the list also returns false,
    // which lets the caller handle items of its own.
    if (result == 0 || k < 0)
        return false;
    togglePathVisible (types[k]);
    return true;
}

//==============================================================================
// Painting

void AutomationController::paint (juce::Graphics& g, juce::Rectangle<int> area, double beatOrigin, int xOrigin)
{
    const double spp = view != nullptr ? view->getSecondsPerPixel() : 1.0;
    // Drawn in reverse, so that of two overlapping paths the one findPathAt tries first lies on
    // top. The edited path is left for last for the same reason.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
    {
        auto& path = it->second;
        if (path == nullptr || it->first == editedType || ! path->isVisible())
            continue;
        path->setShowPoints (false);
        path->draw (g, area, spp, beatOrigin, xOrigin);
    }
    if (auto* edited = getEditedPath(); edited != nullptr && edited->isVisible())
    {
        // Points show only while the owner or one of its children has the keyboard focus.
        // mouseMove needs them showing before it gives a hover read-out.
        edited->setShowPoints (owner != nullptr && owner->hasKeyboardFocus (true));
        edited->draw (g, area, spp, beatOrigin, xOrigin);
    }
}

void AutomationController::repaintOwner()
{
    if (owner != nullptr)
        owner->repaint();
}

//==============================================================================
// The relay's calls

void AutomationController::reloadPaths (bool makeEditedVisible)
{
    rebuildPaths();
    // The rebuilt map may hold new path objects, so editing has to be switched on again although
    // the type has not changed.
    setEditedType (editedType, true);
    if (makeEditedVisible)
        if (auto* edited = getEditedPath())
            edited->setVisible (true);
}

void AutomationController::arrangementReloaded()
{
    guarded (source, __LINE__, [&] { reloadPaths (true); });
}

void AutomationController::trackReset (int index)
{
    guarded (source, __LINE__, [&] {
        if (index == songIndex)
            reloadPaths (true);
    });
}

void AutomationController::songChanged (int index)
{
    guarded (source, __LINE__, [&] {
        if (index == songIndex)
            reloadPaths (false);
    });
}

// A changed mix can affect the songs after it, so with a firstIndex of 2 the controllers of songs
// 2, 3 and on reload, while those of 0 and 1 keep their paths.
void AutomationController::mixesChanged (int firstIndex)
{
    guarded (source, __LINE__, [&] {
        if (songIndex >= firstIndex)
            reloadPaths (false);
    });
}

void AutomationController::automationChanged (int index, int type)
{
    guarded (source, __LINE__, [&] {
        if (index != songIndex)
            return;
        // Type none ends editing. A change to the edited path needs only a repaint; for another
        // type the current path is put into editing again, which repaints as well.
        if (type == AutomationType::none)
            setEditedType (-1, false);
        else if (editedType != -1 && type == editedType)
            repaintOwner();
        else
            setEditedType (editedType, true);
    });
}
