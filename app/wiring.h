#pragma once
// What connects the layers below the application at start: the chime engine's ports (its chimes on
// the presets window's note player Notes1, each strike followed on the editor's keyboard while the
// editor shows, a random switch on the presets window's pause timer RandomChangePauser), the
// presets window's link to the editor, and start-up again after an Open cancelled on an empty set.
void WireProgram();
