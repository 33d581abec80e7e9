#include "platform/deferred_sound_output.h"

#include <chrono>

namespace plat {

DeferredSoundOutput::DeferredSoundOutput(std::future<std::unique_ptr<SoundOutput>> making, std::function<bool()> give_up,
                                         std::chrono::milliseconds wait_at_most)
    : making_(std::move(making))
    , give_up_(std::move(give_up))
    , wait_left_(wait_at_most)
{
}

DeferredSoundOutput::~DeferredSoundOutput()
{
    // Players still open are the output's to end as it goes; a making still running is waited for,
    // so the output it makes is closed here and not left playing.
    if (making_.valid())
        making_.wait();
}

SoundOutput* DeferredSoundOutput::ready()
{
    if (output_)
        return output_.get();
    // Waited for in slices, so that a request to end the program, which cannot be served while
    // this thread waits, is heard within one. The program's thread does not read the user's input
    // meanwhile either, so it waits so long in all and no longer: on a machine busy enough that the
    // soundfont takes longer still, the first notes are let go rather than the windows frozen.
    constexpr auto slice = std::chrono::milliseconds(10);
    while (making_.valid() && making_.wait_for(slice) != std::future_status::ready) {
        wait_left_ -= slice;
        if (wait_left_ <= std::chrono::milliseconds(0) || (give_up_ && give_up_()))
            return nullptr;
    }
    output_ = making_.valid() ? making_.get() : nullptr;
    if (!output_)
        output_ = std::make_unique<SilentSoundOutput>();
    for (auto& [ours, theirs] : players_) {
        theirs = output_->open_player();
        if (immediate_.contains(ours))
            output_->set_immediate(theirs, true);
    }
    return output_.get();
}

bool DeferredSoundOutput::loading()
{
    if (!output_ && making_.valid() && making_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return true;
    const SoundOutput* output = ready();
    return output && output->loading();
}

int DeferredSoundOutput::open_player()
{
    const int id = next_++;
    players_[id] = output_ ? output_->open_player() : 0;
    return id;
}

void DeferredSoundOutput::close_player(int player)
{
    const auto found = players_.find(player);
    if (found == players_.end())
        return;
    if (output_)
        output_->close_player(found->second);
    players_.erase(found);
    immediate_.erase(player);
}

void DeferredSoundOutput::set_immediate(int player, bool immediate)
{
    const auto found = players_.find(player);
    if (found == players_.end())
        return;
    if (immediate)
        immediate_.insert(player);
    else
        immediate_.erase(player);
    if (output_)
        output_->set_immediate(found->second, immediate);
}

void DeferredSoundOutput::play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms)
{
    // Before the output is there no note has sounded, so a note-off has nothing to end. Start-up
    // ends a preset's old notes before it opens the first window; waiting here for the
    // soundfont would hold that window, and the chord timed from it, back.
    if (!output_ && velocity <= 0)
        return;
    SoundOutput* output = ready();
    const auto found = players_.find(player);
    if (output && found != players_.end())
        output->play_note(found->second, instrument, pitch, velocity, at_ms);
}

} // namespace plat
