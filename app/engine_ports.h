#pragma once
// The chime engine's ports in the program: its chimes sound on the presets window's note player
// Notes1, each strike is followed on the editor's keyboard while the editor shows, and a random
// switch starts the presets window's pause timer RandomChangePauser.
void WireEngine();
