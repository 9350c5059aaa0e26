#pragma once

// Hands the shell the factories of the main window's panes and the editor's
// services. Called once at the program's start, before the first window: a
// static registrar in each pane's own file could be dropped by the linker,
// since nothing in the shell names those files.
void registerMainPanes();
