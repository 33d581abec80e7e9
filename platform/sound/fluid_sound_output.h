#pragma once
// The note player on FluidSynth. Live, it plays through the system's audio device; offline, it
// renders in step with the model clock into a buffer the tests and the benchmark can listen to.
// Either way the at_ms of each note is the clock that old notes are aged by. Call it from one
// thread, the program's.
#include "platform/sound/note_ledger.h"
#include "platform/sound_output.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct FluidSoundOptions {
    std::string soundfont{}; // empty: the system's General MIDI soundfont
    bool realtime = true;    // false: no audio device; render_until() makes the sound
    int sample_rate = 44100;
    int polyphony = 256;
    NoteLimits limits{};
    // Offline only. False keeps no audio, only the measurements, so a long run stays small.
    bool keep_audio = true;
};

class FluidSoundOutput final : public SoundOutput {
public:
    struct Made {
        std::unique_ptr<FluidSoundOutput> output; // null when it could not be made
        std::string reason; // why not: "no soundfont", "no audio device" (or "no synthesiser")
    };
    static Made create(const FluidSoundOptions& options = {});

    // The first General MIDI soundfont installed in the usual places; empty when there is none.
    static std::string find_system_soundfont();

    ~FluidSoundOutput() override;
    FluidSoundOutput(const FluidSoundOutput&) = delete;
    FluidSoundOutput& operator=(const FluidSoundOutput&) = delete;

    int open_player() override;
    void close_player(int player) override;
    void play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms) override;

    // Offline: renders up to `ms` on the model clock (nothing if already there). Live: does nothing.
    void render_until(int64_t ms);
    int64_t rendered_ms() const;

    // Rendered audio, interleaved stereo (left, right, left, ...), when keep_audio is set.
    const std::vector<float>& samples() const { return samples_; }
    std::vector<float> take_samples();
    void clear_samples() { samples_.clear(); }

    int sample_rate() const { return sample_rate_; }
    int active_voices() const;
    int peak_voices() const { return peak_voices_; } // highest voice count seen while rendering
    double mean_voices() const;                      // average over everything rendered
    float peak_amplitude() const { return peak_amplitude_; }
    std::size_t sounding_notes() const { return ledger_.sounding(); }

private:
    struct Synth; // FluidSynth's handles, kept out of this header
    FluidSoundOutput(const FluidSoundOptions& options, std::unique_ptr<Synth> synth);
    bool program_available(int program);
    void set_program(int channel, int program);
    void strike(VoiceSlot slot, const NotePitch& pitch, int velocity);
    void release(const std::vector<VoiceSlot>& slots);
    void expire(int64_t now_ms);

    std::unique_ptr<Synth> synth_;
    int sample_rate_ = 44100;
    bool keep_audio_ = true;

    NoteLedger ledger_;
    int next_player_ = 1;
    // Per GM program (0..127): 0 not tried yet, 1 pinned in memory, -1 missing from the soundfont.
    std::array<signed char, 128> program_state_{};
    std::array<int, NoteLedger::channel_count> channel_program_{};

    int64_t rendered_frames_ = 0;
    std::vector<float> samples_;
    std::vector<float> scratch_;
    int peak_voices_ = 0;
    int64_t voice_frames_ = 0; // voices times frames, summed per rendered block
    float peak_amplitude_ = 0.0f;
};

} // namespace plat
