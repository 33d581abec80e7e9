// The preferences file: the state carried from one run to the next.
#include "core/app.h"
#include "core/file_types.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "core/pitch.h"
#include "core/wind.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/numeric.h"
#include "platform/system.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

#include <cstdio>
#include <filesystem>

namespace {


// The counts in a preferences file decide how much of it is read. A file too short to hold them is
// one a first run created and never filled (a run that was killed before it quit): it holds no
// settings. A count the arrays cannot hold, or a name longer than the file, means the file is
// damaged; reading it would overrun the chime arrays or stall start-up on a huge name.
enum class PreferencesFileState { Usable, Unfilled, Damaged };

PreferencesFileState Inspect(plat::BinaryStream& s)
{
    const long words = long(s.Length() / 4);
    if (words < 1)
        return PreferencesFileState::Unfilled;
    s.set_position(0);
    const int32_t count = s.ReadLong();
    if (count < 0 || count > Module1.charr.ubound() + 1)
        return PreferencesFileState::Damaged;
    const long name_length_at = 1 + 3 * long(count);
    if (words <= name_length_at)
        return PreferencesFileState::Unfilled;
    s.set_position(std::size_t(name_length_at) * 4);
    const int32_t name_length = s.ReadLong();
    s.set_position(0);
    if (name_length < 0 || name_length > words)
        return PreferencesFileState::Damaged;
    return PreferencesFileState::Usable;
}

// The fall-backs for a volume and a wind read from the file, before any slider holds them: the
// sliders stop at 30 and 42, so the value a slider reports is never below them.
int32_t VolumeOrFallBack(int32_t v) { return v < 30 ? 75 : v; }
int32_t WindOrFallBack(int32_t w) { return w < 42 ? 76 : w; }

// Keeps a damaged file for whoever wants to look at it, out of the program's way.
void SetAside(const plat::FolderItem& f)
{
    std::error_code ec;
    auto aside = f.path();
    aside += ".damaged";
    std::filesystem::rename(f.path(), aside, ec);
    std::fprintf(stderr, "aerolune: the preferences file was damaged; it was kept as %s\n", aside.c_str());
}

// The reader's screen clamp: the presets window's size as it is now, a margin of 6 at the bottom
// and right, none at the left.
int32_t ClampTop(int32_t t)
{
    const auto& sc = plat::screen();
    if (t < 2 * sc.AvailableTop)
        t = 2 * sc.AvailableTop;
    if (sc.Height - Applet1->Height() <= t)
        t = sc.Height - Applet1->Height() - 6;
    return t;
}

int32_t ClampLeft(int32_t l)
{
    const auto& sc = plat::screen();
    if (sc.Width - Applet1->Width() <= l)
        l = sc.Width - Applet1->Width() - 6;
    if (l <= sc.AvailableLeft)
        l = sc.AvailableLeft;
    return l;
}

void CallPresetRoutine(int32_t button)
{
    switch (button) {
    case 3: Applet1->WarmWinds(); break;
    case 4: Applet1->ZenGarden(); break;
    case 5: Applet1->BambooGrove(); break;
    case 6: Applet1->DeepWood(); break;
    case 7: Applet1->ForestChimes(); break;
    case 8: Applet1->Crystal(); break;
    case 9: Applet1->MorningMist(); break;
    case 10: Applet1->Firefly(); break;
    case 11: Applet1->Silver(); break;
    case 13: Applet1->Twilight(); break;
    case 15: Applet1->ShadowBells(); break;
    case 16: Applet1->Tribal(); break;
    default: break;
    }
}

void ReadPreferences(plat::BinaryStream& s)
{
    Module1.addchime = s.ReadLong();
    for (int i = 0; i <= Module1.addchime - 1; ++i)
        Module1.charr(i) = s.ReadLong();
    for (int i = 0; i <= Module1.addchime - 1; ++i) {
        const int32_t hundredths = s.ReadLong();
        Module1.charr(i) = PitchFromHundredths(Module1.charr(i), hundredths);
    }
    for (int i = 0; i <= Module1.addchime - 1; ++i)
        Module1.ptch(i) = s.ReadLong();

    const int32_t name_length = s.ReadLong();
    std::u32string name;
    for (int32_t c = 0; c < name_length; ++c)
        name.push_back(char32_t(s.ReadLong()));
    Module1.chimenamestore = FromCodePoints(name);

    Module1.button = s.ReadLong();
    Module1.Gusty = s.ReadLong();
    Module1.RandomOn = s.ReadLong();
    Applet1->Refresh(true);
    if (Module1.RandomOn == 1)
        Applet1->RandomButton().set_icon(BevelButtonIcon());
    for (int i = 0; i <= 12; ++i)
        Module1.RndmPresets(i) = s.ReadLong();

    const int32_t period = s.ReadLong();
    RandomWin->RandomPeriodSlider().set_value(period);
    Module1.RandomPeriod = RandomWin->RandomPeriodSlider().Value();
    // The slider stops at 255, but a period set in the settings window is five times that:
    // a longer stored period comes back as it was stored.
    if (period > RandomWin->RandomPeriodSlider().Maximum())
        Module1.RandomPeriod = period;
    Module1.RandomPeriod2 = Module1.RandomPeriod;

    Module1.WindowSizeFlag = s.ReadLong();
    if (Module1.WindowSizeFlag > 1 || Module1.WindowSizeFlag < 0)
        Module1.WindowSizeFlag = 0;

    Module1.WindowTopL = ClampTop(s.ReadLong());
    Module1.WindowTopS = ClampTop(s.ReadLong());
    if (Module1.WindowSizeFlag == 1) {
        Applet1->set_top(Module1.WindowTopS);
        Applet1->CanvasRingSmallChime().set_backdrop(ChimesMonoSmall());
    } else {
        Applet1->set_top(Module1.WindowTopL);
    }
    Module1.WindowLeftL = ClampLeft(s.ReadLong());
    Module1.WindowLeftS = ClampLeft(s.ReadLong());
    Applet1->set_left(Module1.WindowSizeFlag == 1 ? Module1.WindowLeftS : Module1.WindowLeftL);

    // The reader's own way of applying a form: the window is already placed, and it is neither
    // hidden nor shown.
    Applet1->SetFormLook(Module1.WindowSizeFlag);

    if (Module1.button > 0 && Module1.button < 17 && Module1.button != 12)
        CallPresetRoutine(Module1.button);

    const int32_t v = VolumeOrFallBack(s.ReadLong());
    const int32_t w = WindOrFallBack(s.ReadLong());
    Applet1->Slider1().set_value(v);
    Applet1->SliderV().set_value(v);
    Applet1->Slider2().set_value(w);
    Applet1->SliderW().set_value(w);
}

void SlidersToFallBacks()
{
    Applet1->Slider1().set_value(75);
    Applet1->SliderV().set_value(75);
    Applet1->Slider2().set_value(76);
    Applet1->SliderW().set_value(76);
}

} // namespace

std::string FromCodePoints(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u32string ToCodePoints(const std::string& s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra > 0 ? c & (0x3F >> extra) : c;
        bool ok = extra >= 0 && i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(c); // not UTF-8: the byte as Latin-1
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

void App::GetPresetChime()
{
    try {
        plat::FolderItem f = plat::folders::preferences().Child(kPreferencesFileName);
        auto stream = f.regular_file() ? plat::BinaryStream::Open(f) : nullptr;
        const auto state = stream ? Inspect(*stream) : PreferencesFileState::Unfilled;
        if (stream && state == PreferencesFileState::Damaged)
            SetAside(f);
        if (state != PreferencesFileState::Usable)
            stream = nullptr;
        if (!f.Exists() || !stream) {
            // First run (or a file that holds no settings we can use): an empty file, nothing
            // restored.
            if (!f.Exists()) {
                auto created = plat::BinaryStream::Create(f, FileTypes.pAeroluneResources);
                if (created)
                    created->Close();
            }
            Module1.FirstRun = 1;
        } else {
            ReadPreferences(*stream);
        }
    } catch (const plat::NilObjectException&) {
        SlidersToFallBacks();
    } catch (const plat::OutOfBoundsException&) {
        // Only a damaged file gets here, and those are set aside above; go on with what was read.
    }
    // Start-up goes on whatever the file held: a program that shows no window and plays nothing
    // leaves the user nothing to quit from.
    StartUpAfterGetPresets();
}

namespace {
// The settings are written only at quit, with no window left to say it in.
void ReportSettingsNotKept(const plat::FolderItem& f)
{
    std::fprintf(stderr, "aerolune: the settings were not kept: %s could not be written\n", f.AbsolutePath().c_str());
}
} // namespace

void App::AddPresetChime()
{
    plat::FolderItem f;
    try {
        f = plat::folders::preferences().Child(kPreferencesFileName);
        auto s = plat::BinaryStream::Create(f, FileTypes.pAeroluneResources);
        plat::deref(s.get(), "preferences file");

        s->WriteLong(Module1.addchime);
        for (int i = 0; i <= Module1.addchime - 1; ++i) {
            const int32_t p = Module1.charr(i);
            s->WriteLong(p <= 127 ? p : plat::to_int32(plat::Floor(p / 256.0)));
        }
        for (int i = 0; i <= Module1.addchime - 1; ++i)
            s->WriteLong(PitchHundredths(Module1.charr(i)));
        for (int i = 0; i <= Module1.addchime - 1; ++i)
            s->WriteLong(Module1.ptch(i));

        const std::u32string name = ToCodePoints(Module1.chimenamestore);
        s->WriteLong(int32_t(name.size()));
        for (char32_t c : name)
            s->WriteLong(int32_t(c));

        s->WriteLong(Module1.button);
        s->WriteLong(Module1.Gusty);
        s->WriteLong(Module1.RandomOn);
        for (int i = 0; i <= 12; ++i)
            s->WriteLong(Module1.RndmPresets(i));
        s->WriteLong(Module1.RandomPeriod);

        if (Module1.WindowSizeFlag > 1 || Module1.WindowSizeFlag < 0)
            Module1.WindowSizeFlag = 0;
        s->WriteLong(Module1.WindowSizeFlag);
        s->WriteLong(Module1.WindowTopL);
        s->WriteLong(Module1.WindowTopS);
        s->WriteLong(Module1.WindowLeftL);
        s->WriteLong(Module1.WindowLeftS);

        if (Module1.vol < 30)
            Module1.vol = 75;
        s->WriteLong(Module1.vol);
        if (double(Module1.wspd) < 0.415)
            Module1.wspd = 0.76f;
        s->WriteLong(WindSliderValue());
        if (!s->Close())
            ReportSettingsNotKept(f);
    } catch (const plat::Failure&) {
        // Nothing was replaced: the file of the last good quit stays.
        ReportSettingsNotKept(f);
    }
}
