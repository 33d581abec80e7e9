#pragma once
// The file types the program registers.
#include "platform/files.h"

struct FileTypesModule {
    plat::FileType pText;
    plat::FileType pApplicationMacbinary;
    plat::FileType pPlainText;
    plat::FileType pAeroluneResources;
    plat::FileType pAeroluneBinary;
    void _Initialize();
};

extern FileTypesModule FileTypes;
