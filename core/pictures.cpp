/*
 * Each picture function made by AEROLUNE_PICTURE creates its PictureSlot on its first call and
 * registers it in all_slots. reference() loads the slot's file from the Resources folder and
 * caches it, so later calls return the cached picture. A slot given a mask function draws that
 * mask picture into the loaded picture's mask, which loads the mask's own slot in turn.
 * ForgetPictures moves every cached picture out of its slot, so the next call loads the file
 * again.
 */
#include "core/pictures.h"

#include "platform/files.h"

#include <memory>
#include <vector>

namespace {

struct PictureSlot {
    const char* file;
    plat::Picture* (*mask)();
    std::unique_ptr<plat::Picture> cached;
};

std::vector<PictureSlot*>& all_slots()
{
    static std::vector<PictureSlot*> slots;
    return slots;
}

plat::Picture* reference(PictureSlot& slot)
{
    // A failed load leaves cached empty, so the folder lookup and the load are tried again on
    // every call until one succeeds.
    if (slot.cached)
        return slot.cached.get();
    plat::FolderItem folder = plat::folders::resources();
    if (!folder.Directory())
        return nullptr;
    slot.cached = plat::load_picture(folder.Child(slot.file).AbsolutePath());
    if (slot.cached && slot.mask)
        slot.cached->mask().draw_picture(slot.mask(), 0, 0);
    return slot.cached.get();
}

PictureSlot& slot(const char* file, plat::Picture* (*mask)() = nullptr)
{
    // Slots are never freed: each function's static reference points at its slot for the whole
    // run.
    auto* s = new PictureSlot{file, mask, nullptr};
    all_slots().push_back(s);
    return *s;
}

} // namespace

#define AEROLUNE_PICTURE(name, ...)          \
    plat::Picture* name()                    \
    {                                        \
        static PictureSlot& s = slot(__VA_ARGS__); \
        return reference(s);                 \
    }

AEROLUNE_PICTURE(BevelButtonIcon, "BevelButtonIcon__")
AEROLUNE_PICTURE(goldicon2, "goldicon_2")
AEROLUNE_PICTURE(splash, "splash.jpg")
AEROLUNE_PICTURE(goldicon3, "goldicon_3")
AEROLUNE_PICTURE(transposebarTaller, "transposebarTaller.jpg")
AEROLUNE_PICTURE(BevelButtonIcon2, "BevelButtonIcon2__")
AEROLUNE_PICTURE(autochimes2, "autochimes2")
AEROLUNE_PICTURE(SetweaverTessane24grey, "SetweaverTessane24grey")
AEROLUNE_PICTURE(presetwin3, "presetwin3.jpg")
AEROLUNE_PICTURE(BevelButtonIconUp, "BevelButtonIconUp.jpg")
AEROLUNE_PICTURE(SmallWindow, "SmallWindow.jpg")
AEROLUNE_PICTURE(ChimesSmallMask, "ChimesSmallMask.jpg")
AEROLUNE_PICTURE(ChimesColorLarge, "ChimesColorLarge.jpg", ChimesLargeMask)
AEROLUNE_PICTURE(ChimesColorSmall, "ChimesColorSmall.jpg", ChimesSmallMask)
AEROLUNE_PICTURE(ChimesLargeMask, "ChimesLargeMask.jpg")
AEROLUNE_PICTURE(ChimesMonoSmall, "ChimesMonoSmall.jpg", ChimesSmallMask)
AEROLUNE_PICTURE(smllChimeMask, "smllChimeMask.jpg")
AEROLUNE_PICTURE(smllChimeBlue, "smllChimeBlue.jpg", smllChimeMask)
AEROLUNE_PICTURE(smllChimeRed, "smllChimeRed.jpg", smllChimeMask)
AEROLUNE_PICTURE(Modes1, "Modes1.jpg")
AEROLUNE_PICTURE(Modes2, "Modes2.jpg")
AEROLUNE_PICTURE(Modes3, "Modes3.jpg")
AEROLUNE_PICTURE(ScaleTones, "ScaleTones.jpg")

void ForgetPictures()
{
    // Windows of an earlier test may still point at the old pictures: keep them alive.
    static std::vector<std::unique_ptr<plat::Picture>> retired;
    // Moving a picture into retired empties the slot's cache while keeping the picture object
    // alive.
    for (auto* s : all_slots())
        if (s->cached)
            retired.push_back(std::move(s->cached));
}
