#pragma once
// The file types the program registers.
#include "platform/files.h"

// The names the program's own files and folders go by.
inline constexpr const char* kPreferencesFileName = "Aerolune_Preferences.alp";
// The application's folder, as installed in the Applications folder.
inline constexpr const char* kApplicationFolderName = "Aerolune 4.2";
// The chime-set files beside the application that the dialogs start in and random play draws from.
inline constexpr const char* kMyChimeFilesName = "My Chime Files";

struct FileTypesModule {
    plat::FileType pText;
    plat::FileType pApplicationMacbinary;
    plat::FileType pPlainText;
    plat::FileType pAeroluneResources;
    plat::FileType pAeroluneBinary;
    void _Initialize();
};

extern FileTypesModule FileTypes;
