#pragma once
// The program's pictures, each reached by its name. A picture is read from the Resources folder on
// its first reference and kept for the run; a missing or unreadable file gives nullptr and is looked
// for again at the next reference.
#include "platform/graphics.h"

plat::Picture* BevelButtonIcon();
plat::Picture* goldicon2();
plat::Picture* splash();
plat::Picture* goldicon3();
plat::Picture* transposebarTaller();
plat::Picture* BevelButtonIcon2();
plat::Picture* autochimes2();
plat::Picture* SetweaverTessane24grey();
plat::Picture* presetwin3();
plat::Picture* BevelButtonIconUp();
plat::Picture* SmallWindow();
plat::Picture* ChimesSmallMask();
plat::Picture* ChimesColorLarge();
plat::Picture* ChimesColorSmall();
plat::Picture* ChimesLargeMask();
plat::Picture* ChimesMonoSmall();
plat::Picture* smllChimeMask();
plat::Picture* smllChimeBlue();
plat::Picture* smllChimeRed();
plat::Picture* Modes1();
plat::Picture* Modes2();
plat::Picture* Modes3();
plat::Picture* ScaleTones();

// Empties every cache (tests only; the program never releases a picture).
void ForgetPictures();
