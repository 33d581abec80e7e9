#include "platform/sound/fluid_sound_output.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>

namespace plat {

namespace {

// Where Linux distributions install a General MIDI soundfont, best first.
constexpr const char* system_soundfonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
};

// Fractional pitches are tuned on this one key-tuning table, shared by every channel. It stays
// equal-tempered except for the instant of a fractional note-on (see strike()).
constexpr int tuning_bank = 0;
constexpr int tuning_program = 0;

// Rendering in blocks of this many frames is where voices are counted and old notes expire.
constexpr int render_block = 512;

// FluidSynth reports every failed probe on stderr; the caller prints the one reason that matters.
class QuietFluidLog {
public:
    QuietFluidLog()
    {
        for (std::size_t i = 0; i < levels.size(); ++i)
            previous_[i] = fluid_set_log_function(levels[i], nullptr, nullptr);
    }
    ~QuietFluidLog()
    {
        for (std::size_t i = 0; i < levels.size(); ++i)
            fluid_set_log_function(levels[i], previous_[i], nullptr);
    }
    QuietFluidLog(const QuietFluidLog&) = delete;
    QuietFluidLog& operator=(const QuietFluidLog&) = delete;

private:
    static constexpr std::array levels{FLUID_ERR, FLUID_WARN, FLUID_INFO};
    std::array<fluid_log_function_t, levels.size()> previous_{};
};

fluid_audio_driver_t* open_audio_driver(fluid_settings_t* settings, fluid_synth_t* synth)
{
    char built_in[64] = {};
    fluid_settings_copystr(settings, "audio.driver", built_in, sizeof built_in);
    std::vector<std::string> tried;
    for (std::string name : {std::string("pulseaudio"), std::string("alsa"), std::string(built_in)}) {
        // "file" is no device: it would write a WAV file into the working folder.
        if (name.empty() || name == "file" || std::ranges::find(tried, name) != tried.end())
            continue;
        tried.push_back(name);
        if (fluid_settings_setstr(settings, "audio.driver", name.c_str()) != FLUID_OK)
            continue;
        if (auto* driver = new_fluid_audio_driver(settings, synth))
            return driver;
    }
    return nullptr;
}

} // namespace

struct FluidSoundOutput::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    int font = FLUID_FAILED;

    Synth() = default;
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    ~Synth()
    {
        // The driver's thread renders the synth, so it goes first.
        if (driver)
            delete_fluid_audio_driver(driver);
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

std::string FluidSoundOutput::find_system_soundfont()
{
    std::error_code error;
    for (const char* path : system_soundfonts) {
        if (std::filesystem::is_regular_file(path, error))
            return path;
    }
    return {};
}

FluidSoundOutput::Made FluidSoundOutput::create(const FluidSoundOptions& options)
{
    std::string path = options.soundfont.empty() ? find_system_soundfont() : options.soundfont;
    std::error_code error;
    // Checking the header first keeps FluidSynth's fallback loaders from complaining on stderr
    // about a file that is no soundfont at all.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)
        || !fluid_is_soundfont(path.c_str()))
        return {nullptr, "no soundfont"};

    QuietFluidLog quiet;
    auto synth = std::make_unique<Synth>();
    synth->settings = new_fluid_settings();
    if (!synth->settings)
        return {nullptr, "no synthesiser"};
    fluid_settings_setnum(synth->settings, "synth.sample-rate", options.sample_rate);
    // Samples are read from the soundfont only for the instruments actually played, so a 140 MB
    // soundfont costs a few megabytes.
    fluid_settings_setint(synth->settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(synth->settings, "synth.polyphony", options.polyphony);
    synth->synth = new_fluid_synth(synth->settings);
    if (!synth->synth)
        return {nullptr, "no synthesiser"};

    synth->font = fluid_synth_sfload(synth->synth, path.c_str(), 0);
    if (synth->font == FLUID_FAILED)
        return {nullptr, "no soundfont"};

    std::unique_ptr<FluidSoundOutput> output(new FluidSoundOutput(options, std::move(synth)));
    if (options.realtime) {
        output->synth_->driver = open_audio_driver(output->synth_->settings, output->synth_->synth);
        if (!output->synth_->driver)
            return {nullptr, "no audio device"};
    }
    return {std::move(output), {}};
}

FluidSoundOutput::FluidSoundOutput(const FluidSoundOptions& options, std::unique_ptr<Synth> synth)
    : synth_(std::move(synth))
    , keep_audio_(options.keep_audio)
    , ledger_(options.limits)
{
    // FluidSynth keeps the rate within what it supports; the clock must follow the rate it uses.
    double rate = options.sample_rate;
    fluid_settings_getnum(synth_->settings, "synth.sample-rate", &rate);
    sample_rate_ = static_cast<int>(rate);
    channel_program_.fill(-1);
    fluid_synth_activate_key_tuning(synth_->synth, tuning_bank, tuning_program, "Aerolune", nullptr, 0);
    for (int channel = 0; channel < NoteLedger::channel_count; ++channel) {
        if (channel != NoteLedger::drum_channel)
            fluid_synth_activate_tuning(synth_->synth, channel, tuning_bank, tuning_program, 0);
    }
}

FluidSoundOutput::~FluidSoundOutput() = default;

int FluidSoundOutput::open_player()
{
    return next_player_++;
}

void FluidSoundOutput::close_player(int)
{
    // Its notes stay in the ledger until they age out, so that no later note-on takes their slot
    // and cuts them short.
}

void FluidSoundOutput::play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms)
{
    render_until(at_ms);
    expire(at_ms);

    if (instrument < 1 || instrument > 128)
        return;
    auto resolved = resolve_pitch(pitch);
    if (!resolved)
        return;

    if (velocity <= 0) {
        release(ledger_.end(player, instrument, *resolved));
        return;
    }
    if (!program_available(instrument - 1))
        return;

    std::vector<VoiceSlot> released;
    VoiceSlot slot = ledger_.start(player, instrument, *resolved, at_ms, released);
    release(released);
    set_program(slot.channel, instrument - 1);
    strike(slot, *resolved, std::min(velocity, 127));
}

void FluidSoundOutput::render_until(int64_t ms)
{
    if (synth_->driver || ms <= 0)
        return;
    const int64_t target = ms * sample_rate_ / 1000;
    while (rendered_frames_ < target) {
        const int frames = static_cast<int>(std::min<int64_t>(render_block, target - rendered_frames_));
        float* out;
        if (keep_audio_) {
            std::size_t at = samples_.size();
            samples_.resize(at + 2 * static_cast<std::size_t>(frames));
            out = samples_.data() + at;
        } else {
            scratch_.resize(2 * static_cast<std::size_t>(frames));
            out = scratch_.data();
        }
        fluid_synth_write_float(synth_->synth, frames, out, 0, 2, out, 1, 2);
        for (int i = 0; i < 2 * frames; ++i)
            peak_amplitude_ = std::max(peak_amplitude_, std::fabs(out[i]));

        rendered_frames_ += frames;
        const int voices = active_voices();
        peak_voices_ = std::max(peak_voices_, voices);
        voice_frames_ += static_cast<int64_t>(voices) * frames;
        expire(rendered_ms());
    }
}

int64_t FluidSoundOutput::rendered_ms() const
{
    return rendered_frames_ * 1000 / sample_rate_;
}

double FluidSoundOutput::mean_voices() const
{
    if (rendered_frames_ == 0)
        return 0.0;
    return static_cast<double>(voice_frames_) / static_cast<double>(rendered_frames_);
}

std::vector<float> FluidSoundOutput::take_samples()
{
    std::vector<float> taken;
    taken.swap(samples_);
    return taken;
}

int FluidSoundOutput::active_voices() const
{
    return fluid_synth_get_active_voice_count(synth_->synth);
}

bool FluidSoundOutput::program_available(int program)
{
    signed char& state = program_state_[program];
    if (state == 0) {
        fluid_sfont_t* font = fluid_synth_get_sfont_by_id(synth_->synth, synth_->font);
        if (font && fluid_sfont_get_preset(font, 0, program)) {
            // Pinned, its samples stay loaded when no channel has it selected, so moving notes
            // between channels never reads the soundfont file again.
            fluid_synth_pin_preset(synth_->synth, synth_->font, 0, program);
            state = 1;
        } else {
            state = -1;
        }
    }
    return state > 0;
}

void FluidSoundOutput::set_program(int channel, int program)
{
    // A program change affects only later notes on the channel; ringing ones keep their sound.
    if (channel_program_[channel] == program)
        return;
    if (fluid_synth_program_select(synth_->synth, channel, synth_->font, 0, program) == FLUID_OK)
        channel_program_[channel] = program;
}

// A fractional pitch is the key retuned for the moment of its note-on: FluidSynth fixes a voice's
// pitch from the channel's tuning when the voice starts, and a retune that is not applied to
// sounding voices never bends them. Putting the key straight back keeps every other note-on,
// and a sample's root key, equal-tempered.
void FluidSoundOutput::strike(VoiceSlot slot, const NotePitch& pitch, int velocity)
{
    if (pitch.fraction != 0) {
        double cents = pitch.cents();
        fluid_synth_tune_notes(synth_->synth, tuning_bank, tuning_program, 1, &slot.key, &cents, 0);
    }
    int result = fluid_synth_noteon(synth_->synth, slot.channel, slot.key, velocity);
    if (pitch.fraction != 0) {
        double cents = slot.key * 100.0;
        fluid_synth_tune_notes(synth_->synth, tuning_bank, tuning_program, 1, &slot.key, &cents, 0);
    }
    if (result != FLUID_OK)
        ledger_.forget(slot);
}

void FluidSoundOutput::release(const std::vector<VoiceSlot>& slots)
{
    for (VoiceSlot slot : slots)
        fluid_synth_noteoff(synth_->synth, slot.channel, slot.key);
}

void FluidSoundOutput::expire(int64_t now_ms)
{
    release(ledger_.expire(now_ms));
}

} // namespace plat
