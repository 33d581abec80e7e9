#pragma once
// A playback stream on the system's sound server (PulseAudio, or PipeWire's PulseAudio service),
// at the rate the server's default output runs at, so nothing is resampled. The server asks for
// a period of sound at a time and the stream's own thread renders it through `render`, so the
// program wakes up once a period. While `render` keeps answering silence for as long as the
// server's buffer holds, the stream is corked: nothing runs at all until wake().
// When the server goes away (restarted, crashed, updated), the stream says so once on stderr and
// tries again with growing pauses, up to a second apart, until a server answers; its stream then
// plays on at the same rate, and it says so once more. A server that is not there yet when the
// stream opens (or fails while it opens) is waited for the same way, from start() on.
#include "platform/sound/audio_stream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pa_stream;
struct pa_context;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;

namespace plat {

class PulseStream final : public AudioStream {
public:
    // The stream plays silence from the start (a server takes a while to start a stream's first
    // playback, time better spent while the program starts); start() gives it its renderer and
    // runs `resuming` before the first render. When no server answers, or it fails before the
    // stream is ready, the stream is not connected() and runs at 44100 Hz; start() says so on
    // stderr and sets it waiting for a server, and until then it does nothing at all, so it can
    // be closed unused. Null only when the stream's thread cannot be made.
    static std::unique_ptr<PulseStream> open(const char* name, int period_frames);
    void start(Render render, Resuming resuming) override;
    ~PulseStream() override;
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    int sample_rate() const override { return rate_; }
    int buffer_frames() const override { return held_frames_.load(std::memory_order_relaxed); }
    int period_frames() const override { return period_.load(std::memory_order_relaxed); }
    int underruns() const override { return underruns_.load(std::memory_order_relaxed); }

    void stop() override;
    void wake(const Resuming& resuming) override;
    bool connected() const override { return connected_.load(); }

    void set_small_buffer(int period_frames) override;
    bool small_buffer() const override { return small_.load(std::memory_order_relaxed); }

private:
    struct Handles;
    PulseStream(const char* name, int period_frames);
    static void on_write_thunk(pa_stream* stream, std::size_t bytes, void* self);
    void write(std::size_t bytes);
    int64_t queued() const;
    int64_t queued_or_full() const;
    void update_timing();

    // In open(), with the loop locked: the first connection, until its stream is ready.
    bool open_first();
    // The connection's life, all with the loop locked, on the stream's thread once open() is done.
    bool connect();
    bool open_stream();
    // What the server granted for the periods asked for last.
    void take_granted();
    int wanted_period() const { return small_asked_ ? asked_period_ : opened_period_; }
    static void on_context_state(pa_context* context, void* self);
    static void on_stream_state(pa_stream* stream, void* self);
    void lose();
    void retry_later();
    static void on_retry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);
    void resumed();

    std::unique_ptr<Handles> pa_;
    const int opened_period_; // the period asked for at open
    std::atomic<int> period_;
    std::atomic<int> held_frames_;
    // With no server to ask, the rate of CD audio and of PulseAudio's outputs unless set otherwise;
    // a server whose output runs at another rate resamples.
    static constexpr int rate_without_server = 44100;
    int rate_ = rate_without_server;
    bool raised_ = false; // the stream's thread has asked for its priority
    // The server's clock is asked for a report after this many frames: eight of the usual periods,
    // however small the periods are.
    static constexpr int64_t report_every_periods = 8;
    int64_t frames_since_report_ = 0;
    // With the loop locked: the last size asked for (a stream on a server that came back is opened
    // with it), whether the server has answered that ask, and how many asks it has still to
    // answer.
    bool small_asked_ = false;
    int asked_period_ = 0;
    bool small_granted_ = false;
    int asks_unanswered_ = 0;
    std::atomic<bool> small_{false};
    bool flushed_ = false; // corked, the server's buffer was emptied: it holds no silence to play
    bool told_ = false; // the last render's report of the frames queued could be read
    Render render_;
    std::vector<float> buffer_;
    int64_t silent_frames_ = 0; // silence handed over since the last sound
    std::atomic<bool> corked_{false};
    std::atomic<int> underruns_{0};

    // The connection's life.
    std::string name_;
    bool opened_ = false;                // open() is done: a failure from now on is a loss, and retried
    bool waits_from_start_ = false;      // open() found no server, or one that failed: start() waits
    bool refused_ = false;               // a server answered at open(), but its stream failed
    std::atomic<bool> connected_{false}; // a stream plays on a server
    int retry_ms_ = 0;                   // the pause before the next try while the server is gone
    Resuming resuming_;                  // start()'s, again for each stream on a server that came back
};

} // namespace plat
