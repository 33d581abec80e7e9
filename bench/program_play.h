#pragma once
// For a benchmark of the whole program (storm_bench): the program started headless, windows and
// all, as on a first run (preferences of its own in a fresh folder, a seeded random source, the
// given note player), undone again when it goes, so one process can start it more than once. The
// engine alone, with no window, is headless_play.h.
#include "app/app.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "platform/application.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/sound_output.h"
#include "presets/applet1.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

class ProgramPlay {
public:
    ProgramPlay(plat::SoundOutput& out, uint64_t seed)
        : prefs_(std::filesystem::temp_directory_path() / ("aerolune-bench-" + std::to_string(::getpid())))
        , random_(seed)
    {
        std::filesystem::remove_all(prefs_);
        std::filesystem::create_directories(prefs_);
        plat::folders::set_preferences(prefs_);
        plat::set_app(nullptr);
        plat::loop().reset();
        ResetModule1();
        ForgetPictures();
        plat::set_random_source(&random_);
        plat::set_sound_output(&out);
        _Startup();
        plat::app().start();
        plat::app().deliver_launch({});
        plat::loop().run_pending();
    }
    ~ProgramPlay()
    {
        // The windows close their note players while the output still exists.
        plat::set_app(nullptr);
        plat::loop().reset();
        plat::set_sound_output(nullptr);
        plat::set_random_source(nullptr);
        plat::folders::set_preferences({});
        std::filesystem::remove_all(prefs_);
    }
    ProgramPlay(const ProgramPlay&) = delete;
    ProgramPlay& operator=(const ProgramPlay&) = delete;

    // After the hand-over: the wind slider and the Gusty box, as a user sets them.
    static void set_wind(int wind)
    {
        plat::loop().dispatch([wind] {
            Applet1->Slider2().set_value(wind);
            Applet1->Check1().set_value(true);
        });
    }

private:
    std::filesystem::path prefs_;
    plat::SystemRandom random_;
};
