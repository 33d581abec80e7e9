#include "platform/sound/pulse_stream.h"

#include <pulse/pulseaudio.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace plat {

struct PulseStream::Handles {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::string default_sink;
    uint32_t server_rate = 0;
    uint32_t sink_rate = 0;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() { close(); }

    // Ends the stream and stops its thread; after it no callback runs.
    void close()
    {
        if (loop) {
            pa_threaded_mainloop_lock(loop);
            if (stream) {
                pa_stream_set_write_callback(stream, nullptr, nullptr);
                pa_stream_set_underflow_callback(stream, nullptr, nullptr);
                pa_stream_set_state_callback(stream, nullptr, nullptr);
                pa_stream_disconnect(stream);
                pa_stream_unref(stream);
            }
            if (context) {
                pa_context_set_state_callback(context, nullptr, nullptr);
                pa_context_disconnect(context);
                pa_context_unref(context);
            }
            pa_threaded_mainloop_unlock(loop);
            pa_threaded_mainloop_stop(loop);
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
            context = nullptr;
            stream = nullptr;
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

void signal_loop(void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

} // namespace

PulseStream::PulseStream(int period_frames)
    : pa_(std::make_unique<Handles>()), period_(period_frames), held_frames_(2 * period_frames)
{
}

std::unique_ptr<PulseStream> PulseStream::open(const char* name, int period_frames)
{
    std::unique_ptr<PulseStream> out(new PulseStream(period_frames));
    Handles& pa = *out->pa_;
    pa.loop = pa_threaded_mainloop_new();
    if (!pa.loop)
        return nullptr;
    pa.context = pa_context_new(pa_threaded_mainloop_get_api(pa.loop), name);
    if (!pa.context)
        return nullptr;
    pa_context_set_state_callback(
        pa.context, [](pa_context*, void* loop) { signal_loop(loop); }, pa.loop);
    // Never start a server of our own: with none running, the program goes on to ALSA.
    if (pa_context_connect(pa.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(pa.loop) < 0)
        return nullptr;

    pa_threaded_mainloop_lock(pa.loop);
    struct Unlock {
        pa_threaded_mainloop* loop;
        ~Unlock() { pa_threaded_mainloop_unlock(loop); }
    } unlock{pa.loop};

    for (;;) {
        const pa_context_state_t state = pa_context_get_state(pa.context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return nullptr;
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
    out->rate_ = static_cast<int>(pa.sink_rate ? pa.sink_rate : pa.server_rate ? pa.server_rate : 44100);

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(out->rate_), 2};
    pa.stream = pa_stream_new(pa.context, name, &spec, nullptr);
    if (!pa.stream)
        return nullptr;
    pa_stream_set_state_callback(
        pa.stream, [](pa_stream*, void* loop) { signal_loop(loop); }, pa.loop);
    pa_stream_set_write_callback(pa.stream, &PulseStream::on_write_thunk, out.get());
    pa_stream_set_underflow_callback(
        pa.stream,
        [](pa_stream*, void* self) { static_cast<PulseStream*>(self)->underruns_.fetch_add(1, std::memory_order_relaxed); },
        out.get());

    // The server asks for a period at a time and holds two.
    const uint32_t period_bytes = static_cast<uint32_t>(period_frames) * 2 * sizeof(float);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = 2 * period_bytes;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = period_bytes;
    attr.fragsize = static_cast<uint32_t>(-1);
    // The server's own clock of what it has played, interpolated between its reports, says when a
    // frame written now will be heard: notes are timed by it, not by when a render happens to run.
    if (pa_stream_connect_playback(pa.stream, nullptr, &attr,
                                   static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY
                                                                  | PA_STREAM_INTERPOLATE_TIMING),
                                   nullptr, nullptr) < 0)
        return nullptr;
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(pa.stream);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state))
            return nullptr;
        pa_threaded_mainloop_wait(pa.loop);
    }
    // The server may grant smaller requests than asked for; a period is then what it asks for.
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(pa.stream)) {
        const auto request = static_cast<int>(granted->minreq / (2 * sizeof(float)));
        if (request > 0 && request < out->period_)
            out->period_ = request;
        const auto held = static_cast<int>(granted->tlength / (2 * sizeof(float)));
        if (held > 0)
            out->held_frames_ = held;
    }
    return out;
}

PulseStream::~PulseStream()
{
    // The stream's thread renders into buffer_ through render_, and reaches the handles through
    // pa_, until its loop stops; members are destroyed after the body, so it is stopped here.
    pa_->close();
}

void PulseStream::start(Render render, const Resuming& resuming)
{
    pa_threaded_mainloop_lock(pa_->loop);
    render_ = std::move(render);
    // What has been written so far is silence; the renderer counts its frames from the next one.
    resuming(queued_or_full());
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
    if (pa_stream_get_latency(pa_->stream, &latency_us, &negative) < 0 || negative)
        return 0;
    return static_cast<int64_t>(latency_us * static_cast<uint64_t>(rate_) / 1'000'000);
}

// The stream corks right after a write that filled the server's buffer with silence, and starts
// from a full one, so a full buffer is the best guess when the server cannot tell.
int64_t PulseStream::queued_or_full() const
{
    const int64_t frames = queued();
    return frames > 0 ? frames : held_frames_;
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
    const int frames = asked >= period_ ? asked : 0;
    if (frames <= 0)
        return;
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
    if (renders_since_report_++ % reports_every == 0)
        update_timing();
    silent_frames_ = silent ? silent_frames_ + frames : 0;
    // Once the server's buffer holds nothing but silence, everything audible has been played.
    if (silent_frames_ >= buffer_frames() + period_ && !corked_.load()) {
        corked_.store(true);
        pa_operation* op = pa_stream_cork(pa_->stream, 1, nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
    }
}

void PulseStream::wake(const Resuming& resuming)
{
    if (!corked_.load())
        return;
    pa_threaded_mainloop_lock(pa_->loop);
    if (corked_.load()) {
        // Corked, the server's clock stands still where playing stopped, and goes on from there.
        resuming(queued_or_full());
        silent_frames_ = 0;
        told_ = false; // its first report after the resume lags
        corked_.store(false);
        pa_operation* op = pa_stream_cork(pa_->stream, 0, nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
        renders_since_report_ = 0;
        update_timing();
    }
    pa_threaded_mainloop_unlock(pa_->loop);
}

} // namespace plat
