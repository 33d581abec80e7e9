// Slow runs and lulls: where the wind drops between bursts.
#include "playback/engine.h"

using namespace engine;

// Both places that start a slow run start it alike; light wind now and then makes it longer.
void ChimeEngine::SetUpSlowRun()
{
    slowset = to_int32(r() * 5 / wspd() + 2);
    if (r() < 0.13 && wspd() < 0.87)
        slowset = to_int32(r() * 8 / wspd() + 3);
}

void ChimeEngine::SlowStep(int32_t n)
{
    time = to_int32(r() * (12000 / wspd()));
    if (r() < 0.125)
        time = to_int32(r() * 4000);
    if (r() < 0.07)
        time = to_int32(r() * 1500 + 1);
    const float s = static_cast<float>(4 / vol() + 0.22);
    vel = to_int32(vol() * (r() / 4 + static_cast<double>(s)));
    slowset = slowset - 1;
    if (slowset == 0 && time < 4500)
        time = to_int32(time * (r() * 2 + (2 - wspd())));
    SetPeriod(time);
    StrikeChime(n);
}

void ChimeEngine::LullStep(int32_t n)
{
    if (randomcounter > kRandomCountWrap)
        randomcounter = 1;
    if (randomcounter > Module1.RandomPeriod2 && Module1.RandomOn == 1) {
        // Random play switches sets here: the engine stops, and the presets window's pause timer
        // loads the next set and starts it again.
        Stop();
        const int32_t pause = to_int32(r() * 10000 + 3000);
        if (listener_)
            listener_->RandomSwitchDue(pause);
        randomcounter = 1;
    }
    if (r() > wspd() / 4 + 0.71 && wspd() < 1.0)
        SetUpSlowRun();
    if (rflag == 1) {
        // The rebound a rhythm left pending plays in place of the rest.
        ReboundStep(n);
        return;
    }

    const double r1 = r();
    const double r2 = r();
    time = to_int32((r1 * 15000 + r2 * 20000) * ((1 - wspd()) + 0.4));
    if (wspd() < 0.52 && r() < 0.33)
        time = to_int32(time * (r() + 1.2));
    if (!(wspd() > 0.44) && r() < 0.25)
        time = to_int32(time * (r() + 1.5));
    if (wspd() < 0.43 && r() < 0.3)
        time = to_int32(time * (r() * 2 + 2));
    const float d = static_cast<float>(8 * wspd() - 3);
    time = to_int32(time / static_cast<double>(d));
    if (time > 15000 && r() < 0.12)
        SetUpSlowRun();
    if (wspd() > 1.06)
        time = to_int32(r() * 7000);
    // The first lull of the run is over at once, so play begins without a long silence.
    if (xstart == 0) {
        time = 100;
        xstart = xstart + 1;
    }
    SetPeriod(time);
}
