/*
 * Keeps the model's sound output as a bare pointer; while it is null, sound_output() hands back
 * one shared silent output.
 */
#include "platform/sound_output.h"

namespace plat {

namespace {
SilentSoundOutput& silent_output()
{
    static SilentSoundOutput silent;
    return silent;
}
SoundOutput* current_output = nullptr;
} // namespace

SoundOutput& sound_output()
{
    return current_output ? *current_output : silent_output();
}

void set_sound_output(SoundOutput* output)
{
    current_output = output;
}

} // namespace plat
