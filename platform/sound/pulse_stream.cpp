#include "platform/sound/pulse_stream.h"

#include <pulse/pulseaudio.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace plat {

struct PulseStream::Handles {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* retry = nullptr; // the next try to reach a server that went away
    bool waiting = false;           // for that try
    std::string default_sink;
    uint32_t server_rate = 0;
    uint32_t sink_rate = 0;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() { close(); }

    // With the loop locked: no callback of the stream or the connection runs from here on.
    void silence()
    {
        if (stream) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
        }
        if (context)
            pa_context_set_state_callback(context, nullptr, nullptr);
    }

    // With the loop locked, outside their own callbacks: ends the stream and the connection.
    void drop()
    {
        silence();
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
    }

    // Ends the stream and stops its thread; after it no callback runs.
    void close()
    {
        if (loop) {
            pa_threaded_mainloop_lock(loop);
            drop();
            if (retry)
                pa_threaded_mainloop_get_api(loop)->time_free(retry);
            retry = nullptr;
            pa_threaded_mainloop_unlock(loop);
            pa_threaded_mainloop_stop(loop);
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
    }

    void signal() { pa_threaded_mainloop_signal(loop, 0); }

    // With the loop locked: waits until the operation has run its callback.
    void finish(pa_operation* op)
    {
        if (!op)
            return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop);
        pa_operation_unref(op);
    }
};

namespace {

// The server asks for a period at a time and holds two. (It holds at least two whatever it is
// asked, and its output's own latency on top.)
pa_buffer_attr two_periods(int period_frames)
{
    const uint32_t period_bytes = static_cast<uint32_t>(period_frames) * 2 * sizeof(float);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = 2 * period_bytes;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = period_bytes;
    attr.fragsize = static_cast<uint32_t>(-1);
    return attr;
}

} // namespace

PulseStream::PulseStream(const char* name, int period_frames)
    : pa_(std::make_unique<Handles>())
    , opened_period_(period_frames)
    , period_(period_frames)
    , held_frames_(2 * period_frames)
    , name_(name)
{
}

std::unique_ptr<PulseStream> PulseStream::open(const char* name, int period_frames)
{
    std::unique_ptr<PulseStream> out(new PulseStream(name, period_frames));
    Handles& pa = *out->pa_;
    pa.loop = pa_threaded_mainloop_new();
    if (!pa.loop)
        return nullptr;
    // A refusal comes at once when no server's socket is there.
    const bool reached = out->connect();
    if (pa_threaded_mainloop_start(pa.loop) < 0)
        return nullptr;

    pa_threaded_mainloop_lock(pa.loop);
    if (reached && out->open_first()) {
        out->take_granted();
        out->connected_.store(true);
    } else {
        // No server answered, or it failed while the stream was being opened (it went away, or
        // refused the stream): the stream waits for one from start() on, as after a loss. Nothing
        // is known of the output it will have, so it runs at the rate most outputs run at.
        out->refused_ = pa.context && pa_context_get_state(pa.context) == PA_CONTEXT_READY;
        pa.drop();
        out->rate_ = rate_without_server;
        out->waits_from_start_ = true;
    }
    out->opened_ = true;
    pa_threaded_mainloop_unlock(pa.loop);
    return out;
}

// With the loop locked, on a connection being made: waits until it is ready, learns the rate of the
// server's default output and opens the stream on it. False when any of it fails.
bool PulseStream::open_first()
{
    Handles& pa = *pa_;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(pa.context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(pa.loop);
    }

    // The default output's own rate, so the server resamples nothing.
    pa.finish(pa_context_get_server_info(
        pa.context,
        [](pa_context*, const pa_server_info* info, void* self) {
            auto& h = *static_cast<Handles*>(self);
            if (info) {
                h.server_rate = info->sample_spec.rate;
                if (info->default_sink_name)
                    h.default_sink = info->default_sink_name;
            }
            h.signal();
        },
        &pa));
    if (!pa.default_sink.empty()) {
        pa.finish(pa_context_get_sink_info_by_name(
            pa.context, pa.default_sink.c_str(),
            [](pa_context*, const pa_sink_info* info, int eol, void* self) {
                auto& h = *static_cast<Handles*>(self);
                if (info && eol == 0)
                    h.sink_rate = info->sample_spec.rate;
                h.signal();
            },
            &pa));
    }
    rate_ = static_cast<int>(pa.sink_rate ? pa.sink_rate : pa.server_rate ? pa.server_rate : rate_without_server);

    if (!open_stream())
        return false;
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(pa.stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(pa.loop);
    }
}

// Starts connecting to the server; on_context_state() follows it.
bool PulseStream::connect()
{
    Handles& pa = *pa_;
    pa.context = pa_context_new(pa_threaded_mainloop_get_api(pa.loop), name_.c_str());
    if (!pa.context)
        return false;
    pa_context_set_state_callback(pa.context, &PulseStream::on_context_state, this);
    // Never start a server of our own: with none running, the program goes on to ALSA (or, with
    // no device there either, waits for one), and one that went away is waited for.
    return pa_context_connect(pa.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

// On a ready connection: starts the stream; on_stream_state() follows it.
bool PulseStream::open_stream()
{
    Handles& pa = *pa_;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(rate_), 2};
    pa.stream = pa_stream_new(pa.context, name_.c_str(), &spec, nullptr);
    if (!pa.stream)
        return false;
    pa_stream_set_state_callback(pa.stream, &PulseStream::on_stream_state, this);
    pa_stream_set_write_callback(pa.stream, &PulseStream::on_write_thunk, this);
    pa_stream_set_underflow_callback(
        pa.stream,
        [](pa_stream*, void* self) { static_cast<PulseStream*>(self)->underruns_.fetch_add(1, std::memory_order_relaxed); },
        this);

    // The size asked for last: a stream on a server that came back while the editor shows holds the
    // small buffer too.
    const pa_buffer_attr attr = two_periods(wanted_period());
    // The server's own clock of what it has played, interpolated between its reports, says when a
    // frame written now will be heard: notes are timed by it, not by when a render happens to run.
    // The stream goes to the default output and may be moved: when the default changes
    // (headphones plugged in), the server moves it there, resampled if that output runs at
    // another rate.
    return pa_stream_connect_playback(pa.stream, nullptr, &attr,
                                      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY
                                                                     | PA_STREAM_INTERPOLATE_TIMING),
                                      nullptr, nullptr)
           >= 0;
}

// On a ready stream: the server may grant smaller requests than asked for; a period is then what it
// asks for.
void PulseStream::take_granted()
{
    int period = wanted_period();
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(pa_->stream)) {
        const auto request = static_cast<int>(granted->minreq / (2 * sizeof(float)));
        if (request > 0 && request < period)
            period = request;
        const auto held = static_cast<int>(granted->tlength / (2 * sizeof(float)));
        if (held > 0)
            held_frames_.store(held, std::memory_order_relaxed);
    }
    period_.store(period, std::memory_order_relaxed);
}

void PulseStream::set_small_buffer(int period_frames)
{
    const bool small = period_frames > 0;
    pa_threaded_mainloop_lock(pa_->loop);
    small_asked_ = small;
    asked_period_ = small ? period_frames : opened_period_;
    small_granted_ = false;
    small_.store(false, std::memory_order_relaxed);
    // With the server gone, the next stream is opened with this size.
    if (pa_->stream && connected_.load()) {
        const pa_buffer_attr attr = two_periods(asked_period_);
        pa_operation* op = pa_stream_set_buffer_attr(
            pa_->stream, &attr,
            [](pa_stream*, int success, void* data) {
                auto& self = *static_cast<PulseStream*>(data);
                // Answers come in the order asked; only the answer to the latest ask says what
                // holds.
                if (--self.asks_unanswered_ > 0 || !success)
                    return;
                self.take_granted();
                self.small_granted_ = self.small_asked_;
                // Emptied while corked, the buffer holds nothing of the old size: the small one is
                // in effect from the first request after the next note wakes the stream.
                if (self.small_granted_ && self.corked_.load() && self.flushed_)
                    self.small_.store(true, std::memory_order_relaxed);
            },
            this);
        if (op) {
            ++asks_unanswered_;
            pa_operation_unref(op);
        }
        // Corked, the server's buffer holds only silence: dropped, the next note need not wait for
        // it to play out.
        if (small && corked_.load()) {
            if (pa_operation* flush = pa_stream_flush(pa_->stream, nullptr, nullptr)) {
                pa_operation_unref(flush);
                flushed_ = true;
            }
        }
    }
    pa_threaded_mainloop_unlock(pa_->loop);
}

void PulseStream::on_context_state(pa_context* context, void* self)
{
    auto& s = *static_cast<PulseStream*>(self);
    s.pa_->signal(); // open() waits for the state to settle, and reports a failure itself
    if (!s.opened_)
        return;
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        if (!s.open_stream())
            s.lose();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        s.lose();
    }
}

void PulseStream::on_stream_state(pa_stream* stream, void* self)
{
    auto& s = *static_cast<PulseStream*>(self);
    s.pa_->signal();
    if (!s.opened_)
        return;
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY)
        s.resumed();
    else if (!PA_STREAM_IS_GOOD(state))
        s.lose();
}

// The server went away, or ended our stream, or a try to reach it failed: nothing of this
// connection is heard from again, and a new one is tried after a pause. Its handles are dropped
// then, not here, inside their own callback.
void PulseStream::lose()
{
    pa_->silence();
    if (connected_.exchange(false)) {
        // A server that is still there ended the stream itself (its output was removed, say).
        const bool ended = pa_->context && pa_context_get_state(pa_->context) == PA_CONTEXT_READY;
        std::fprintf(stderr, "aerolune: sound lost: %s; waiting for it to come back\n",
                     ended ? "the sound server ended the stream" : "the sound server went away");
    }
    if (!pa_->waiting) {
        pa_->waiting = true;
        retry_later();
    }
}

void PulseStream::retry_later()
{
    // A server that restarts answers within the first few tries; one that stays away costs a try
    // (a connection refused at once) a second, and the stream's thread sleeps in between.
    constexpr int first_retry_ms = 100;
    constexpr int last_retry_ms = 1000;
    retry_ms_ = retry_ms_ == 0 ? first_retry_ms : std::min(2 * retry_ms_, last_retry_ms);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(retry_ms_) * PA_USEC_PER_MSEC);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(pa_->loop);
    if (pa_->retry)
        api->time_restart(pa_->retry, &when);
    else
        pa_->retry = api->time_new(api, &when, &PulseStream::on_retry, this);
}

void PulseStream::on_retry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self)
{
    api->time_restart(event, nullptr); // off until the next loss
    auto& s = *static_cast<PulseStream*>(self);
    s.pa_->drop();
    s.pa_->waiting = false;
    // A refusal may come at once (no server's socket), through on_context_state(), here, or both.
    if (!s.connect())
        s.lose();
}

// A stream on a server that came back is ready, and asks for its first period next: it renders
// from the renderer's next frame on, as a started stream does, and notes are timed from now.
void PulseStream::resumed()
{
    take_granted();
    // The new stream was opened with the size asked for last; the old one's asks died with it.
    asks_unanswered_ = 0;
    small_granted_ = small_asked_;
    small_.store(false, std::memory_order_relaxed);
    flushed_ = false;
    silent_frames_ = 0;
    told_ = false;
    frames_since_report_ = 0;
    corked_.store(false);
    retry_ms_ = 0;
    if (resuming_)
        resuming_(0); // nothing is written yet
    connected_.store(true);
    std::fprintf(stderr, "aerolune: sound is back\n");
}

PulseStream::~PulseStream()
{
    // The stream's thread renders into buffer_ through render_, and reaches the handles through
    // pa_, until its loop stops; members are destroyed after the body, so it is stopped here.
    stop();
}

void PulseStream::stop()
{
    // A render in progress holds the loop's lock: closing waits for it, then ends the thread.
    pa_->close();
}

void PulseStream::start(Render render, Resuming resuming)
{
    pa_threaded_mainloop_lock(pa_->loop);
    render_ = std::move(render);
    resuming_ = resuming;
    // What has been written so far is silence; the renderer counts its frames from the next one.
    resuming(queued_or_full());
    if (waits_from_start_) {
        // Only now: until the note player took this stream, a sound device of the machine's own
        // might have played instead, and the stream would have been closed unused.
        std::fprintf(stderr, "aerolune: %s\n",
                     refused_ ? "no sound yet: the sound server refused the stream; waiting for it to take one"
                              : "no sound server yet; waiting for one");
        lose();
    }
    pa_threaded_mainloop_unlock(pa_->loop);
    wake([](int64_t) {});
}

// With the loop locked: frames written and not heard yet, by the server's own account (its clock
// of what it has played, against where the next write goes, which it moves itself after an
// underrun). 0 when it cannot tell: before its first report, for a while after the stream was
// corked (its reports then say less than nothing is left), or when the buffer ran dry.
int64_t PulseStream::queued() const
{
    pa_usec_t latency_us = 0;
    int negative = 0;
    if (!pa_->stream || pa_stream_get_latency(pa_->stream, &latency_us, &negative) < 0 || negative)
        return 0;
    return static_cast<int64_t>(latency_us * static_cast<uint64_t>(rate_) / 1'000'000);
}

// The stream corks right after a write that filled the server's buffer with silence, and starts
// from a full one, so a full buffer is the best guess when the server cannot tell.
int64_t PulseStream::queued_or_full() const
{
    const int64_t frames = queued();
    return frames > 0 ? frames : held_frames_.load(std::memory_order_relaxed);
}

namespace {

// The stream's thread renders a period a period before it is heard; woken late on a busy machine,
// the server's buffer runs dry. Round-robin scheduling where the system allows it, else a higher
// priority among ordinary threads; neither is required.
void raise_priority()
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0)
        return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -10);
}

} // namespace

// With the loop locked.
void PulseStream::update_timing()
{
    if (pa_operation* op = pa_stream_update_timing_info(pa_->stream, nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseStream::on_write_thunk(pa_stream*, std::size_t bytes, void* self)
{
    static_cast<PulseStream*>(self)->write(bytes);
}

// On the stream's thread, with its loop locked.
void PulseStream::write(std::size_t bytes)
{
    // At least a period, rendered in one go: the server also asks for a few frames at a time to top
    // its buffer up, and each of those would be a render and a wake-up of their own; they wait for
    // the next request. What it asks for beyond a period (its output takes sound in blocks of its
    // own size, so a request is rarely a whole number of periods) is rendered with it: left for
    // later, that remainder piled up from one request to the next until the buffer ran dry.
    const int asked = static_cast<int>(bytes / (2 * sizeof(float)));
    const int period = period_.load(std::memory_order_relaxed);
    const int frames = asked >= period ? asked : 0;
    if (frames <= 0)
        return;
    // Once granted, the small buffer is in effect from the first request that fits it: the server
    // asks for no more than it holds. Requests before that still drain the larger buffer.
    if (small_granted_ && !small_.load(std::memory_order_relaxed) && frames <= buffer_frames())
        small_.store(true, std::memory_order_relaxed);
    if (!raised_) {
        raised_ = true;
        raise_priority();
    }
    buffer_.resize(2 * static_cast<std::size_t>(frames));
    // The server's first report after a while it could not tell (a start, a resume) still lags
    // where playing stands, by up to a period; notes timed by it would sound late. From the second
    // report on they agree, so the first goes unread.
    const int64_t reported = queued();
    const int64_t heard_in = told_ ? reported : 0;
    told_ = reported > 0;
    bool silent = true;
    if (render_)
        silent = render_(buffer_.data(), frames, heard_in);
    else
        std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    pa_stream_write(pa_->stream, buffer_.data(), buffer_.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    // The server's clock is asked for a fresh report every few periods while sound plays (and
    // never while corked; libpulse's own automatic updates would go on in silence too).
    if (frames_since_report_ == 0)
        update_timing();
    frames_since_report_ += frames;
    if (frames_since_report_ >= report_every_periods * opened_period_)
        frames_since_report_ = 0;
    silent_frames_ = silent ? silent_frames_ + frames : 0;
    // Once the server's buffer holds nothing but silence, everything audible has been played.
    if (silent_frames_ >= buffer_frames() + period && !corked_.load()) {
        corked_.store(true);
        pa_operation* op = pa_stream_cork(pa_->stream, 1, nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
    }
}

void PulseStream::wake(const Resuming& resuming)
{
    // A stream on a server that went away has nothing to resume; its successor starts uncorked.
    if (!corked_.load() || !connected_.load())
        return;
    pa_threaded_mainloop_lock(pa_->loop);
    if (corked_.load() && connected_.load()) {
        // Corked, the server's clock stands still where playing stopped, and goes on from there;
        // emptied, the next frame written is the next one heard, after what the buffer holds.
        resuming(flushed_ ? held_frames_.load(std::memory_order_relaxed) : queued_or_full());
        flushed_ = false;
        silent_frames_ = 0;
        told_ = false; // its first report after the resume lags
        corked_.store(false);
        pa_operation* op = pa_stream_cork(pa_->stream, 0, nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
        frames_since_report_ = 0;
        update_timing();
    }
    pa_threaded_mainloop_unlock(pa_->loop);
}

} // namespace plat
