#pragma once
// A playback stream on the system's sound server (PulseAudio, or PipeWire's PulseAudio service),
// at the rate the server's default output runs at, so nothing is resampled. The server asks for
// a period of sound at a time and the stream's own thread renders it through `render`, so the
// program wakes up once a period. While `render` keeps answering silence for as long as the
// server's buffer holds, the stream is corked: nothing runs at all until wake().
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct pa_stream;

namespace plat {

class PulseStream {
public:
    // Fills `frames` interleaved stereo frames; returns true when they are silence and nothing
    // is left to sound. `queued` is how many frames written before these are still to be heard
    // (the first of them is heard that many frames from now), or 0 when the server cannot tell.
    using Render = std::function<bool(float* stereo, int frames, int64_t queued)>;
    // Runs while nothing renders, with the frames written but not heard yet.
    using Resuming = std::function<void(int64_t queued)>;

    // Null when no sound server answers. The stream plays silence from the start (a server takes
    // a while to start a stream's first playback, time better spent while the program starts);
    // start() gives it its renderer and runs `resuming` before the first render.
    static std::unique_ptr<PulseStream> open(const char* name, int period_frames);
    void start(Render render, const Resuming& resuming);
    ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    int sample_rate() const { return rate_; }
    // Frames the server holds at most before it plays them (as granted): a render is heard at most
    // this much later, plus the output's own latency.
    int buffer_frames() const { return held_frames_; }
    int period_frames() const { return period_; }
    // Times the server found its buffer empty while playing (a render came too late).
    int underruns() const { return underruns_.load(std::memory_order_relaxed); }

    // From any thread: resumes a corked stream. `resuming` runs first, while nothing renders, and
    // only when the stream was corked.
    void wake(const Resuming& resuming);

private:
    struct Handles;
    explicit PulseStream(int period_frames);
    static void on_write_thunk(pa_stream* stream, std::size_t bytes, void* self);
    void write(std::size_t bytes);
    int64_t queued() const;
    int64_t queued_or_full() const;
    void update_timing();

    std::unique_ptr<Handles> pa_;
    int period_;
    int held_frames_;
    int rate_ = 0;
    bool raised_ = false; // the stream's thread has asked for its priority
    static constexpr unsigned reports_every = 8; // renders between reports of the server's clock
    unsigned renders_since_report_ = 0;
    bool told_ = false; // the last render's report of the frames queued could be read
    Render render_;
    std::vector<float> buffer_;
    int64_t silent_frames_ = 0; // silence handed over since the last sound
    std::atomic<bool> corked_{false};
    std::atomic<int> underruns_{0};
};

} // namespace plat
