// How loud each chime is, offline through the note player: every chime of each preset, and every
// chime type on every key from 36 to 96, struck alone at velocities 20, 40, 64 and 127. For each
// group it prints the median, quietest and loudest peak in dBFS, how far the group's chimes lie
// from the level all of them share (the median over everything at that velocity), and whether
// every chime keeps its velocities in order with velocity 20 at least 15 dB under 127.
//
//   level_bench [--soundfont PATH] [--chimes-only]
#include "core/chime_types.h"
#include "platform/sound/fluid_sound_output.h"
#include "presets/preset_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Ascending order matters: the order check below takes index 0 as the quietest and index
// velocity_count - 1 as the loudest, and velocity_count must match the four entries.
constexpr int velocities[] = {20, 40, 64, 127};
constexpr int velocity_count = 4;
// A strike under this sounds nothing: the soundfont has no sample for it.
constexpr double silent_dbfs = -120.0;

// Names of the presets, in the order of PresetSets(), as their buttons show them.
constexpr const char* preset_names[] = {"warm winds", "zen garden", "bamboo grove", "deep wood",
                                        "forest chimes", "crystal", "morning mist", "firefly",
                                        "silver", "twilight", "shadow bells", "tribal"};

// 20·log10 of the peak: a full-scale 1.0 gives 0 dB and 0.5 about -6.0 dB, while a peak of zero
// gives -200, under silent_dbfs, so that strike counts as silent.
double dbfs(float amplitude)
{
    return amplitude > 0.0f ? 20.0 * std::log10(static_cast<double>(amplitude)) : -200.0;
}

// Peaks of single strikes, each measured once and remembered.
class Striker {
public:
    // One player on the output serves every strike, and t_ is this object's own clock in
    // milliseconds, moved only forward.
    explicit Striker(plat::FluidSoundOutput& out) : out_(out), player_(out.open_player()) {}

    // try_emplace inserts a placeholder only for an unseen (instrument, key, velocity), so each
    // triple is struck once and every later call, including the repeated passes in main, returns
    // the remembered figure.
    double peak(int instrument, int key, int velocity)
    {
        auto [it, fresh] = peaks_.try_emplace({instrument, key, velocity}, 0.0);
        if (!fresh)
            return it->second;
        // What is left of the last strike dies away first (a tubular bell rings for 16 s).
        for (int waited = 0; out_.active_voices() > 0 && waited < 30000; waited += 250) {
            t_ += 250;
            out_.render_until(t_);
        }
        t_ += 1000;
        out_.render_until(t_);
        // Drops the audio kept so far, so samples() then holds only the second rendered after the
        // strike.
        out_.clear_samples();
        out_.play_note(player_, instrument, key, velocity, t_);
        out_.render_until(t_ + 1000);
        // The velocity 0 release lands at t_ + 1000, the moment just rendered to, so the peak is
        // read from the first second and the release's tail is left to the wait before the next
        // strike.
        out_.play_note(player_, instrument, key, 0, t_ + 1000);
        float loudest = 0.0f;
        for (float s : out_.samples())
            loudest = std::max(loudest, std::fabs(s));
        // Each fresh strike moves the clock by at least two seconds: one of silence before, one
        // after.
        t_ += 1000;
        it->second = dbfs(loudest);
        return it->second;
    }

private:
    plat::FluidSoundOutput& out_;
    int player_;
    int64_t t_ = 0;
    // Keyed by instrument, key and velocity, in that order, matching the call's arguments.
    std::map<std::tuple<int, int, int>, double> peaks_;
};

struct Chime {
    int instrument;
    int key;
};

struct Group {
    std::string name;
    std::vector<Chime> chimes;
};

// v is taken by value, so sorting leaves the caller's vector alone; with an even count the middle
// two are averaged, e.g. {-30, -20, -10, -5} gives -15, and an empty vector gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    plat::FluidSoundOptions options{.realtime = false};
    bool chimes_only = false;
    for (int i = 1; i < argc; ++i) {
        // --soundfont takes the next argument as its path; given last with nothing after it, it
        // falls through to the usage line.
        if (!std::strcmp(argv[i], "--soundfont") && i + 1 < argc)
            options.soundfont = argv[++i];
        else if (!std::strcmp(argv[i], "--chimes-only"))
            chimes_only = true;
        else {
            std::fprintf(stderr, "usage: level_bench [--soundfont PATH] [--chimes-only]\n");
            return 2;
        }
    }
    auto made = plat::FluidSoundOutput::create(options);
    if (!made.output) {
        std::fprintf(stderr, "level_bench: %s\n", made.reason.c_str());
        return 1;
    }
    Striker striker(*made.output);

    std::vector<Group> presets, types;
    const auto& sets = PresetSets();
    // Names are taken by position, so PresetSets() must hold no more sets than the twelve names
    // above.
    for (std::size_t s = 0; s < sets.size(); ++s) {
        Group g{preset_names[s], {}};
        // A preset's pitches and instruments are paired by index into one chime each.
        for (std::size_t c = 0; c < sets[s].pitches.size(); ++c)
            g.chimes.push_back({sets[s].instruments[c], sets[s].pitches[c]});
        presets.push_back(g);
    }
    if (!chimes_only) {
        for (const ChimeType& type : kChimeTypes) {
            Group g{std::string(type.name) + " (keys 36-96)", {}};
            // Every chime type spans 61 keys, 36 to 96 inclusive.
            for (int key = 36; key <= 96; ++key)
                g.chimes.push_back({type.program, key});
            types.push_back(g);
        }
    }

    // With no --soundfont given, it prints the file the output looks for on the system.
    std::printf("level_bench: peaks in dBFS of single strikes, %s\n",
                options.soundfont.empty() ? plat::FluidSoundOutput::find_system_soundfont().c_str()
                                          : options.soundfont.c_str());
    // The one level: the median over every preset chime at each velocity.
    double level[velocity_count];
    for (int v = 0; v < velocity_count; ++v) {
        std::vector<double> all;
        for (const Group& g : presets)
            for (const Chime& c : g.chimes)
                all.push_back(striker.peak(c.instrument, c.key, velocities[v]));
        // Silent strikes at -200 are in this median too; the filtering by silent_dbfs happens only
        // in the table.
        level[v] = median(all);
    }
    std::printf("the level (median of every preset chime): ");
    for (int v = 0; v < velocity_count; ++v)
        std::printf("v%d %.1f  ", velocities[v], level[v]);
    std::printf("\n\n");

    auto table = [&](const char* title, const std::vector<Group>& groups) {
        std::printf("%s: median [quietest, loudest] per velocity; worst distance from the level\n", title);
        std::printf("%-26s", "");
        for (int v : velocities)
            std::printf("  %-22s", ("v" + std::to_string(v)).c_str());
        std::printf("  worst   v20<=v127-15, in order\n");
        double worst_all = 0;
        int disorder_all = 0;
        std::vector<std::string> outliers; // more than 3 dB from the level
        std::vector<std::string> silent;   // no sound at any velocity: left out above
        for (const Group& g : groups) {
            std::printf("%-26s", g.name.c_str());
            double worst = 0;
            for (int v = 0; v < velocity_count; ++v) {
                std::vector<double> peaks;
                for (const Chime& c : g.chimes)
                    peaks.push_back(striker.peak(c.instrument, c.key, velocities[v]));
                const auto [lo, hi] = std::ranges::minmax(peaks);
                std::printf("  %6.1f [%6.1f, %6.1f]", median(peaks), lo, hi);
                // Strikes at or under silent_dbfs still count in the median and range printed
                // above but not in the worst distance.
                for (double p : peaks) {
                    if (p > silent_dbfs)
                        worst = std::max(worst, std::fabs(p - level[v]));
                }
            }
            for (int v = 0; v < velocity_count; ++v) {
                for (const Chime& c : g.chimes) {
                    const double p = striker.peak(c.instrument, c.key, velocities[v]);
                    // to_string writes six decimals and substr keeps five characters, so 3.456789
                    // prints as "3.456" and -4.2 as "-4.20".
                    if (p > silent_dbfs && std::fabs(p - level[v]) > 3.0)
                        outliers.push_back(g.name + ": program " + std::to_string(c.instrument) + " key "
                                           + std::to_string(c.key) + " v" + std::to_string(velocities[v]) + " "
                                           + std::to_string(p - level[v]).substr(0, 5) + " dB");
                }
            }
            int disorder = 0;
            for (const Chime& c : g.chimes) {
                double p[velocity_count];
                for (int v = 0; v < velocity_count; ++v)
                    p[v] = striker.peak(c.instrument, c.key, velocities[v]);
                // A chime silent at velocity 127 is listed once as silent and left out of the
                // order count.
                if (p[velocity_count - 1] <= silent_dbfs) {
                    silent.push_back(g.name + ": program " + std::to_string(c.instrument) + " key "
                                     + std::to_string(c.key));
                    continue;
                }
                // Passes only when velocity 20 is at least 15 dB under 127 and each velocity is
                // strictly louder than the one before: -40, -33, -28, -22 passes (-40 ≤ -37),
                // while -30, -28, -25, -22 fails the 15 dB gap.
                bool ordered = p[0] <= p[3] - 15.0;
                for (int v = 1; v < velocity_count; ++v)
                    ordered = ordered && p[v] > p[v - 1];
                disorder += ordered ? 0 : 1;
            }
            // The temporary string lives until the end of the full expression, so its c_str() is
            // still valid inside printf.
            std::printf("  %5.1f   %s\n", worst,
                        disorder ? (std::to_string(disorder) + " chime(s) not").c_str() : "yes");
            worst_all = std::max(worst_all, worst);
            disorder_all += disorder;
        }
        std::printf("%-26s  worst distance from the level %.1f dB; chimes out of velocity order %d\n",
                    "all", worst_all, disorder_all);
        std::printf("%zu strikes more than 3 dB from the level%s\n", outliers.size(), outliers.empty() ? "" : ":");
        // At most 40 outliers are listed, though the count above gives them all.
        for (std::size_t i = 0; i < outliers.size() && i < 40; ++i)
            std::printf("  %s\n", outliers[i].c_str());
        for (const std::string& s : silent)
            std::printf("silent in this soundfont, left out above: %s\n", s.c_str());
        std::printf("\n");
    };
    table("presets", presets);
    if (!chimes_only)
        table("chime types", types);
    // levels() may give null, and then the trim line is skipped; the division is guarded for zero
    // notes measured.
    if (plat::NoteLevels* levels = made.output->levels()) {
        std::printf("notes measured for their trim: %d, taking %.1f ms on the measuring thread (%.2f ms a note)\n",
                    levels->measured(), levels->measuring_ms(),
                    levels->measured() ? levels->measuring_ms() / levels->measured() : 0.0);
    }
    std::printf("(\"crystal\" sends to the chorus, whose slow swing moves a strike's peak by a few dB with the\n"
                " moment it is struck: each figure above is one strike)\n");
    return 0;
}
