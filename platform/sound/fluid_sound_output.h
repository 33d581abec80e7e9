#pragma once
// The note player on FluidSynth. Live, it plays through the system's sound server; offline, it
// renders in step with the model clock into a buffer the tests and the benchmark can listen to.
// Either way the same renderer makes the sound: each note is a timed event that starts at its own
// frame inside a rendered period, and while nothing sounds the synthesiser is not run at all.
// Call the public functions from one thread, the program's; live, the audio driver's thread
// renders.
#include "platform/sound/audio_stream.h"
#include "platform/sound/note_ledger.h"
#include "platform/sound/note_levels.h"
#include "platform/sound_output.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

typedef struct _fluid_voice_t fluid_voice_t; // as <fluidsynth.h> declares it

namespace plat {

struct FluidSoundOptions {
    std::string soundfont{}; // empty: the system's General MIDI soundfont
    bool realtime = true;    // false: no audio device; render_until() or render() make the sound
    int sample_rate = 0;     // 0: the sound server's own rate when live, 44100 offline
    // Voices the synthesiser may sound at once; beyond it FluidSynth cuts the oldest. An hour at
    // the highest wind with gusts rung and random play at its shortest period asks for up to 56
    // (engine_bench --storm), and the real program was heard reaching FluidSynth's own 64: twice
    // that costs 0.7 MB, and CPU only for voices that actually sound.
    int polyphony = 128;
    NoteLimits limits{};
    // Offline only. False keeps no audio, only the measurements, so a long run stays small.
    bool keep_audio = true;
    // Frames the audio driver asks for at a time. Larger wakes the program less often (each
    // wake-up costs about as much as synthesising a period does); on the sound server a note is
    // heard two periods (what the server holds) and 10 ms after it is played: 3072 frames are
    // 70 ms at 44.1 kHz, a note 150 ms.
    int period_frames = 3072;
    // While a player is immediate (its notes answer the user's hand), the sound server holds two
    // periods of this many frames instead, and that player's notes take a lead to match: 512
    // frames are 11.6 ms at 44.1 kHz, a note 24 ms. Offline with a clock, render() then stands
    // for a driver of this period for those notes.
    int prompt_period_frames = 512;
    // Offline only: a clock (in nanoseconds) makes notes timed as live ones are, by the moment
    // play_note() is called and the moments render() is called, instead of by their at_ms.
    std::function<int64_t()> clock{};
    // False runs the chorus all the time, as FluidSynth does by default; true runs it only while
    // a voice sends to it (and until what it holds has died away).
    bool chorus_when_sent = true;
    // Live only: opens the stream to render into, asking for periods of `period_frames`; empty:
    // the system's sound server. A stream that is not connected() when opened has found no
    // server: FluidSynth's ALSA driver plays instead if there is a device, else the stream waits
    // for a server. Tests give a stream of their own that plays the server's part.
    std::function<std::unique_ptr<AudioStream>(int period_frames)> open_stream{};
};

// When a note played now must sound, in frames: the latest renders' readings of the frame heard
// (or, with no word from the output, rendered) at their moment give the frame of this moment; a
// fixed lead puts the note where no render has been yet.
// The lead is the same for every timed note, so a strike is heard a constant time after it was
// played. A note that answers the user's hand takes a shorter lead (the prompt lead) while the
// output holds a small buffer; it comes from the same readings, so both kinds share one timeline.
class FrameClock {
public:
    FrameClock(int sample_rate, int lead_frames) : rate_(sample_rate), lead_(lead_frames) {}

    // At `now_ns`, `frame` is the frame being heard (or the period starting there is rendered).
    // Returns how far the first reading after a restart moves frames timed by the restart's guess
    // (0 otherwise).
    int64_t rendering(int64_t frame, int64_t now_ns);
    // A render has just left `frames` frames written ahead of the frame being heard: the lead
    // grows if a note could land among them (an output slower than its buffer says). It only
    // ever grows, so the latency changes once, not back and forth.
    void cover(int64_t frames);
    // The output's small buffer, holding `frames`, is in effect: prompt notes take a lead that
    // covers it, as the usual lead covers the usual buffer, from now on.
    void start_prompt(int64_t frames);
    // As cover(), for the prompt lead, while the output's small buffer is in effect.
    void cover_prompt(int64_t frames);
    // Sets the prompt lead; 0: the small buffer is not in effect, prompt notes take the usual lead.
    void set_prompt_lead(int frames) { prompt_lead_.store(frames, std::memory_order_relaxed); }
    // The frame a note played at `now_ns` sounds at; `prompt`: a note that answers the user's
    // hand, with the prompt lead while there is one.
    int64_t note_frame(int64_t now_ns, bool prompt = false) const;
    // Rendering resumes after a pause: the render of `frame` is expected `frames_until` frames
    // after `now_ns`. Readings from before the pause say nothing about the new ones.
    void restart(int64_t frame, int64_t now_ns, int frames_until);
    int lead_frames() const { return lead_.load(std::memory_order_relaxed); }
    int prompt_lead_frames() const { return prompt_lead_.load(std::memory_order_relaxed); }

private:
    void grow(std::atomic<int>& lead, int64_t frames, int slack) const;

    int rate_;
    std::atomic<int> lead_;
    std::atomic<int> prompt_lead_{0};
    std::atomic<int64_t> offset_{0}; // frame minus moment, in frames; what the renders agree on
    std::array<int64_t, 5> readings_{};
    std::size_t next_ = 0;
    bool guessed_ = false; // the only reading is restart()'s guess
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
    // The places looked at, best first: the user's and the system's XDG data folders (sounds/sf2
    // and soundfonts in each), then the fixed paths distributions use.
    static std::vector<std::string> soundfont_candidates();

    ~FluidSoundOutput() override;
    FluidSoundOutput(const FluidSoundOutput&) = delete;
    FluidSoundOutput& operator=(const FluidSoundOutput&) = delete;

    int open_player() override;
    void close_player(int player) override;
    void play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms) override;
    void set_immediate(int player, bool immediate) override;
    bool loading() const override;

    // Offline: renders up to `ms` on the model clock (nothing if already there). Live: does nothing.
    void render_until(int64_t ms);
    // Offline: renders one period of `frames` as the audio driver would.
    void render(int frames);
    int64_t rendered_ms() const;
    int64_t rendered_frames() const { return rendered_frames_; }

    // Rendered audio, interleaved stereo (left, right, left, ...), when keep_audio is set.
    const std::vector<float>& samples() const { return samples_; }
    std::vector<float> take_samples();
    void clear_samples() { samples_.clear(); }

    int sample_rate() const { return sample_rate_; }
    int active_voices() const;
    int peak_voices() const { return peak_voices_; } // highest voice count seen while rendering
    double mean_voices() const;                      // average over everything rendered
    float peak_amplitude() const { return peak_amplitude_; }
    // Offline, or once the driver has stopped: whether the chorus is computed.
    bool chorus_running() const { return chorus_running_; }
    std::size_t sounding_notes() const { return ledger_.sounding(); }
    // Offline, or once the driver has stopped: frames the synthesiser itself computed; the rest
    // were silence handed over without running it.
    int64_t synthesised_frames() const { return synthesised_frames_; }
    // The time from play_note() until the note is heard, on the sound server; with FluidSynth's
    // driver, or clocked offline, until its first frame is rendered (the driver's buffer comes
    // on top).
    double latency_ms() const;
    // The same for an immediate player's notes, as things stand now.
    double prompt_latency_ms() const;
    // On the sound server: how often its buffer ran dry while playing (a render came too late).
    int underruns() const;

    // Our output level. Every strike is attenuated to one level (see NoteLevels: a velocity-64
    // strike peaks at -19 dBFS), which only works down from a note's own loudness: so the output
    // is made loud enough that the quietest chime of a General MIDI soundfont still reaches the
    // level, 40 dB above FluidSynth at gain 1: the synthesiser's highest gain, and the rest
    // applied to its output.
    static constexpr float synth_gain = 10.0f;
    static constexpr float output_gain = 10.0f;
    static constexpr float ceiling = 0.89f; // the level the limiter holds every peak under: -1 dBFS
    // What every strike is trimmed by.
    NoteLevels* levels() { return levels_.get(); }

private:
    struct Synth; // FluidSynth's handles, kept out of this header
    // A synthesiser call that must happen at its own frame.
    struct Event {
        enum Kind : unsigned char { program, note_on, note_off };
        int64_t frame;
        Kind kind;
        unsigned char channel;
        unsigned char key;
        unsigned char value; // program or velocity
        int fraction;        // 256ths above the key, note_on only
        unsigned char instrument = 0; // the note's program (0..127), note_on only
    };

    FluidSoundOutput(const FluidSoundOptions& options, std::unique_ptr<Synth> synth);
    bool open_device();
    void play_through(std::unique_ptr<AudioStream> stream);
    static int driver_callback(void* self, int len, int nfx, float* fx[], int nout, float* out[]);
    bool render_interleaved(float* stereo, int frames, int64_t queued);
    bool program_available(int program);
    // `prompt`: the events of a note that answers the user's hand (see post()).
    void set_program(int channel, int program, int64_t frame, bool prompt);
    void strike(VoiceSlot slot, int program, const NotePitch& pitch, int velocity, int64_t frame, bool prompt);
    float trim_of(const Event& event) const;
    void trim_voices(int channel, int key, float trim_cb);
    void release(const std::vector<VoiceSlot>& slots, int64_t frame, bool prompt);
    void expire(int64_t now_ms, int64_t frame, bool prompt);
    int64_t frame_of(int64_t at_ms) const;
    void post(const Event& event, bool prompt);
    void restart_clock(int64_t queued);
    // Asks for the small buffer while any player is immediate, the usual one otherwise.
    void choose_buffer();

    // The audio side: runs on the driver's thread live.
    // `queued`: frames written before this period and not heard yet, when the output says so.
    void render_period(float* left, float* right, int frames, std::optional<int64_t> queued = {},
                       bool small_buffer = false);
    void apply(const Event& event);
    void realign();
    void limit(float* left, float* right, int frames);
    bool chorus_sent() const;
    void run_chorus(bool on);

    std::unique_ptr<Synth> synth_;
    int sample_rate_ = 44100;
    bool keep_audio_ = true;
    std::function<int64_t()> clock_;
    std::unique_ptr<FrameClock> frame_clock_; // null: notes are timed by their at_ms
    int period_frames_ = 0;

    NoteLedger ledger_;
    std::unique_ptr<NoteLevels> levels_;
    int next_player_ = 1;
    // Per GM program (0..127): 0 not tried yet, 1 pinned in memory, -1 missing from the soundfont.
    std::array<signed char, 128> program_state_{};
    std::set<int> immediate_players_;
    int prompt_period_frames_ = 0;
    bool small_buffer_asked_ = false;

    // Shared between the program's thread (which posts) and the renderer.
    std::mutex events_mutex_;
    std::vector<Event> posted_; // by frame
    std::array<int64_t, 2> last_posted_frame_{}; // timed notes' events, prompt notes'

    // The renderer's own.
    std::vector<Event> due_;
    std::array<int, NoteLedger::channel_count> channel_program_{}; // as applied
    bool small_buffer_ = false; // the stream's small buffer was in effect at the last render
    bool idle_ = true;
    float limiter_gain_ = 1.0f;
    bool chorus_when_sent_ = true;
    bool chorus_running_ = true;
    int64_t chorus_until_ = 0; // the frame the chorus may stop at, once no voice sends to it
    mutable std::vector<fluid_voice_t*> voices_;
    int64_t rendered_frames_ = 0;
    int64_t synthesised_frames_ = 0;
    std::vector<float> samples_;
    std::vector<float> left_, right_;
    int peak_voices_ = 0;
    int64_t voice_frames_ = 0; // voices times frames, summed per rendered period
    float peak_amplitude_ = 0.0f;
};

} // namespace plat
