// The whole program from start-up, heard through the FluidSynth note player rendering offline in
// step with the virtual clock: the start-up chord, then the chimes for several minutes. Skipped
// when no General MIDI soundfont is installed.
#include "program_fixture.h"

#include "platform/sound/fluid_sound_output.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class EngineFluidPlaybackTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        auto made = plat::FluidSoundOutput::create(plat::FluidSoundOptions{.realtime = false});
        if (!made.output)
            GTEST_SKIP() << made.reason;
        synth = std::move(made.output);
        // Before start-up, so the note players are opened on the synthesiser.
        plat::set_sound_output(synth.get());
    }

    // Runs the model and the synthesiser side by side up to `until_ms`, a slice at a time,
    // keeping for each slice the loudest sample heard in it.
    void Play(int64_t until_ms, int64_t slice_ms)
    {
        while (plat::loop().now() < until_ms) {
            plat::loop().advance(slice_ms);
            synth->render_until(plat::loop().now());
            const std::vector<float> audio = synth->take_samples();
            float loudest = 0.0f;
            for (float s : audio)
                loudest = std::max(loudest, std::fabs(s));
            slices.push_back(loudest);
        }
    }

    // Destroyed after TearDown, which closes the windows and so their note players first.
    std::unique_ptr<plat::FluidSoundOutput> synth;
    std::vector<float> slices;
};

TEST_F(EngineFluidPlaybackTest, TheStartUpChordIsHeardAt400MsAndTheChimesKeepSoundingForMinutesWithoutClipping)
{
    StartProgram();

    // The first two seconds in 50 ms slices: silence until the chord at 400 ms.
    Play(2000, 50);
    const auto first_sound = std::find_if(slices.begin(), slices.end(), [](float s) { return s > 0.01f; });
    ASSERT_NE(first_sound, slices.end());
    EXPECT_EQ((first_sound - slices.begin()) * 50, 400);

    // Five minutes of play in 1 s slices: no 20 s without a chime ringing. A soft strike of a
    // slow run peaks well under 1 % of full scale; silence is some 80 dB below that.
    slices.clear();
    Play(2000 + 5 * 60 * 1000, 1000);
    for (std::size_t from = 0; from + 20 <= slices.size(); ++from) {
        const float loudest = *std::max_element(slices.begin() + from, slices.begin() + from + 20);
        EXPECT_GT(loudest, 1e-4f) << "silent from " << 2 + from << " s";
    }

    EXPECT_LT(synth->peak_amplitude(), 1.0f);
}

} // namespace
