#include "editor/MasterTrackView.h"

#include "common/Dialogs.h"
#include "editor/AutomationController.h"
#include "editor/AutomationPopupMenuItem.h"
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
    setSize (600, 30);
}

MasterTrackView::~MasterTrackView()
{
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
    if (! controller->showPopupMenuAt (e))
        showTrackMenu (e);
}

void MasterTrackView::showTrackMenu (const juce::MouseEvent& e)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Master Track");
    bool visible = false, isDefault = true;
    controller->getPathInfo (AutomationType::masterTempo, visible, isDefault);
    menu.addCustomItem (tempoItem,
                        std::make_unique<AutomationPopupMenuItem> (masterTrack, AutomationType::masterTempo, visible, isDefault),
                        nullptr);
    controller->getPathInfo (AutomationType::volume, visible, isDefault);
    menu.addCustomItem (volumeItem,
                        std::make_unique<AutomationPopupMenuItem> (masterTrack, AutomationType::volume, visible, isDefault),
                        nullptr);
    menu.addSeparator();
    menu.addItem (showAllItem, "Show All");
    menu.addItem (hideAllItem, "Hide All");

    const int result = Dialogs::showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this)
                                                    .withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 }));
    switch (result)
    {
        case 0: break;
        case showAllItem: controller->setAllPathsVisible (true); break;
        case hideAllItem: controller->setAllPathsVisible (false); break;
        case tempoItem: controller->togglePathVisible (AutomationType::masterTempo); break;
        default: controller->togglePathVisible (result); break;
    }
}

void MasterTrackView::paint (juce::Graphics& g)
{
    const auto& base = getPanelGreyColour();
    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.6f), 0.0f, base.darker (0.3f), (float) getHeight()));
    g.fillAll();
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
    controller->paint (g, getLocalBounds(), 0.0, 0);
}
