#pragma once
// How loud each strike of a soundfont is, and the attenuation that brings it to the note player's
// one level. General MIDI soundfonts leave their programs and registers up to 30 dB apart at the
// same velocity (a high vibraphone key in FluidR3 is barely audible where a crystal is loud), and
// answer velocity each in their own way (that vibraphone switches to a louder sample above
// velocity 95). So the soundfont itself is heard: each strike, a program, key and velocity, is
// played alone on a private synthesiser and its peak kept. A strike is then attenuated by what its
// peak exceeds the level at its velocity, which changes its loudness and nothing of its timbre:
// velocity still picks the soundfont's samples and filter as before.
//
// The private synthesiser lives on a thread of its own, which loads the soundfont and measures
// each strike asked for, once (a third of a millisecond to a few milliseconds), so neither making
// the note player nor playing a note waits for it. Should the soundfont not load there, a strike
// is taken to peak where a General MIDI soundfont's chimes typically do. Thread-safe: the
// program's thread asks, the renderer reads the trims without waiting.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace plat {

class NoteLevels {
public:
    // The level: a velocity-64 strike peaks here, and a strike of velocity v 40 log10(v / 64) dB
    // from it (the General MIDI velocity curve: amplitude as the square of velocity), so
    // velocity 20 is 32 dB under 127. Played by the engine at default settings, strikes overlap
    // and the loud seconds peak about 4 dB above a single velocity-64 strike: -15 dBFS.
    static constexpr double level_dbfs = -19.0;
    static double level_dbfs_at(int velocity);

    // `gain_db`: what the note player's output adds to the synthesiser's own level at gain 1.
    NoteLevels(std::string soundfont, int sample_rate, double gain_db);
    ~NoteLevels();
    NoteLevels(const NoteLevels&) = delete;
    NoteLevels& operator=(const NoteLevels&) = delete;

    // Asks for a strike of this General MIDI program (0..127), key and velocity (1..127) to be
    // measured, unless it is known or asked for already. Returns at once.
    void request(int program, int key, int velocity);
    // The attenuation, in centibels, that puts the strike at the level, once it is measured;
    // never negative (a strike too quiet to reach the level even with the output's gain keeps its
    // own level), 0 for one that sounds nothing. Never waits.
    std::optional<float> trim_cb(int program, int key, int velocity) const;
    // The same, waiting for the measurement if need be (for renders that are not real-time).
    float wait_trim_cb(int program, int key, int velocity);
    // Until a strike is measured: the trim of the nearest measured velocity of its key, or of
    // the nearest measured key of its program, or else one that takes it for as loud as a strike
    // can be (too quiet rather than startling).
    float fallback_trim_cb(int program, int key, int velocity) const;

    // The private synthesiser is still loading the soundfont: destroying this now would wait for
    // that to finish.
    bool loading() const { return !loaded_.load(); }

    // Strikes measured so far, and the time their measuring took on the measuring thread.
    int measured() const { return measured_.load(); }
    double measuring_ms() const { return static_cast<double>(measuring_ns_.load()) * 1e-6; }

private:
    struct Meter; // the private synthesiser
    // The strikes of one program and key. Peaks are NaN until measured, written once.
    struct Key {
        Key();
        std::array<std::atomic<float>, 128> peak_db;
        std::array<bool, 128> requested{}; // under the mutex
        float chorus_db = 0;               // the measuring thread's: what the chorus adds
        bool chorus_known = false;
    };
    static constexpr int key_count = 128 * 128;

    void run(std::string soundfont, int sample_rate);
    float trim_from(float peak_db, int velocity) const;
    const Key* find(int program, int key) const;
    void wait(int program, int key, int velocity);

    double gain_db_;
    std::unique_ptr<std::atomic<Key*>[]> keys_; // per program * 128 + key, made when first asked for
    std::atomic<bool> loaded_{false};
    std::atomic<int> measured_{0};
    std::atomic<int64_t> measuring_ns_{0};

    std::mutex mutex_;
    std::condition_variable wake_;        // the measuring thread: a strike asked for, or stop
    std::condition_variable measured_cv_; // waiters: a strike measured
    std::deque<int> queue_;               // (program * 128 + key) * 128 + velocity
    bool stop_ = false;
    std::thread thread_;
};

} // namespace plat
