// Slow runs and lulls: where the wind drops between bursts.
#include "playback/engine.h"

#include "playback/startup_window.h"
#include "presets/applet1.h"

namespace engine {

namespace {

// Both places that start a slow run start it alike; light wind now and then makes it longer.
void SetUpSlowRun()
{
    Module1.slowset = to_int32(r() * 5 / wspd() + 2);
    if (r() < 0.13 && wspd() < 0.87)
        Module1.slowset = to_int32(r() * 8 / wspd() + 3);
}

} // namespace

void SlowStep(int32_t n)
{
    Module1.time = to_int32(r() * (12000 / wspd()));
    if (r() < 0.125)
        Module1.time = to_int32(r() * 4000);
    if (r() < 0.07)
        Module1.time = to_int32(r() * 1500 + 1);
    const float s = static_cast<float>(4 / vol() + 0.22);
    Module1.vel = to_int32(vol() * (r() / 4 + static_cast<double>(s)));
    Module1.slowset = Module1.slowset - 1;
    if (Module1.slowset == 0 && Module1.time < 4500)
        Module1.time = to_int32(Module1.time * (r() * 2 + (2 - wspd())));
    SetPeriod(Module1.time);
    StrikeChime(n);
}

void LullStep(int32_t n)
{
    if (Module1.randomcounter > 100000)
        Module1.randomcounter = 1;
    if (Module1.randomcounter > Module1.RandomPeriod2 && Module1.RandomOn == 1) {
        // Random play switches sets here: the engine stops and the presets window's pause timer
        // loads the next set and starts it again.
        StartUpWindow->TimerChimePlay().set_mode(0);
        plat::Timer& pauser = Applet1->RandomChangePauser();
        pauser.set_mode(1);
        pauser.set_period(to_int32(r() * 10000 + 3000));
        Module1.randomcounter = 1;
    }
    if (r() > wspd() / 4 + 0.71 && wspd() < 1.0)
        SetUpSlowRun();
    if (Module1.rflag == 1) {
        // The rebound a rhythm left pending plays in place of the rest.
        ReboundStep(n);
        return;
    }

    const double r1 = r();
    const double r2 = r();
    Module1.time = to_int32((r1 * 15000 + r2 * 20000) * ((1 - wspd()) + 0.4));
    if (wspd() < 0.52 && r() < 0.33)
        Module1.time = to_int32(Module1.time * (r() + 1.2));
    if (!(wspd() > 0.44) && r() < 0.25)
        Module1.time = to_int32(Module1.time * (r() + 1.5));
    if (wspd() < 0.43 && r() < 0.3)
        Module1.time = to_int32(Module1.time * (r() * 2 + 2));
    const float d = static_cast<float>(8 * wspd() - 3);
    Module1.time = to_int32(Module1.time / static_cast<double>(d));
    if (Module1.time > 15000 && r() < 0.12)
        SetUpSlowRun();
    if (wspd() > 1.06)
        Module1.time = to_int32(r() * 7000);
    // The first lull of the run is over at once, so play begins without a long silence.
    if (Module1.xstart == 0) {
        Module1.time = 100;
        Module1.xstart = Module1.xstart + 1;
    }
    SetPeriod(Module1.time);
}

} // namespace engine
