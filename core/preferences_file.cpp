// The preferences file's bytes and the settings they carry, both ways. Nothing here touches the
// program: these run on any bytes, which is what lets them be fuzzed.
#include "core/preferences.h"

#include "core/pitch.h"
#include "platform/utf8.h"

namespace {

// Big-endian words, as the platform's binary streams read them: past the end of the bytes, 0.
class Words {
public:
    Words(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t bytes() const { return size_; }
    std::size_t whole_words() const { return size_ / 4; }
    void seek(std::size_t word) { pos_ = word * 4; }
    int32_t next()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i, ++pos_)
            v = (v << 8) | (pos_ < size_ ? data_[pos_] : 0u);
        return int32_t(v);
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

PreferencesState Inspect(Words& w)
{
    // Past the largest file the writer writes there is nothing a reader could want: junk, or a
    // name longer than any file name.
    if (w.bytes() > kPreferencesLargestFile)
        return PreferencesState::Damaged;
    const long words = long(w.whole_words());
    if (words < 1)
        return PreferencesState::Unfilled;
    w.seek(0);
    const int32_t count = w.next();
    // A count the arrays cannot hold would overrun them.
    if (count < 0 || count > kPreferencesMostChimes)
        return PreferencesState::Damaged;
    const long name_length_at = 1 + 3 * long(count);
    if (words <= name_length_at)
        return PreferencesState::Unfilled;
    w.seek(std::size_t(name_length_at));
    const int32_t name_length = w.next();
    if (name_length < 0 || name_length > kPreferencesLongestName || name_length > words)
        return PreferencesState::Damaged;
    return PreferencesState::Usable;
}

// The sliders stop at 30 and 42, so a value below them is no value a slider reported.
int32_t VolumeOrFallBack(int32_t v) { return v < kVolumeLeast ? kVolumeFirst : v; }
int32_t WindOrFallBack(int32_t w) { return w < kWindLeast ? kWindFirst : w; }

void Put(std::vector<uint8_t>& out, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t((u >> shift) & 0xff));
}

} // namespace

PreferencesRead DecodePreferences(const uint8_t* data, std::size_t size)
{
    PreferencesRead read;
    Words w(data, size);
    read.state = Inspect(w);
    if (read.state != PreferencesState::Usable)
        return read;
    Preferences& p = read.value;
    w.seek(0);

    const int32_t count = w.next();
    p.charr.resize(std::size_t(count));
    p.ptch.resize(std::size_t(count));
    for (int32_t& whole : p.charr)
        whole = w.next();
    for (int32_t& pitch : p.charr)
        pitch = PitchFromHundredths(pitch, w.next());
    for (int32_t& instrument : p.ptch)
        instrument = w.next();

    const int32_t name_length = w.next();
    for (int32_t c = 0; c < name_length; ++c)
        plat::append_utf8(p.name, char32_t(w.next()));

    p.button = w.next();
    p.gusty = w.next();
    p.random_on = w.next();
    for (int32_t& entry : p.random_presets)
        entry = w.next();
    p.random_period = w.next();

    p.window_form = w.next();
    if (p.window_form > 1 || p.window_form < 0)
        p.window_form = 0;
    p.top_large = w.next();
    p.top_small = w.next();
    p.left_large = w.next();
    p.left_small = w.next();

    p.volume = VolumeOrFallBack(w.next());
    p.wind = WindOrFallBack(w.next());
    return read;
}

std::vector<uint8_t> EncodePreferences(const Preferences& p)
{
    std::vector<uint8_t> out;
    Put(out, int32_t(p.charr.size()));
    for (int32_t pitch : p.charr)
        Put(out, PitchSemitone(pitch));
    for (int32_t pitch : p.charr)
        Put(out, PitchHundredths(pitch));
    for (int32_t instrument : p.ptch)
        Put(out, instrument);

    std::u32string name = plat::utf8_code_points(p.name);
    if (name.size() > std::size_t(kPreferencesLongestName))
        name.resize(std::size_t(kPreferencesLongestName));
    Put(out, int32_t(name.size()));
    for (char32_t c : name)
        Put(out, int32_t(c));

    Put(out, p.button);
    Put(out, p.gusty);
    Put(out, p.random_on);
    for (int32_t entry : p.random_presets)
        Put(out, entry);
    Put(out, p.random_period);

    Put(out, p.window_form);
    Put(out, p.top_large);
    Put(out, p.top_small);
    Put(out, p.left_large);
    Put(out, p.left_small);

    Put(out, p.volume);
    Put(out, p.wind);
    return out;
}
