// Phrases, rhythms and rebounds: the runs that give the chimes their shape.
#include "playback/engine.h"

using namespace engine;

void ChimeEngine::PhraseStep(int32_t n)
{
    time = to_int32(tmset * (r() + 0.5));
    if (tmset < 100 && Module1.Gusty != 1)
        time = to_int32(tmset * (r() + 0.85));
    vel = to_int32(velset * (r() / 1.5 + 0.7));
    if (vel > Module1.vol && Module1.Gusty != 1)
        vel = to_int32(velset * 0.8);
    if (vel > Module1.vol && Module1.Gusty == 1)
        vel = Module1.vol;
    if (vel > 127) {
        vel = to_int32(velset * 0.8);
        if (vel > 127)
            vel = 126;
    }
    velset = vel;

    // A grace note: struck softer, and the phrase gains a note so it still plays out in full.
    if (r() < 0.25 && ntset > 1) {
        time = to_int32(r() * 80 + 10);
        vel = to_int32(velset - (vol() / 4) * (r() + 0.9));
        ntset = ntset + 1;
    }
    if (ntset == 2 || ntset == 1) {
        if (r() < 0.5)
            vel = to_int32(velset * (r() / 3 + 0.5));
    }
    if (ntset == 1)
        time = to_int32(time * (r() * 4 + 1.2));
    if (r() < 0.07)
        time = 0;
    SetPeriod(time);
    ntset = ntset - 1;
    StrikeChime(n);
}

void ChimeEngine::RhythmStep(int32_t n)
{
    if (i == 0)
        n = rn;
    if (i == 1)
        n = rn2;
    if (rflag == 1 || rbnc == 1) {
        // The pending rebound takes this tick; the rhythm strike that was due comes one tick later.
        ReboundStep(n);
        return;
    }

    time = rtim;
    rtim2 = static_cast<float>(r() / 5 + 0.8);
    if (r() < 0.75) {
        // A shortened strike: a rebound falls in the rest of the interval.
        if (r() < 0.25) {
            rtim2 = static_cast<float>(r() / 2 + 0.5);
            if (r() < 0.55)
                rtim2 = static_cast<float>(r() / 2);
        }
        time = to_int32(rtim * static_cast<double>(rtim2));
        rflag = 1;
    }
    i = 1 - i;
    vel = to_int32(rvel * (r() / 3.5 + 0.8));
    rvel = vel;
    SetPeriod(time);
    StrikeChime(n);
    rthm = rthm - 1;

    // A rhythm that ends quietly is followed by a pause.
    if (rthm < 1 && rvel < vol() / 2) {
        time = to_int32((r() + 0.9) * 2000);
        if (wspd() > 1.0)
            time = to_int32(r() * 1000 + 50);
        SetPeriod(time);
    }
    // In strong wind a phrase breaks in on the rhythm.
    if (r() < 0.3 && wspd() > 1.0) {
        ntset = to_int32(2 + r() * 5);
        tmset = to_int32(r() * (300 / wspd()) + 30);
        velset = to_int32(vol() * (r() / 5 + 0.8));
        rthm = 0;
    }
}

void ChimeEngine::ReboundStep(int32_t n)
{
    if (rbnc == 1) {
        SecondRebound(n);
        return;
    }
    // With three chimes or more the rebound sounds a chime other than the rhythm's two.
    if (Module1.addchime > 2)
        while (n == rn || n == rn2)
            n = to_int32(r() * Module1.addchime);
    vel = to_int32(rvel * (r() / 4 + 0.6));
    SoftStrikeChime(n);
    time = to_int32(rtim * (1 - static_cast<double>(rtim2)));
    if (r() < 0.72) {
        // A second rebound splits what is left of the interval.
        rtim2 = static_cast<float>(1 - static_cast<double>(rtim2));
        rtim3 = static_cast<float>(r() * static_cast<double>(rtim2));
        time = to_int32(rtim * static_cast<double>(rtim3));
        rbnc = 1;
    }
    SetPeriod(time);
    rflag = 2;
}

void ChimeEngine::SecondRebound(int32_t n)
{
    if (Module1.addchime > 2)
        while (n == rn || n == rn2)
            n = to_int32(plat::Floor(r() * Module1.addchime));
    vel = to_int32(rvel * (r() / 4 + 0.6));
    SoftStrikeChime(n);
    const float f = rtim2 - rtim3; // single precision, as the fraction is kept
    time = to_int32(rtim * static_cast<double>(f));
    SetPeriod(time);
    rbnc = 0;
}
