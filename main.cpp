// Aerolune: the program's entry. The sound and the view are installed first, then the program's
// start-up glue runs and the view's event loop takes over until the quit sequence has run.
#include "app/app.h"
#include "platform/deferred_sound_output.h"
#include "platform/qt/qt_view.h"
#include "platform/sound/fluid_sound_output.h"
#include "platform/sound_output.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>

int main(int argc, char** argv)
{
    // The note player outlives the windows and the Qt application: it needs neither, and what it
    // may still be loading is dealt with once they are gone.
    std::optional<plat::DeferredSoundOutput> sound;
    int code = 0;
    {
        plat::qt::prefer_x11();
        QApplication qa(argc, argv);
        QApplication::setApplicationName("Aerolune");
        QApplication::setApplicationVersion(QString::fromStdString(plat::Application::ShortVersion()));

        const auto files = plat::qt::command_line_files(argc, argv);
        const auto handed = plat::qt::forward_to_running_instance(files);
        switch (handed.result) {
        case plat::qt::HandOverResult::HandedOver: return 0;
        case plat::qt::HandOverResult::NoAnswer:
            std::fprintf(stderr, "aerolune: Aerolune is already running on this display but did not answer within 2 s\n");
            return 1;
        case plat::qt::HandOverResult::Unguarded:
            std::fprintf(stderr, "aerolune: running on its own, without the one-instance guard: %s\n", handed.why.c_str());
            break;
        case plat::qt::HandOverResult::Listening: break;
        }

        // Making the note player loads the soundfont, which takes about as long as opening the
        // start-up window; it is made meanwhile on a thread of its own (only by the instance that
        // plays: a second start hands its files over and leaves), and the first note, the chord the
        // start-up window plays 400 ms later, waits for it only if it is not there yet, and not
        // once the program is being ended.
        sound.emplace(std::async(std::launch::async, []() -> std::unique_ptr<plat::SoundOutput> {
                          auto made = plat::FluidSoundOutput::create();
                          if (!made.output)
                              std::fprintf(stderr, "aerolune: playing silently: %s\n", made.reason.c_str());
                          return std::move(made.output);
                      }),
                      [] { return plat::qt::termination_signalled(); });
        plat::set_sound_output(&*sound);
        plat::qt::QtView view;
        _Startup();
        code = view.run(plat::qt::folder_items(files));
        plat::set_app(nullptr);
        plat::set_sound_output(nullptr);
    }
    // Everything the user keeps is written by now. A soundfont still loading (the machine was busy,
    // and the program was quit as it started) cannot be stopped part way, and waiting for it would
    // hold the quit up for seconds: it is left behind with the process.
    if (sound->loading()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
