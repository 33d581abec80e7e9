// Phrases, rhythms and rebounds: the runs that give the chimes their shape.
#include "playback/engine.h"

namespace engine {

void PhraseStep(int32_t n)
{
    Module1.time = to_int32(Module1.tmset * (r() + 0.5));
    if (Module1.tmset < 100 && Module1.Gusty != 1)
        Module1.time = to_int32(Module1.tmset * (r() + 0.85));
    Module1.vel = to_int32(Module1.velset * (r() / 1.5 + 0.7));
    if (Module1.vel > Module1.vol && Module1.Gusty != 1)
        Module1.vel = to_int32(Module1.velset * 0.8);
    if (Module1.vel > Module1.vol && Module1.Gusty == 1)
        Module1.vel = Module1.vol;
    if (Module1.vel > 127) {
        Module1.vel = to_int32(Module1.velset * 0.8);
        if (Module1.vel > 127)
            Module1.vel = 126;
    }
    Module1.velset = Module1.vel;

    // A grace note: struck softer, and the phrase gains a note so it still plays out in full.
    if (r() < 0.25 && Module1.ntset > 1) {
        Module1.time = to_int32(r() * 80 + 10);
        Module1.vel = to_int32(Module1.velset - (vol() / 4) * (r() + 0.9));
        Module1.ntset = Module1.ntset + 1;
    }
    if (Module1.ntset == 2 || Module1.ntset == 1) {
        if (r() < 0.5)
            Module1.vel = to_int32(Module1.velset * (r() / 3 + 0.5));
    }
    if (Module1.ntset == 1)
        Module1.time = to_int32(Module1.time * (r() * 4 + 1.2));
    if (r() < 0.07)
        Module1.time = 0;
    SetPeriod(Module1.time);
    Module1.ntset = Module1.ntset - 1;
    StrikeChime(n);
}

void RhythmStep(int32_t n)
{
    if (Module1.i == 0)
        n = Module1.rn;
    if (Module1.i == 1)
        n = Module1.rn2;
    if (Module1.rflag == 1 || Module1.rbnc == 1) {
        // The pending rebound takes this tick; the rhythm strike that was due comes one tick later.
        ReboundStep(n);
        return;
    }

    Module1.time = Module1.rtim;
    Module1.rtim2 = static_cast<float>(r() / 5 + 0.8);
    if (r() < 0.75) {
        // A shortened strike: a rebound falls in the rest of the interval.
        if (r() < 0.25) {
            Module1.rtim2 = static_cast<float>(r() / 2 + 0.5);
            if (r() < 0.55)
                Module1.rtim2 = static_cast<float>(r() / 2);
        }
        Module1.time = to_int32(Module1.rtim * static_cast<double>(Module1.rtim2));
        Module1.rflag = 1;
    }
    Module1.i = 1 - Module1.i;
    Module1.vel = to_int32(Module1.rvel * (r() / 3.5 + 0.8));
    Module1.rvel = Module1.vel;
    SetPeriod(Module1.time);
    StrikeChime(n);
    Module1.rthm = Module1.rthm - 1;

    // A rhythm that ends quietly is followed by a pause.
    if (Module1.rthm < 1 && Module1.rvel < vol() / 2) {
        Module1.time = to_int32((r() + 0.9) * 2000);
        if (wspd() > 1.0)
            Module1.time = to_int32(r() * 1000 + 50);
        SetPeriod(Module1.time);
    }
    // In strong wind a phrase breaks in on the rhythm.
    if (r() < 0.3 && wspd() > 1.0) {
        Module1.ntset = to_int32(2 + r() * 5);
        Module1.tmset = to_int32(r() * (300 / wspd()) + 30);
        Module1.velset = to_int32(vol() * (r() / 5 + 0.8));
        Module1.rthm = 0;
    }
}

void ReboundStep(int32_t n)
{
    if (Module1.rbnc == 1) {
        SecondRebound(n);
        return;
    }
    // With three chimes or more the rebound sounds a chime other than the rhythm's two.
    if (Module1.addchime > 2)
        while (n == Module1.rn || n == Module1.rn2)
            n = to_int32(r() * Module1.addchime);
    Module1.vel = to_int32(Module1.rvel * (r() / 4 + 0.6));
    SoftStrikeChime(n);
    Module1.time = to_int32(Module1.rtim * (1 - static_cast<double>(Module1.rtim2)));
    if (r() < 0.72) {
        // A second rebound splits what is left of the interval.
        Module1.rtim2 = static_cast<float>(1 - static_cast<double>(Module1.rtim2));
        Module1.rtim3 = static_cast<float>(r() * static_cast<double>(Module1.rtim2));
        Module1.time = to_int32(Module1.rtim * static_cast<double>(Module1.rtim3));
        Module1.rbnc = 1;
    }
    SetPeriod(Module1.time);
    Module1.rflag = 2;
}

void SecondRebound(int32_t n)
{
    if (Module1.addchime > 2)
        while (n == Module1.rn || n == Module1.rn2)
            n = to_int32(plat::Floor(r() * Module1.addchime));
    Module1.vel = to_int32(Module1.rvel * (r() / 4 + 0.6));
    SoftStrikeChime(n);
    const float f = Module1.rtim2 - Module1.rtim3; // single precision, as the fraction is kept
    Module1.time = to_int32(Module1.rtim * static_cast<double>(f));
    SetPeriod(Module1.time);
    Module1.rbnc = 0;
}

} // namespace engine
