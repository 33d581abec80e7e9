// The chime engine as a component: a program that uses it alone, with a chime set in Module1 and a
// note player of its own, plays. It is linked against the engine's library and what lies below it,
// and a test reads its symbols: none of the window model (windows, controls, menus, dialogs,
// drawing) may come with it. Exits 0 when the engine rang the set.
#include "core/module1.h"
#include "platform/event_loop.h"
#include "platform/sound_output.h"
#include "playback/chime_engine.h"

#include <cstdio>

int main()
{
    plat::RecordingSoundOutput sound;
    plat::set_sound_output(&sound);
    PlayerNotes notes;
    Engine.set_note_output(&notes);
    const int pitches[] = {60, 64, 67, 72};
    for (int32_t i = 0; i < 4; ++i) {
        Module1.charr(i) = pitches[i];
        Module1.ptch(i) = 15;
    }
    Module1.addchime = 4;
    Module1.vol = 75;
    Module1.wspd = 0.8f;
    Engine.BeginRun();
    Engine.RestartWithoutSilence();
    plat::loop().advance(10 * 60 * 1000);
    Engine.QuitRun();
    Engine.set_note_output(nullptr);

    int struck = 0;
    for (const auto& n : sound.notes)
        struck += n.velocity > 0;
    std::printf("engine alone: %d strikes in 10 minutes\n", struck);
    return struck > 0 ? 0 : 1;
}
