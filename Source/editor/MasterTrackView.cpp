/*
 * Shows the master track's tempo and volume envelopes and passes mouse and modifier events on to
 * an automation controller that does the editing. The view itself decides just two things: what a
 * popup click opens, and what is drawn behind the envelopes. A popup click is offered to the
 * controller first, and the track menu is the fallback.
 */
#include "editor/MasterTrackView.h"

#include "common/VerticalGradient.h"
#include "editor/AutomationController.h"
#include "shell/brevandLookAndFeel.h"
#include "timebase/AutomationPath.h"

namespace
{
constexpr int masterTrack = -1;
} // namespace

MasterTrackView::MasterTrackView (ArrangementView* owner) : view (owner)
{
    controller = std::make_unique<AutomationController> (
        masterTrack, juce::Array<int> { AutomationType::masterTempo, AutomationType::volume }, this, view);
    controller->setEditedType (AutomationType::masterTempo, false);
    controller->setPathVisible (AutomationType::masterTempo, true);
    setOpaque (true); // its background fills all of it
    setSize (600, 30);
}

MasterTrackView::~MasterTrackView()
{
    // The controller was given a pointer to this component, so it goes while the component is
    // still whole.
    controller.reset();
}

void MasterTrackView::mouseMove (const juce::MouseEvent& e) { controller->mouseMove (e); }
void MasterTrackView::mouseExit (const juce::MouseEvent& e) { controller->mouseExit (e); }
void MasterTrackView::mouseDrag (const juce::MouseEvent& e) { controller->mouseDrag (e); }
void MasterTrackView::mouseUp (const juce::MouseEvent& e) { controller->mouseUp (e); }
void MasterTrackView::mouseDoubleClick (const juce::MouseEvent& e) { controller->mouseDoubleClick (e); }
void MasterTrackView::modifierKeysChanged (const juce::ModifierKeys& mods) { controller->modifierKeysChanged (mods); }

juce::MouseCursor MasterTrackView::getMouseCursor()
{
    return controller->getDragCursor();
}

void MasterTrackView::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        controller->mouseDown (e);
        return;
    }
    // False means the controller had no menu of its own for this spot.
    if (! controller->showPopupMenuAt (e))
        showTrackMenu (e);
}

void MasterTrackView::showTrackMenu (const juce::MouseEvent& e)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Master Track");
    static const juce::Array<int> types { AutomationType::masterTempo, AutomationType::volume };
    // Paired with the types by position, so both arrays must keep the same order. No id may be 0,
    // which a JUCE menu returns when it is dismissed.
    static const juce::Array<int> ids { tempoItem, volumeItem };
    controller->addVisibilityItems (menu, types, ids);
    // Takes the same two arrays as the call that built the items, so a chosen id leads back to its
    // type.
    controller->applyVisibilityItem (AutomationController::showMenuAtMouse (menu, this, e), types, ids);
}

void MasterTrackView::paint (juce::Graphics& g)
{
    const auto& base = getPanelGreyColour();
    VerticalGradient (base.brighter (0.6f), 0.0f, base.darker (0.3f), (float) getHeight()).fill (g, getLocalBounds());
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
    // Drawn last so that the envelopes lie over the background and the border.
    controller->paint (g, getLocalBounds(), 0.0, 0);
}
