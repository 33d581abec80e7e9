#pragma once
// What the note player renders into live: a stream on the system's sound server (PulseStream), or,
// in tests, a stand-in that plays the server's part, going away and coming back when told.
#include <cstdint>
#include <functional>

namespace plat {

class AudioStream {
public:
    // Fills `frames` interleaved stereo frames; returns true when they are silence and nothing
    // is left to sound. `queued` is how many frames written before these are still to be heard
    // (the first of them is heard that many frames from now), or 0 when the server cannot tell.
    using Render = std::function<bool(float* stereo, int frames, int64_t queued)>;
    // Runs while nothing renders, with the frames written but not heard yet: the next render's
    // first frame is heard that many frames from now.
    using Resuming = std::function<void(int64_t queued)>;

    virtual ~AudioStream() = default;

    // Gives the stream its renderer. `resuming` runs before the first render, and again, on the
    // stream's own thread, whenever a stream on a server that came back is about to render its
    // first period.
    virtual void start(Render render, Resuming resuming) = 0;
    // From the program's thread: no render runs from here on (one running now is waited for), and
    // none starts again. The stream is then destroyed; until then, what the renders reach must live.
    virtual void stop() = 0;
    // From any thread: resumes a corked stream. `resuming` runs first, while nothing renders, and
    // only when the stream was corked.
    virtual void wake(const Resuming& resuming) = 0;
    // False while the server is gone: nothing renders, and a note played now is never heard.
    virtual bool connected() const = 0;

    virtual int sample_rate() const = 0;
    // Frames the server holds at most before it plays them (as granted): a render is heard at most
    // this much later, plus the output's own latency.
    virtual int buffer_frames() const = 0;
    virtual int period_frames() const = 0;
    // Times the server found its buffer empty while playing (a render came too late).
    virtual int underruns() const = 0;

    // From any thread: asks the server to hold two periods of `period_frames` (a small buffer, so
    // that what is rendered now is heard soon, at the cost of rendering more often), or, with 0,
    // the periods the stream was opened with. The server grants it a moment later; a corked
    // stream drops the silence it held, so it too wakes into the new size. A stream that cannot
    // change its buffer keeps it.
    virtual void set_small_buffer(int /*period_frames*/) {}
    // The small buffer is granted and every request since has fitted it (or the stream, corked,
    // emptied its buffer), so the frames queued are what it holds.
    virtual bool small_buffer() const { return false; }
};

} // namespace plat
