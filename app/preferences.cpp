// The preferences file: the state carried from one run to the next.
#include "app/app.h"
#include "core/file_types.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "core/preferences.h"
#include "core/wind.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/system.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

#include <cstdio>
#include <filesystem>

namespace {


// Keeps a damaged file for whoever wants to look at it, out of the program's way. A linked file is
// set aside where it lies and the link stays, so that the next quit writes the file it leads to.
void SetAside(const plat::FolderItem& f)
{
    const auto file = plat::final_target(f.path()).value_or(f.path());
    // One set aside before (the user's to look at) is kept too: this one takes the next free name.
    if (const auto aside = plat::set_aside(file, ".damaged"))
        std::fprintf(stderr, "aerolune: the preferences file was damaged; it was kept as %s\n", aside->c_str());
    else
        std::fprintf(stderr, "aerolune: the preferences file was damaged and could not be set aside\n");
}

// What of a form's window counts against the screen's bottom and right edges: the form's own size,
// whatever form the window has while the file is read (at start always the large one), and the
// bottom and right borders of the frame where the window manager's frame is known. A place where
// all of that was on the screen comes back as it was stored.
FormSize ClampedExtent(int32_t form)
{
    const FormSize size = PresetsFormSize(form);
    const plat::Margins frame = Applet1->frame_margins();
    return {size.width + frame.right, size.height + frame.bottom};
}

// The reader's screen clamp: a margin of 6 at the bottom and right, none at the left.
int32_t ClampTop(int32_t t, int height)
{
    const auto& sc = plat::screen();
    if (t < 2 * sc.AvailableTop)
        t = 2 * sc.AvailableTop;
    if (sc.Height - height <= t)
        t = sc.Height - height - 6;
    return t;
}

int32_t ClampLeft(int32_t l, int width)
{
    const auto& sc = plat::screen();
    if (sc.Width - width <= l)
        l = sc.Width - width - 6;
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

// Puts what a file held into the program, in the order a reader of the file always has: the set,
// its name and the flags first, then the presets window's picture, the random-play settings, the
// window's place and form, the preset's own definition, and last the sliders.
void ApplyPreferences(const Preferences& p)
{
    Module1.addchime = int32_t(p.charr.size());
    for (int i = 0; i < Module1.addchime; ++i) {
        Module1.charr(i) = p.charr[std::size_t(i)];
        Module1.ptch(i) = p.ptch[std::size_t(i)];
    }
    Module1.chimenamestore = p.name;

    Module1.button = p.button;
    Module1.Gusty = p.gusty;
    Module1.RandomOn = p.random_on;
    Applet1->Refresh(true);
    if (Module1.RandomOn == 1)
        Applet1->RandomButton().set_icon(BevelButtonIcon());
    for (int i = 0; i <= 12; ++i)
        Module1.RndmPresets(i) = p.random_presets[std::size_t(i)];

    RandomWin->RandomPeriodSlider().set_value(p.random_period);
    Module1.RandomPeriod = RandomWin->RandomPeriodSlider().Value();
    // The slider stops at 255, but a period set in the settings window is five times that:
    // a longer stored period comes back as it was stored.
    if (p.random_period > RandomWin->RandomPeriodSlider().Maximum())
        Module1.RandomPeriod = p.random_period;
    Module1.RandomPeriod2 = Module1.RandomPeriod;

    Module1.WindowSizeFlag = p.window_form;
    const FormSize large = ClampedExtent(kLargeForm), small = ClampedExtent(kSmallForm);
    Module1.WindowTopL = ClampTop(p.top_large, large.height);
    Module1.WindowTopS = ClampTop(p.top_small, small.height);
    Module1.WindowLeftL = ClampLeft(p.left_large, large.width);
    Module1.WindowLeftS = ClampLeft(p.left_small, small.width);
    if (Module1.WindowSizeFlag == kSmallForm)
        Applet1->CanvasRingSmallChime().set_backdrop(ChimesMonoSmall());
    // The reader's own clamp is done: the window, still hidden, is neither hidden nor shown here.
    Applet1->PutFormAtItsPlace(Module1.WindowSizeFlag, false);

    if (Module1.button > 0 && Module1.button < 17 && Module1.button != 12)
        CallPresetRoutine(Module1.button);

    Applet1->Slider1().set_value(p.volume);
    Applet1->SliderV().set_value(p.volume);
    Applet1->Slider2().set_value(p.wind);
    Applet1->SliderW().set_value(p.wind);
}

void SlidersToFallBacks()
{
    Applet1->Slider1().set_value(kVolumeFirst);
    Applet1->SliderV().set_value(kVolumeFirst);
    Applet1->Slider2().set_value(kWindFirst);
    Applet1->SliderW().set_value(kWindFirst);
}

} // namespace

void App::GetPresetChime()
{
    try {
        plat::FolderItem f = plat::folders::preferences().Child(kPreferencesFileName);
        // One byte more than the largest file the writer writes: enough to tell a longer file,
        // which is damaged, without reading a huge one whole.
        auto stream = f.regular_file() ? plat::BinaryStream::Open(f, kPreferencesLargestFile + 1) : nullptr;
        PreferencesRead read;
        if (stream) {
            const std::vector<uint8_t> bytes = stream->ReadRest();
            stream->Close();
            read = DecodePreferences(bytes);
        }
        if (stream && read.state == PreferencesState::Damaged)
            SetAside(f);
        if (!f.Exists() || read.state != PreferencesState::Usable) {
            // First run (or a file that holds no settings we can use): an empty file, nothing
            // restored.
            if (!f.Exists()) {
                auto created = plat::BinaryStream::Create(f, FileTypes.pAeroluneResources);
                if (created)
                    created->Close();
            }
            Module1.FirstRun = 1;
        } else {
            ApplyPreferences(read.value);
        }
    } catch (const plat::NilObjectException& missing) {
        // Start-up goes on with the sliders' first values; the failure is reported as the event
        // loop reports one.
        plat::report_failure(missing);
        SlidersToFallBacks();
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
        // The fall-backs are the program's own from here on, not only the file's.
        if (Module1.WindowSizeFlag > 1 || Module1.WindowSizeFlag < 0)
            Module1.WindowSizeFlag = 0;
        if (Module1.vol < kVolumeLeast)
            Module1.vol = kVolumeFirst;
        if (double(Module1.wspd) < 0.415)
            Module1.wspd = SliderWind(kWindFirst);

        Preferences p;
        for (int i = 0; i <= Module1.addchime - 1; ++i) {
            p.charr.push_back(Module1.charr(i));
            p.ptch.push_back(Module1.ptch(i));
        }
        p.name = Module1.chimenamestore;
        p.button = Module1.button;
        p.gusty = Module1.Gusty;
        p.random_on = Module1.RandomOn;
        for (int i = 0; i <= 12; ++i)
            p.random_presets[std::size_t(i)] = Module1.RndmPresets(i);
        p.random_period = Module1.RandomPeriod;
        p.window_form = Module1.WindowSizeFlag;
        p.top_large = Module1.WindowTopL;
        p.top_small = Module1.WindowTopS;
        p.left_large = Module1.WindowLeftL;
        p.left_small = Module1.WindowLeftS;
        p.volume = Module1.vol;
        p.wind = WindSliderValue();

        for (uint8_t b : EncodePreferences(p))
            s->WriteByte(b);
        if (!s->Close())
            ReportSettingsNotKept(f);
    } catch (const plat::Failure&) {
        // Nothing was replaced: the file of the last good quit stays.
        ReportSettingsNotKept(f);
    }
}
