#pragma once
// For the benchmarks: the chime engine alone, with no window, as the hand-over of a first run
// leaves it: "warm winds", the sliders' first volume and wind, the engine's start values, a seeded
// random source and its chimes on a note player of its own on the given sound output. Undone again
// when it goes, so one process can play more than once.
#include "core/module1.h"
#include "core/wind.h"
#include "platform/event_loop.h"
#include "platform/random.h"
#include "platform/sound_output.h"
#include "playback/chime_engine.h"
#include "presets/preset_sets.h"

#include <cstdint>
#include <memory>

class HeadlessPlay {
public:
    HeadlessPlay(plat::SoundOutput& out, uint64_t seed) : random_(seed)
    {
        plat::loop().reset();
        ResetModule1();
        Engine.reset();
        plat::set_random_source(&random_);
        plat::set_sound_output(&out);
        notes_ = std::make_unique<PlayerNotes>();
        Engine.set_note_output(notes_.get());

        const PresetSet& warm_winds = *PresetSetOf(3);
        Module1.button = warm_winds.button;
        Module1.addchime = static_cast<int32_t>(warm_winds.pitches.size());
        for (int32_t i = 0; i < Module1.addchime; ++i) {
            Module1.charr(i) = warm_winds.pitches[std::size_t(i)];
            Module1.ptch(i) = warm_winds.instruments[std::size_t(i)];
        }
        Module1.vol = kFirstVolume;
        Module1.wspd = SliderWind(kFirstWind);
        Engine.BeginRun();
        Engine.RestartWithoutSilence();
    }
    ~HeadlessPlay()
    {
        Engine.reset();
        Engine.set_note_output(nullptr);
        notes_.reset(); // the player closes while the output still exists
        plat::loop().reset();
        plat::set_sound_output(nullptr);
        plat::set_random_source(nullptr);
    }
    HeadlessPlay(const HeadlessPlay&) = delete;
    HeadlessPlay& operator=(const HeadlessPlay&) = delete;

    // The wind in a wind slider's units, with gusts on, as a user sets them: a fresh phrase in the
    // new wind.
    static void set_wind(int wind)
    {
        Module1.wspd = SliderWind(wind);
        Module1.Gusty = 1;
        Engine.RestartWithoutSilence();
    }

private:
    static constexpr int32_t kFirstVolume = 75; // the volume slider's value at creation
    static constexpr int32_t kFirstWind = 76;   // the wind slider's value at creation
    plat::SystemRandom random_;
    std::unique_ptr<PlayerNotes> notes_;
};
