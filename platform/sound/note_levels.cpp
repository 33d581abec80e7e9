#include "platform/sound/note_levels.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace plat {

namespace {

constexpr float silent_db = -200.0f;

// Where a General MIDI soundfont's chimes typically peak at gain 1 (FluidR3's median): what a
// strike is taken for when the soundfont cannot be heard privately, so that it is not left 40 dB
// too loud.
float typical_db(int velocity)
{
    return static_cast<float>(-22.6 + 40.0 * std::log10(velocity / 64.0));
}

// A strike is heard until its peak is this long past (a chime peaks within its first 300 ms, a
// slow pad within two seconds), and never longer than the longest.
constexpr double after_peak_s = 0.2;
constexpr double longest_s = 3.0;
constexpr int block = 64; // FluidSynth's own block
// Where in its swing the chorus is heard, and at which velocity.
constexpr int chorus_phases = 3;
constexpr int chorus_velocity = 64;

} // namespace

struct NoteLevels::Meter {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int font = -1;
    int rate = 44100;
    // Each program is struck on a channel of its own among eight, where it stays selected, so
    // its samples stay loaded while a few programs are measured in turn.
    std::array<int, 8> selected{-1, -1, -1, -1, -1, -1, -1, -1};
    int channel = 0;

    ~Meter()
    {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }

    bool sends_to_chorus()
    {
        std::array<fluid_voice_t*, 16> voices{};
        fluid_synth_get_voicelist(synth, voices.data(), static_cast<int>(voices.size()), -1);
        for (fluid_voice_t* voice : voices) {
            if (!voice)
                break;
            if (fluid_voice_gen_get(voice, GEN_CHORUSSEND) > 0)
                return true;
        }
        return false;
    }

    void select(int program)
    {
        channel = program % static_cast<int>(selected.size());
        if (selected[static_cast<std::size_t>(channel)] != program) {
            fluid_synth_program_select(synth, channel, font, 0, program);
            selected[static_cast<std::size_t>(channel)] = program;
        }
    }

    void render_silence(int frames)
    {
        std::array<float, block> left{}, right{};
        for (int done = 0; done < frames; done += block)
            fluid_synth_write_float(synth, block, left.data(), 0, 1, right.data(), 0, 1);
    }

    // The loudest sample of the note struck alone, in dBFS, with the chorus or without. Reports
    // whether the note sends to the chorus.
    float peak(int key, int velocity, bool with_chorus, bool* sends = nullptr)
    {
        fluid_synth_chorus_on(synth, -1, with_chorus ? 1 : 0);
        fluid_synth_noteon(synth, channel, key, velocity);
        if (sends)
            *sends = sends_to_chorus();
        std::array<float, block> left{}, right{};
        float loudest = 0.0f;
        int64_t frame = 0, loudest_at = 0;
        const auto after = static_cast<int64_t>(after_peak_s * rate);
        const auto longest = static_cast<int64_t>(longest_s * rate);
        while (frame < longest && frame - loudest_at < after
               && fluid_synth_get_active_voice_count(synth) > 0) {
            fluid_synth_write_float(synth, block, left.data(), 0, 1, right.data(), 0, 1);
            for (int i = 0; i < block; ++i) {
                const float a = std::max(std::fabs(left[i]), std::fabs(right[i]));
                if (a > loudest) {
                    loudest = a;
                    loudest_at = frame + i;
                }
            }
            frame += block;
        }
        // Silenced at once, and what the chorus holds let out, so the next note is heard alone.
        fluid_synth_all_sounds_off(synth, channel);
        render_silence(with_chorus ? rate / 10 : block);
        return loudest > 0.0f ? static_cast<float>(20.0 * std::log10(loudest)) : silent_db;
    }

    // The strike's peak with what the chorus adds to it, where the soundfont sends to it
    // ("crystal" does, and its chorus adds about 12 dB). What the chorus adds is heard once per
    // key, as that takes a second of rendering.
    float measure(int program, int key, int velocity, Key& k)
    {
        select(program);
        bool sends = false;
        const float dry = peak(key, velocity, false, &sends);
        if (!sends || dry <= silent_db)
            return dry;
        if (!k.chorus_known) {
            const float dry_reference = velocity == chorus_velocity ? dry : peak(key, chorus_velocity, false);
            k.chorus_db = dry_reference > silent_db ? chorus_gain_db(key, dry_reference) : 0.0f;
            k.chorus_known = true;
        }
        return dry + k.chorus_db;
    }

    // What the chorus adds to the note's peak. Its delays swing slowly, so a strike's peak depends
    // on where in the swing it falls: the median of strikes spread over one swing is what a
    // strike gets typically.
    float chorus_gain_db(int key, float dry_db)
    {
        double speed = 0.3;
        fluid_synth_get_chorus_group_speed(synth, -1, &speed);
        const int spacing = static_cast<int>(rate / (chorus_phases * std::max(speed, 0.05)));
        std::array<float, chorus_phases> gains{};
        for (float& gain : gains) {
            gain = peak(key, chorus_velocity, true) - dry_db;
            render_silence(spacing - rate / 10);
        }
        std::ranges::sort(gains);
        return gains[chorus_phases / 2];
    }
};

double NoteLevels::level_dbfs_at(int velocity)
{
    return level_dbfs + 40.0 * std::log10(std::max(velocity, 1) / 64.0);
}

NoteLevels::Key::Key()
{
    for (auto& p : peak_db)
        p.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
}

NoteLevels::NoteLevels(std::string soundfont, int sample_rate, double gain_db)
    : gain_db_(gain_db)
    , keys_(new std::atomic<Key*>[key_count])
{
    for (int i = 0; i < key_count; ++i)
        keys_[i].store(nullptr, std::memory_order_relaxed);
    thread_ = std::thread([this, path = std::move(soundfont), sample_rate]() mutable { run(std::move(path), sample_rate); });
}

NoteLevels::~NoteLevels()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (int i = 0; i < key_count; ++i)
        delete keys_[i].load(std::memory_order_relaxed);
}

// The measuring thread: loads the soundfont, then measures the strikes asked for, oldest first.
void NoteLevels::run(std::string soundfont, int sample_rate)
{
    auto m = std::make_unique<Meter>();
    m->rate = sample_rate;
    m->settings = new_fluid_settings();
    if (m->settings) {
        fluid_settings_setnum(m->settings, "synth.sample-rate", sample_rate);
        fluid_settings_setnum(m->settings, "synth.gain", 1.0);
        // The reverb adds little to a strike's peak; the chorus is run for the notes that send
        // to it. Only the programs measured have their samples loaded.
        fluid_settings_setint(m->settings, "synth.reverb.active", 0);
        fluid_settings_setint(m->settings, "synth.dynamic-sample-loading", 1);
        fluid_settings_setint(m->settings, "synth.polyphony", 16);
        m->synth = new_fluid_synth(m->settings);
    }
    if (m->synth)
        m->font = fluid_synth_sfload(m->synth, soundfont.c_str(), 0);
    const bool usable = m->synth && m->font != FLUID_FAILED;
    loaded_ = true;
    if (usable) {
        double rate = sample_rate;
        fluid_settings_getnum(m->settings, "synth.sample-rate", &rate);
        m->rate = static_cast<int>(rate);
    }

    for (;;) {
        int id = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            id = queue_.front();
            queue_.pop_front();
        }
        const int program = id / (128 * 128), key = id / 128 % 128, velocity = id % 128;
        const auto start = std::chrono::steady_clock::now();
        Key& k = *keys_[program * 128 + key].load(std::memory_order_acquire);
        const float peak = usable ? m->measure(program, key, velocity, k) : typical_db(velocity);
        measuring_ns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        measured_.fetch_add(1);
        {
            std::lock_guard lock(mutex_);
            k.peak_db[static_cast<std::size_t>(velocity)].store(peak, std::memory_order_release);
        }
        measured_cv_.notify_all();
    }
}

void NoteLevels::request(int program, int key, int velocity)
{
    velocity = std::clamp(velocity, 1, 127);
    const int id = program * 128 + key;
    {
        std::lock_guard lock(mutex_);
        Key* k = keys_[id].load(std::memory_order_relaxed);
        if (!k) {
            k = new Key;
            keys_[id].store(k, std::memory_order_release);
        }
        if (k->requested[static_cast<std::size_t>(velocity)])
            return;
        k->requested[static_cast<std::size_t>(velocity)] = true;
        queue_.push_back(id * 128 + velocity);
    }
    wake_.notify_one();
}

const NoteLevels::Key* NoteLevels::find(int program, int key) const
{
    return keys_[program * 128 + key].load(std::memory_order_acquire);
}

void NoteLevels::wait(int program, int key, int velocity)
{
    request(program, key, velocity);
    const Key* k = find(program, key);
    std::unique_lock lock(mutex_);
    measured_cv_.wait(lock, [&] { return !std::isnan(k->peak_db[static_cast<std::size_t>(velocity)].load()); });
}

std::optional<float> NoteLevels::trim_cb(int program, int key, int velocity) const
{
    velocity = std::clamp(velocity, 1, 127);
    const Key* k = find(program, key);
    if (!k)
        return std::nullopt;
    const float peak = k->peak_db[static_cast<std::size_t>(velocity)].load(std::memory_order_acquire);
    if (std::isnan(peak))
        return std::nullopt;
    return trim_from(peak, velocity);
}

float NoteLevels::wait_trim_cb(int program, int key, int velocity)
{
    velocity = std::clamp(velocity, 1, 127);
    wait(program, key, velocity);
    return *trim_cb(program, key, velocity);
}

float NoteLevels::fallback_trim_cb(int program, int key, int velocity) const
{
    velocity = std::clamp(velocity, 1, 127);
    // A strike's excess over the level changes slowly with velocity and key within a program,
    // except where the soundfont switches samples.
    auto near = [&](int k) -> std::optional<float> {
        const Key* found = find(program, k);
        if (!found)
            return std::nullopt;
        for (int distance = 0; distance < 128; ++distance) {
            for (int v : {velocity - distance, velocity + distance}) {
                if (v < 1 || v > 127)
                    continue;
                const float peak = found->peak_db[static_cast<std::size_t>(v)].load(std::memory_order_acquire);
                if (!std::isnan(peak) && peak > silent_db)
                    return trim_from(peak + static_cast<float>(level_dbfs_at(velocity) - level_dbfs_at(v)), velocity);
            }
        }
        return std::nullopt;
    };
    for (int distance = 0; distance < 128; ++distance) {
        for (int k : {key - distance, key + distance}) {
            if (k >= 0 && k < 128) {
                if (auto trim = near(k))
                    return *trim;
            }
        }
    }
    return trim_from(0.0f, velocity);
}

float NoteLevels::trim_from(float peak_db, int velocity) const
{
    if (peak_db <= silent_db)
        return 0.0f;
    const double excess = peak_db + gain_db_ - level_dbfs_at(velocity);
    return static_cast<float>(std::clamp(excess * 10.0, 0.0, 1440.0));
}

} // namespace plat
