#include "platform/sound/fluid_sound_output.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include "platform/sound/pulse_stream.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace plat {

namespace {

// Where Linux distributions install a General MIDI soundfont, best first: the folder inside a data
// directory, and the file names in it.
constexpr const char* soundfont_folders[] = {"sounds/sf2", "soundfonts"};
constexpr const char* soundfont_names[] = {"FluidR3_GM.sf2", "default-GM.sf2", "default.sf2"};
// Looked at after the data directories, as they were before XDG existed.
constexpr const char* system_soundfonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
};

// A path taken from the environment is only ever a folder to look in: an absolute one, as the XDG
// rules ask (a relative one would depend on the folder the program was started from).
std::vector<std::string> xdg_data_dirs()
{
    std::vector<std::string> dirs;
    auto add = [&](std::string_view dir) {
        if (!dir.empty() && dir.front() == '/' && std::ranges::find(dirs, dir) == dirs.end())
            dirs.emplace_back(dir);
    };
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home)
        add(home);
    else if (const char* user = std::getenv("HOME"); user && *user == '/')
        add(std::string(user) + "/.local/share");
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::string_view list = system && *system ? system : "/usr/local/share/:/usr/share/";
    while (!list.empty()) {
        const auto colon = list.find(':');
        add(list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    return dirs;
}

// Fractional pitches are tuned on this one key-tuning table, shared by every channel. It stays
// equal-tempered except for the instant of a fractional note-on (see apply()).
constexpr int tuning_bank = 0;
constexpr int tuning_program = 0;

// Offline, render_until() renders in periods of this many frames.
constexpr int render_block = 512;

// A rendered period this quiet, with no voice left, is the end of the last reverb tail: from here
// on the synthesiser is not run until the next note.
constexpr float silence = 1e-6f;

// The limiter lets its gain back up to 1 over about this long once a loud peak has passed.
constexpr double limiter_release_s = 0.25;

int64_t steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

// ALSA prints its own error for every device it cannot open ("ALSA lib ... cannot find card '0'")
// while FluidSynth probes it; the caller prints the one reason that matters. libasound is loaded
// with FluidSynth, so its handler is set through the loader rather than by linking it again.
class QuietAlsaLog {
public:
    QuietAlsaLog()
    {
        set_ = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"));
        if (set_)
            set_(&ignore);
    }
    ~QuietAlsaLog()
    {
        if (set_)
            set_(nullptr); // ALSA's own handler again
    }
    QuietAlsaLog(const QuietAlsaLog&) = delete;
    QuietAlsaLog& operator=(const QuietAlsaLog&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void ignore(const char*, int, const char*, int, const char*, ...) {}
    SetHandler set_ = nullptr;
};

} // namespace

int64_t FrameClock::rendering(int64_t frame, int64_t now_ns)
{
    const int64_t before = offset_.load(std::memory_order_relaxed);
    const bool replaces_guess = guessed_;
    if (guessed_) {
        next_ = 0; // the guess gives way to the first real reading
        guessed_ = false;
    }
    // A render that starts late (its thread woke late) reads low. The median of the latest
    // readings ignores it, moves with a device clock that drifts from ours, and stays put from
    // one period to the next. After an underrun every later frame is heard later: a short window
    // follows that within a few readings, while notes timed meanwhile would be late.
    const double now = static_cast<double>(now_ns) * rate_ * 1e-9;
    readings_[next_ % readings_.size()] = frame - static_cast<int64_t>(std::llround(now));
    ++next_;
    const std::size_t count = std::min<std::size_t>(next_, readings_.size());
    std::array<int64_t, std::tuple_size_v<decltype(readings_)>> sorted{};
    std::copy_n(readings_.begin(), count, sorted.begin());
    std::nth_element(sorted.begin(), sorted.begin() + count / 2, sorted.begin() + count);
    offset_.store(sorted[count / 2], std::memory_order_relaxed);
    return replaces_guess ? sorted[0] - before : 0;
}

// A timed note must never land among frames already written, or its latency would not be constant:
// its lead keeps 5 ms of slack for the server clock's own jitter. A note played by hand that lands
// a little early is taken at the start of the next render, a fraction of a small period late,
// which no one hears; its lead keeps only 0.5 ms, so it is heard as soon as the buffer allows.
void FrameClock::cover(int64_t frames) { grow(lead_, frames, rate_ / 200); }

void FrameClock::start_prompt(int64_t frames)
{
    prompt_lead_.store(0, std::memory_order_relaxed);
    grow(prompt_lead_, frames, rate_ / 2000);
}

void FrameClock::cover_prompt(int64_t frames)
{
    if (prompt_lead_.load(std::memory_order_relaxed) > 0)
        grow(prompt_lead_, frames, rate_ / 2000);
}

void FrameClock::grow(std::atomic<int>& lead, int64_t frames, int slack) const
{
    if (frames + slack > lead.load(std::memory_order_relaxed))
        lead.store(static_cast<int>(frames) + 2 * slack, std::memory_order_relaxed);
}

void FrameClock::restart(int64_t frame, int64_t now_ns, int frames_until)
{
    const double now = static_cast<double>(now_ns) * rate_ * 1e-9;
    readings_[0] = frame - static_cast<int64_t>(std::llround(now)) - frames_until;
    next_ = 1;
    guessed_ = true;
    offset_.store(readings_[0], std::memory_order_relaxed);
}

int64_t FrameClock::note_frame(int64_t now_ns, bool prompt) const
{
    const double now = static_cast<double>(now_ns) * rate_ * 1e-9;
    const int prompt_lead = prompt ? prompt_lead_frames() : 0;
    const int lead = prompt_lead > 0 ? prompt_lead : lead_frames();
    return offset_.load(std::memory_order_relaxed) + static_cast<int64_t>(std::llround(now)) + lead;
}

struct FluidSoundOutput::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::unique_ptr<AudioStream> stream; // on the sound server
    fluid_audio_driver_t* driver = nullptr; // or FluidSynth's own driver (ALSA)
    int font = FLUID_FAILED;

    bool live() const { return stream || driver; }
    void stop()
    {
        // The stream's or the driver's thread renders the synth, so they go first. A render reads
        // the stream through this pointer, so the stream's thread is ended while the pointer still
        // leads to it: reset() empties the pointer before the stream it held is destroyed.
        if (stream)
            stream->stop();
        stream.reset();
        if (driver)
            delete_fluid_audio_driver(driver);
        driver = nullptr;
    }

    Synth() = default;
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    ~Synth()
    {
        stop();
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

std::vector<std::string> FluidSoundOutput::soundfont_candidates()
{
    std::vector<std::string> paths;
    for (const std::string& dir : xdg_data_dirs()) {
        for (const char* folder : soundfont_folders) {
            for (const char* name : soundfont_names)
                paths.push_back((std::filesystem::path(dir) / folder / name).string());
        }
    }
    for (const char* path : system_soundfonts) {
        if (std::ranges::find(paths, path) == paths.end())
            paths.emplace_back(path);
    }
    return paths;
}

std::string FluidSoundOutput::find_system_soundfont()
{
    std::error_code error;
    for (const std::string& path : soundfont_candidates()) {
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
    // The sound server first: its output's rate is the rate to synthesise at. A stream that found
    // no server runs at a rate of its own, which a server that comes later resamples.
    std::unique_ptr<AudioStream> stream;
    if (options.realtime) {
        stream = options.open_stream ? options.open_stream(options.period_frames)
                                     : PulseStream::open("Aerolune", options.period_frames);
    }
    synth->settings = new_fluid_settings();
    if (!synth->settings)
        return {nullptr, "no synthesiser"};
    const int rate = options.sample_rate > 0 ? options.sample_rate
                     : stream                ? stream->sample_rate()
                                             : 44100;
    fluid_settings_setnum(synth->settings, "synth.sample-rate", rate);
    // Samples are read from the soundfont only for the instruments actually played, so a 140 MB
    // soundfont costs a few megabytes.
    fluid_settings_setint(synth->settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(synth->settings, "synth.polyphony", options.polyphony);
    fluid_settings_setnum(synth->settings, "synth.gain", synth_gain);
    fluid_settings_setint(synth->settings, "audio.period-size", options.period_frames);
    fluid_settings_setint(synth->settings, "audio.periods", 2);
    // Most General MIDI instruments send nothing to the chorus, yet it costs about a tenth of
    // the synthesiser's time: it starts with the first voice that sends to it.
    fluid_settings_setint(synth->settings, "synth.chorus.active", options.chorus_when_sent ? 0 : 1);
    synth->synth = new_fluid_synth(synth->settings);
    if (!synth->synth)
        return {nullptr, "no synthesiser"};

    synth->font = fluid_synth_sfload(synth->synth, path.c_str(), 0);
    if (synth->font == FLUID_FAILED)
        return {nullptr, "no soundfont"};

    std::unique_ptr<FluidSoundOutput> output(new FluidSoundOutput(options, std::move(synth)));
    // It loads the soundfont again meanwhile, on a thread of its own; the first strike finds it
    // ready.
    output->levels_ = std::make_unique<NoteLevels>(path, output->sample_rate_,
                                                   20.0 * std::log10(synth_gain * output_gain));
    if (options.realtime) {
        // With no server (yet), a sound device of the machine's own plays, as on a machine that
        // has no server at all; the stream, never started, is closed. With no device either, the
        // stream waits for a server and plays once one answers.
        if (!(stream && stream->connected()) && output->open_device())
            stream.reset();
        else if (stream)
            output->play_through(std::move(stream));
        else
            return {nullptr, "no audio device"};
    }
    return {std::move(output), {}};
}

// FluidSynth's own driver on a device of the machine's (ALSA); false when there is none.
bool FluidSoundOutput::open_device()
{
    fluid_settings_t* settings = synth_->settings;
    char built_in[64] = {};
    fluid_settings_copystr(settings, "audio.driver", built_in, sizeof built_in);
    std::vector<std::string> tried;
    QuietAlsaLog quiet_alsa;
    for (std::string name : {std::string("alsa"), std::string(built_in)}) {
        // "file" is no device: it would write a WAV file into the working folder. The sound
        // server has been tried already.
        if (name.empty() || name == "file" || name == "pulseaudio" || std::ranges::find(tried, name) != tried.end())
            continue;
        tried.push_back(name);
        if (fluid_settings_setstr(settings, "audio.driver", name.c_str()) != FLUID_OK)
            continue;
        synth_->driver = new_fluid_audio_driver2(settings, &FluidSoundOutput::driver_callback, this);
        if (synth_->driver)
            return true;
    }
    return false;
}

void FluidSoundOutput::play_through(std::unique_ptr<AudioStream> stream)
{
    synth_->stream = std::move(stream);
    AudioStream& s = *synth_->stream;
    // Timed by the frame heard, a note must land beyond everything written so far, whenever it is
    // played: a render only tops the server's buffer up to what it holds, so that is the lead. An
    // output that holds more (a sink's own latency) moves it once.
    period_frames_ = s.period_frames();
    frame_clock_ = std::make_unique<FrameClock>(sample_rate_, 0);
    frame_clock_->cover(s.buffer_frames());
    // Notes may come before the first render: the clock starts from a render expected now. A
    // stream on a server that came back (or that answered only after the start) starts the same
    // way, on the stream's thread, from the frame the renderer stopped at: notes still waiting
    // keep their frames, and those played from then on are placed by the new stream.
    s.start([this](float* stereo, int frames, int64_t queued) { return render_interleaved(stereo, frames, queued); },
            [this](int64_t queued) { restart_clock(queued); });
}

FluidSoundOutput::FluidSoundOutput(const FluidSoundOptions& options, std::unique_ptr<Synth> synth)
    : synth_(std::move(synth))
    , keep_audio_(options.keep_audio)
    , clock_(options.clock)
    , ledger_(options.limits)
    , chorus_when_sent_(options.chorus_when_sent)
    , chorus_running_(!options.chorus_when_sent)
{
    // FluidSynth keeps the rate within what it supports; the clock must follow the rate it uses.
    double rate = 44100;
    fluid_settings_getnum(synth_->settings, "synth.sample-rate", &rate);
    sample_rate_ = static_cast<int>(rate);
    period_frames_ = options.period_frames;
    prompt_period_frames_ = options.prompt_period_frames;
    if (options.realtime && !clock_)
        clock_ = steady_ns;
    // On the sound server, play_through() times notes by the frame heard instead.
    if (clock_) {
        // Timed by the renders alone, a note must land where no render has been yet: a period
        // ahead of the latest render's start, and as much again for a render that comes late and
        // then catches up with two.
        const int margin = std::max(options.period_frames, sample_rate_ / 100);
        frame_clock_ = std::make_unique<FrameClock>(sample_rate_, options.period_frames + margin);
    }
    channel_program_.fill(-1);
    voices_.resize(static_cast<std::size_t>(std::max(options.polyphony, 1)));
    posted_.reserve(256);
    due_.reserve(256);
    fluid_synth_activate_key_tuning(synth_->synth, tuning_bank, tuning_program, "Aerolune", nullptr, 0);
    for (int channel = 0; channel < NoteLedger::channel_count; ++channel) {
        if (channel != NoteLedger::drum_channel)
            fluid_synth_activate_tuning(synth_->synth, channel, tuning_bank, tuning_program, 0);
    }
}

FluidSoundOutput::~FluidSoundOutput()
{
    // The stream's or driver's thread renders into this object's members, so it stops before any
    // of them go.
    synth_->stop();
}

int FluidSoundOutput::open_player()
{
    return next_player_++;
}

void FluidSoundOutput::close_player(int player)
{
    // Its notes stay in the ledger until they age out, so that no later note-on takes their slot
    // and cuts them short.
    if (immediate_players_.erase(player))
        choose_buffer();
}

bool FluidSoundOutput::loading() const
{
    // The level's private synthesiser loads the soundfont a second time while the program starts.
    return levels_ && levels_->loading();
}

void FluidSoundOutput::set_immediate(int player, bool immediate)
{
    if (immediate)
        immediate_players_.insert(player);
    else
        immediate_players_.erase(player);
    choose_buffer();
}

// The small buffer wakes the stream's thread six times as often while sound plays, so it is
// asked for only while a player answers the user's hand (the editor's keys, while the editor
// shows); timed notes keep their lead throughout, so a change of buffer moves none of them.
void FluidSoundOutput::choose_buffer()
{
    const bool small = !immediate_players_.empty() && prompt_period_frames_ > 0;
    if (small == small_buffer_asked_)
        return;
    small_buffer_asked_ = small;
    if (AudioStream* stream = synth_->stream.get()) {
        stream->set_small_buffer(small ? prompt_period_frames_ : 0);
    } else if (frame_clock_ && !synth_->live()) {
        // Offline, render() stands for a driver of the small period: its lead is worked out as
        // the usual one is.
        const int margin = std::max(prompt_period_frames_, sample_rate_ / 100);
        frame_clock_->set_prompt_lead(small ? prompt_period_frames_ + margin : 0);
    }
}

void FluidSoundOutput::play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms)
{
    render_until(at_ms);
    if (synth_->stream) {
        // A corked stream resumes by playing what it holds (silence) from where it stopped.
        synth_->stream->wake([&](int64_t queued) { restart_clock(queued); });
        // While the server is gone nothing renders and nothing is heard. A note played then is
        // let go, not kept: kept, the notes of a long wait would pile up and all sound at once
        // when it is back.
        if (!synth_->stream->connected())
            return;
    }
    if (synth_->stream && immediate_players_.contains(player) && frame_clock_->prompt_lead_frames() == 0
        && synth_->stream->small_buffer()) {
        // The small buffer came into effect while the stream was corked: no render has started
        // its lead yet.
        frame_clock_->start_prompt(synth_->stream->buffer_frames());
    }
    const bool prompt = frame_clock_ && immediate_players_.contains(player) && frame_clock_->prompt_lead_frames() > 0;
    const int64_t frame = frame_clock_ ? frame_clock_->note_frame(clock_(), prompt) : frame_of(at_ms);
    expire(at_ms, frame, prompt);

    if (instrument < 1 || instrument > 128)
        return;
    auto resolved = resolve_pitch(pitch);
    if (!resolved)
        return;

    if (velocity <= 0) {
        release(ledger_.end(player, instrument, *resolved), frame, prompt);
        return;
    }
    if (!program_available(instrument - 1))
        return;

    std::vector<VoiceSlot> released;
    // A prompt note lands before timed notes played just before it: it must not take a slot whose
    // note-off is still to come after its own frame.
    VoiceSlot slot = ledger_.start(player, instrument, *resolved, at_ms, released, frame);
    release(released, frame, prompt);
    set_program(slot.channel, instrument - 1, frame, prompt);
    velocity = std::min(velocity, 127);
    // Measured meanwhile, the first time this strike is played, for its trim when it sounds. A
    // prompt note sounds within milliseconds, so it waits for its measurement (a third of a
    // millisecond, a few for a chorused one), once; its frame is already fixed.
    if (prompt)
        levels_->wait_trim_cb(instrument - 1, slot.key, velocity);
    else
        levels_->request(instrument - 1, slot.key, velocity);
    strike(slot, instrument - 1, *resolved, velocity, frame, prompt);
}

// Rendering starts (a stream started, woken, or new on a server that came back): until the first
// reading, the renderer's next frame is guessed to be heard `queued` frames from now.
void FluidSoundOutput::restart_clock(int64_t queued)
{
    frame_clock_->restart(rendered_frames_ - queued, clock_(), 0);
}

int64_t FluidSoundOutput::frame_of(int64_t at_ms) const
{
    return at_ms * sample_rate_ / 1000;
}

void FluidSoundOutput::post(const Event& event, bool prompt)
{
    // Events are applied in the order of their frames, and those of one frame in the order they
    // were posted. Timed notes and prompt notes take different leads, so each kind keeps its own
    // order: a frame earlier than the last one posted of its kind (a clock reading that moved
    // back a little) sounds with it rather than before it.
    Event e = event;
    std::lock_guard lock(events_mutex_);
    int64_t& last = last_posted_frame_[prompt ? 1 : 0];
    e.frame = std::max(e.frame, last);
    last = e.frame;
    const auto later = std::ranges::upper_bound(posted_, e.frame, {}, &Event::frame);
    posted_.insert(later, e);
    if (e.kind == Event::note_off)
        ledger_.note_off_at({e.channel, e.key}, e.frame);
}

void FluidSoundOutput::render_until(int64_t ms)
{
    if (synth_->live() || clock_ || ms <= 0)
        return;
    const int64_t target = frame_of(ms);
    while (rendered_frames_ < target)
        render(static_cast<int>(std::min<int64_t>(render_block, target - rendered_frames_)));
}

void FluidSoundOutput::render(int frames)
{
    if (synth_->live() || frames <= 0)
        return;
    left_.resize(static_cast<std::size_t>(frames));
    right_.resize(static_cast<std::size_t>(frames));
    render_period(left_.data(), right_.data(), frames);
    if (keep_audio_) {
        const std::size_t at = samples_.size();
        samples_.resize(at + 2 * static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            samples_[at + 2 * static_cast<std::size_t>(i)] = left_[static_cast<std::size_t>(i)];
            samples_[at + 2 * static_cast<std::size_t>(i) + 1] = right_[static_cast<std::size_t>(i)];
        }
    }
    expire(rendered_ms(), rendered_frames_, false);
}

int FluidSoundOutput::driver_callback(void* self, int len, int, float*[], int nout, float* out[])
{
    if (nout < 2)
        return FLUID_FAILED;
    static_cast<FluidSoundOutput*>(self)->render_period(out[0], out[1], len);
    return FLUID_OK;
}

bool FluidSoundOutput::render_interleaved(float* stereo, int frames, int64_t queued)
{
    left_.resize(static_cast<std::size_t>(frames));
    right_.resize(static_cast<std::size_t>(frames));
    // Prompt notes take the small buffer's lead once it is in effect, and the usual one again as
    // soon as it is not asked for.
    const AudioStream& stream = *synth_->stream;
    const bool small = stream.small_buffer();
    if (small != small_buffer_) {
        small_buffer_ = small;
        if (small)
            frame_clock_->start_prompt(stream.buffer_frames());
        else
            frame_clock_->set_prompt_lead(0);
    }
    render_period(left_.data(), right_.data(), frames, queued, small);
    for (int i = 0; i < frames; ++i) {
        stereo[2 * i] = left_[static_cast<std::size_t>(i)];
        stereo[2 * i + 1] = right_[static_cast<std::size_t>(i)];
    }
    if (!idle_)
        return false;
    std::lock_guard lock(events_mutex_);
    return posted_.empty();
}

// One period of sound, from the frame the last one ended at. Each event due in it is applied at
// its own frame: the synthesiser renders up to there, takes the event, and renders on.
void FluidSoundOutput::render_period(float* left, float* right, int frames, std::optional<int64_t> queued,
                                     bool small_buffer)
{
    const int64_t start = rendered_frames_;
    const int64_t end = start + frames;
    int64_t moved = 0;
    if (frame_clock_ && queued) {
        // The server's clock says which frame is heard now, however late this render runs, so
        // a render that comes late or early moves no note. A server that cannot tell (0) gives
        // no reading.
        if (*queued > 0)
            moved = frame_clock_->rendering(start - *queued, clock_());
        if (small_buffer)
            frame_clock_->cover_prompt(*queued + frames);
        else
            frame_clock_->cover(*queued + frames);
    } else if (frame_clock_) {
        // With no word from the output, the sound server asks for whatever its buffer lacks, so
        // the end of a request, not its start, is where a steady stream stands; a request of one
        // period reads as its start. Offline, while a player is immediate, render() stands for a
        // driver of the small period.
        const bool small = !synth_->live() && frame_clock_->prompt_lead_frames() > 0;
        moved = frame_clock_->rendering(end - (small ? prompt_period_frames_ : period_frames_), clock_());
    }
    {
        std::lock_guard lock(events_mutex_);
        // Notes played before the first render (at start-up, or as a corked stream woke) were
        // timed by a guess at when it would come; they keep their latency from the real one.
        if (moved != 0) {
            for (Event& e : posted_)
                e.frame += moved;
            for (int64_t& last : last_posted_frame_)
                last += moved;
        }
        auto first_later = std::ranges::find_if(posted_, [&](const Event& e) { return e.frame >= end; });
        due_.assign(posted_.begin(), first_later);
        posted_.erase(posted_.begin(), first_later);
    }

    if (idle_ && due_.empty()) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    } else {
        if (idle_)
            realign();
        idle_ = false;
        int64_t at = start;
        auto synthesise = [&](int64_t until) {
            if (until <= at)
                return;
            const int offset = static_cast<int>(at - start);
            const int count = static_cast<int>(until - at);
            fluid_synth_write_float(synth_->synth, count, left + offset, 0, 1, right + offset, 0, 1);
            at = until;
        };
        for (const Event& e : due_) {
            synthesise(std::max(e.frame, start));
            apply(e);
        }
        synthesise(end);
        synthesised_frames_ += frames;
        if (chorus_running_ && chorus_when_sent_) {
            // What the chorus holds dies away soon after the last voice sending to it has ended;
            // a second later it holds only silence, and it can stop.
            if (chorus_sent())
                chorus_until_ = end + sample_rate_;
            else if (end >= chorus_until_)
                run_chorus(false);
        }
        limit(left, right, frames);

        float loudest = 0.0f;
        for (int i = 0; i < frames; ++i)
            loudest = std::max({loudest, std::fabs(left[i]), std::fabs(right[i])});
        peak_amplitude_ = std::max(peak_amplitude_, loudest);
        const int voices = active_voices();
        peak_voices_ = std::max(peak_voices_, voices);
        voice_frames_ += static_cast<int64_t>(voices) * frames;
        // Later notes already posted wake it again when they are due.
        idle_ = voices == 0 && loudest < silence;
    }
    rendered_frames_ = end;
}

// FluidSynth computes in blocks of 64 frames and takes an event at the start of its next block.
// Waking from silence, it computes (and the silence hides) as many frames as keep its blocks where
// they would be had it never stopped, so where a note starts never depends on how long the
// program was silent before it.
void FluidSoundOutput::realign()
{
    constexpr int block = 64;
    const int behind = static_cast<int>(((rendered_frames_ - synthesised_frames_) % block + block) % block);
    if (behind == 0)
        return;
    std::array<float, block> discard_left{}, discard_right{};
    fluid_synth_write_float(synth_->synth, behind, discard_left.data(), 0, 1, discard_right.data(), 0, 1);
    synthesised_frames_ += behind;
}

void FluidSoundOutput::apply(const Event& e)
{
    switch (e.kind) {
    case Event::program:
        // Posted with every note-on: which note-on comes first on a channel is known only here,
        // in frame order.
        if (channel_program_[e.channel] != e.value) {
            channel_program_[e.channel] = e.value;
            fluid_synth_program_select(synth_->synth, e.channel, synth_->font, 0, e.value);
        }
        break;
    case Event::note_off:
        fluid_synth_noteoff(synth_->synth, e.channel, e.key);
        break;
    case Event::note_on: {
        // A fractional pitch is the key retuned for the moment of its note-on: FluidSynth fixes a
        // voice's pitch from the channel's tuning when the voice starts, and a retune that is not
        // applied to sounding voices never bends them. Putting the key straight back keeps every
        // other note-on, and a sample's root key, equal-tempered.
        const int key = e.key;
        if (e.fraction != 0) {
            double cents = NotePitch{key, e.fraction}.cents();
            fluid_synth_tune_notes(synth_->synth, tuning_bank, tuning_program, 1, &key, &cents, 0);
        }
        fluid_synth_noteon(synth_->synth, e.channel, key, e.value);
        if (const float trim = trim_of(e); trim > 0)
            trim_voices(e.channel, key, trim);
        if (e.fraction != 0) {
            double cents = key * 100.0;
            fluid_synth_tune_notes(synth_->synth, tuning_bank, tuning_program, 1, &key, &cents, 0);
        }
        // The chorus takes the new voice from its first block on, as the note-on itself.
        if (chorus_when_sent_ && !chorus_running_ && chorus_sent())
            run_chorus(true);
        break;
    }
    }
}

// Whether a sounding voice sends to the chorus. Its send is the soundfont's generator alone: the
// channels' chorus controller stays at 0.
bool FluidSoundOutput::chorus_sent() const
{
    fluid_synth_get_voicelist(synth_->synth, voices_.data(), static_cast<int>(voices_.size()), -1);
    for (fluid_voice_t* voice : voices_) {
        if (!voice) // the list ends here
            return false;
        if (fluid_voice_gen_get(voice, GEN_CHORUSSEND) > 0)
            return true;
    }
    return false;
}

void FluidSoundOutput::run_chorus(bool on)
{
    fluid_synth_chorus_on(synth_->synth, -1, on ? 1 : 0);
    chorus_running_ = on;
    if (on)
        chorus_until_ = rendered_frames_ + sample_rate_;
}

// Applies the output gain and holds every sample under the ceiling: the gain drops at once to what
// the loudest sample needs and recovers slowly, so a rare pile-up of strikes is turned down
// instead of clipped.
void FluidSoundOutput::limit(float* left, float* right, int frames)
{
    const float recover = static_cast<float>(1.0 - std::exp(-1.0 / (limiter_release_s * sample_rate_)));
    float g = limiter_gain_;
    for (int i = 0; i < frames; ++i) {
        left[i] *= output_gain;
        right[i] *= output_gain;
        const float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
        if (peak * g > ceiling)
            g = ceiling / peak;
        left[i] *= g;
        right[i] *= g;
        g += (1.0f - g) * recover;
    }
    limiter_gain_ = g;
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

double FluidSoundOutput::latency_ms() const
{
    return frame_clock_ ? frame_clock_->lead_frames() * 1000.0 / sample_rate_ : 0.0;
}

double FluidSoundOutput::prompt_latency_ms() const
{
    if (!frame_clock_)
        return 0.0;
    const int prompt = frame_clock_->prompt_lead_frames();
    return (prompt > 0 ? prompt : frame_clock_->lead_frames()) * 1000.0 / sample_rate_;
}

int FluidSoundOutput::underruns() const
{
    return synth_->stream ? synth_->stream->underruns() : 0;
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

void FluidSoundOutput::set_program(int channel, int program, int64_t frame, bool prompt)
{
    // A program change affects only later notes on the channel; ringing ones keep their sound.
    post({frame, Event::program, static_cast<unsigned char>(channel), 0,
          static_cast<unsigned char>(program), 0},
         prompt);
}

void FluidSoundOutput::strike(VoiceSlot slot, int program, const NotePitch& pitch, int velocity, int64_t frame,
                              bool prompt)
{
    post({frame, Event::note_on, static_cast<unsigned char>(slot.channel),
          static_cast<unsigned char>(slot.key), static_cast<unsigned char>(velocity), pitch.fraction,
          static_cast<unsigned char>(program)},
         prompt);
}

// A note is measured on the levels' own thread from the moment it is played, and live it sounds a
// buffer's length later: by then its trim is known. Should it not be, live, the renderer does not
// wait; offline there is nothing to keep up with.
float FluidSoundOutput::trim_of(const Event& e) const
{
    if (auto trim = levels_->trim_cb(e.instrument, e.key, e.value))
        return *trim;
    return synth_->live() ? levels_->fallback_trim_cb(e.instrument, e.key, e.value)
                          : levels_->wait_trim_cb(e.instrument, e.key, e.value);
}

// The voices a note-on has just started are the ones of its channel and key still held: the
// ledger gives a channel and key to one note at a time, and FluidSynth releases an earlier note
// on them as the new one starts. They share one id, the newest. Only they are attenuated, so a
// note ringing on another key or channel keeps its level, and a channel's next note starts from
// the soundfont's own again.
void FluidSoundOutput::trim_voices(int channel, int key, float trim_cb)
{
    fluid_synth_get_voicelist(synth_->synth, voices_.data(), static_cast<int>(voices_.size()), -1);
    unsigned int newest = 0;
    bool found = false;
    for (fluid_voice_t* voice : voices_) {
        if (!voice)
            break;
        if (fluid_voice_is_on(voice) && fluid_voice_get_channel(voice) == channel
            && fluid_voice_get_key(voice) == key) {
            newest = found ? std::max(newest, fluid_voice_get_id(voice)) : fluid_voice_get_id(voice);
            found = true;
        }
    }
    if (!found)
        return;
    for (fluid_voice_t* voice : voices_) {
        if (!voice)
            break;
        if (fluid_voice_is_on(voice) && fluid_voice_get_channel(voice) == channel
            && fluid_voice_get_key(voice) == key && fluid_voice_get_id(voice) == newest) {
            fluid_voice_gen_incr(voice, GEN_ATTENUATION, trim_cb);
            fluid_voice_update_param(voice, GEN_ATTENUATION);
        }
    }
    // A voice's change is queued for the mixer, and the queue is handed over when a call into
    // the synthesiser returns; this one does, before the note's first frame is computed.
    fluid_synth_get_active_voice_count(synth_->synth);
}

void FluidSoundOutput::release(const std::vector<VoiceSlot>& slots, int64_t frame, bool prompt)
{
    for (VoiceSlot slot : slots)
        post({frame, Event::note_off, static_cast<unsigned char>(slot.channel),
              static_cast<unsigned char>(slot.key), 0, 0},
             prompt);
}

void FluidSoundOutput::expire(int64_t now_ms, int64_t frame, bool prompt)
{
    release(ledger_.expire(now_ms), frame, prompt);
}

} // namespace plat
