/*
 * Supplies the shared uniform draws: a std::mt19937_64 source seeded from std::random_device, a
 * scripted source that hands out queued values before its seeded fallback, and a switch choosing
 * which source rnd() reads.
 */
#include "platform/random.h"

namespace plat {

SystemRandom::SystemRandom() : engine_(std::random_device{}()) {}

double SystemRandom::next()
{
    // 53 random bits scaled into [0, 1): exactly representable, never 1.0.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double ScriptedRandom::next()
{
    // Counted before the empty check, so draws() includes values taken from the fallback.
    ++draws_;
    if (values_.empty())
        return fallback_.next();
    double v = values_.front();
    values_.pop_front();
    return v;
}

namespace {
SystemRandom& system_source()
{
    static SystemRandom source;
    return source;
}
RandomSource* current = nullptr;
} // namespace

// With no source set, the lazily built static system source answers.
RandomSource& random_source() { return current ? *current : system_source(); }
void set_random_source(RandomSource* source) { current = source; }

} // namespace plat
