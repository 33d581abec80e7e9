#pragma once
// The application object: start-up and quit, the menu commands that reach the application, the
// preferences file, the note names, and the chime-set file commands.
#include "app/menu_bar.h"
#include "platform/application.h"
#include "platform/menu.h"

#include <string>

class App final : public plat::Application {
public:
    App();

    bool Event_HandleAppleEvent(const std::string& event, const std::string& cls, const std::string& id);
    void Event_OpenDocument(const plat::FolderItem& item);
    void Event_Close();
    void Event_Open();
    void Event_Deactivate() {}
    void Event_Activate() {}
    void Event_EnableMenuItems();
    bool Event_CancelClose();

    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _AppleAboutAerolune_Action();
    bool _ControlsInfo_Action();
    bool _FileClose_Action();
    bool _ControlsPause_Action();
    bool _FileQuit_Action();

    void GetPresetChime();
    void AddPresetChime();
    void RunNoteNameArray();
    void StartUpAfterGetPresets();
};

// The running application object.
App& TheApp();

// The program's start-up glue: file types, the application object with its menu bar and handlers,
// and the presets window created hidden. The caller then starts the event loop (App Open).
void _Startup();
