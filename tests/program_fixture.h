/*
 * Gives every test a fresh program of its own, with its own folders and global state. SetUp builds
 * a temporary root holding an application folder, with a Resources link and NoteNames.txt, and a
 * preferences folder. It then resets the event loop, application, Module1, engine, wiring and
 * pictures, and points the platform at the fixture's recording sound, scripted random numbers and
 * scripted dialogs. TearDown detaches these before the root is deleted. Tests call StartProgram
 * themselves when they need the start-up sequence.
 */
#pragma once
// A fresh program for each test: virtual clock, scripted random numbers, recorded notes, scripted
// dialogs, and an application folder and preferences folder of its own under a temporary folder.
#include "app/app.h"
#include "app/wiring.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/sound_output.h"
#include "platform/system.h"
#include "playback/chime_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // The process id together with a per-process counter keeps concurrent test processes, and
        // successive tests in one process, out of each other's folders.
        root = fs::temp_directory_path() / ("aerolune-test-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter()++));
        // This clears anything left from an earlier run with the same process id and counter.
        fs::remove_all(root);
        app_dir = root / "Applications" / "Aerolune 4.2";
        prefs_dir = root / "config";
        fs::create_directories(app_dir / "My Chime Files");
        fs::create_directories(prefs_dir);
        fs::create_directory_symlink(fs::path(AEROLUNE_APP_DIR) / "Resources", app_dir / "Resources");
        fs::copy_file(fs::path(AEROLUNE_SOURCE_DIR) / "resources" / "NoteNames.txt", app_dir / "NoteNames.txt");

        plat::loop().reset();
        plat::set_app(nullptr);
        ResetModule1();
        Engine.reset();
        WireProgram();
        ForgetPictures();
        plat::folders::set_application(app_dir);
        plat::folders::set_preferences(prefs_dir);
        // The platform keeps pointers to these members, so TearDown sets each back to null before
        // the fixture is destroyed.
        plat::set_sound_output(&sound);
        plat::set_random_source(&random);
        plat::set_dialog_port(&dialogs);
        // This resets the screen so that one set by an earlier test, such as kLaptop, does not
        // carry over.
        plat::screen() = plat::Screen{};
        plat::keyboard().clear();
    }

    void TearDown() override
    {
        plat::set_app(nullptr);
        plat::loop().reset();
        plat::set_sound_output(nullptr);
        plat::set_random_source(nullptr);
        plat::set_dialog_port(nullptr);
        plat::folders::set_application({});
        plat::folders::set_preferences({});
        // The error_code overload means that a failed cleanup cannot throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // The program's start: glue, App Open, then the launch event once Open has returned.
    void StartProgram()
    {
        _Startup();
        plat::app().start();
        plat::app().deliver_launch({});
        plat::loop().run_pending();
    }

    std::filesystem::path prefs_file() const { return prefs_dir / "Aerolune_Preferences.alp"; }

    std::filesystem::path root, app_dir, prefs_dir;
    plat::RecordingSoundOutput sound;
    plat::ScriptedRandom random;
    plat::ScriptedDialogs dialogs;

private:
    static int& counter()
    {
        // A single counter is shared by every test in the process and advanced once per SetUp.
        static int n = 0;
        return n;
    }
};
