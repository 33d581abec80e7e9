#pragma once
// A sound output still being made on another thread. Loading a soundfont takes longer than opening
// the first window, so the program starts both at once: players opened meanwhile get their ids
// here and a real player once the output is there, and the first note that needs it waits for it
// if it is not there yet (a note-off before then has nothing to end and does not wait). An output
// that could not be made plays nothing. A note waits half a second at most in all, and not at all
// while `give_up` says so (the program is being ended): it is let go, and neither the windows nor
// the quit are held up by a soundfont still loading.
#include "platform/sound_output.h"

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <memory>

namespace plat {

class DeferredSoundOutput final : public SoundOutput {
public:
    // `wait_at_most`: how long the program's thread may wait for the output over the whole run.
    // Made in time, as on any machine not busy with something else, it is never waited for at all.
    explicit DeferredSoundOutput(std::future<std::unique_ptr<SoundOutput>> making,
                                 std::function<bool()> give_up = {},
                                 std::chrono::milliseconds wait_at_most = std::chrono::milliseconds(500));
    ~DeferredSoundOutput() override;

    // Waits for the output if it is still being made, unless `give_up` says not to: then nothing.
    // From then on every call goes straight to it.
    SoundOutput* ready();
    // The output is still being made, or is loading something on a thread of its own: destroying
    // it now would wait for that.
    bool loading();

    int open_player() override;
    void close_player(int player) override;
    void play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms) override;
    void set_immediate(int player, bool immediate) override;

private:
    std::future<std::unique_ptr<SoundOutput>> making_;
    std::function<bool()> give_up_;
    std::chrono::milliseconds wait_left_; // of wait_at_most
    std::unique_ptr<SoundOutput> output_; // null until ready(); a silent one if making failed
    // Our player id → the real output's, for the players opened before it was there and after.
    std::map<int, int> players_;
    std::set<int> immediate_; // ours, told to the output once it is there
    int next_ = 1;
};

} // namespace plat
