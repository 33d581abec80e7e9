#pragma once
// The menu bar: File and Controls, with their items in order, and the items by name.
#include "platform/menu.h"

// Fills the application's menu bar.
void BuildMenuBar(plat::MenuBar& bar);

// Menu-item accessors: the item of that name in the menu bar, or nullptr.
plat::MenuItem* FileOpen();
plat::MenuItem* FileClose();
plat::MenuItem* FileSave();
plat::MenuItem* FileQuit();
plat::MenuItem* ControlsPause();
plat::MenuItem* ControlsPresetsWindow();
plat::MenuItem* ControlsInfo();
plat::MenuItem* AppleAboutAerolune();
