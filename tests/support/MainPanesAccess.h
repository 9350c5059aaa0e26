#pragma once

// The main window's panes as their own classes: the shell shows them only
// through the narrow interfaces it calls.
#include "editor/ArrangementView.h"
#include "editor/Transport.h"
#include "online/WebPortalWindow.h"
#include "panes/TopContainer.h"
#include "shell/MainComponent.h"
#include "shell/MainWindow.h"

namespace testing_support
{
inline Transport* transportOf (const MainComponent& main) { return dynamic_cast<Transport*> (main.getTransport()); }
inline ArrangementView* timelineOf (const MainComponent& main) { return dynamic_cast<ArrangementView*> (main.getArrangementView()); }
inline TopContainer* topContainerOf (const MainComponent& main) { return dynamic_cast<TopContainer*> (main.getTopContainer()); }
inline WebPortalWindow* lessonsWindowOf (const MainWindow& window)
{
    return dynamic_cast<WebPortalWindow*> (window.getLessonsWindow());
}
} // namespace testing_support
