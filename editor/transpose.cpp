// The transpose bar: the height of a click decides where the chime set lands, the bottom row as low
// as the set can go and the top row as high. A hand-made set moves as a block, every chime by the
// same number of semitones with its instrument and its fraction of a semitone; a Setweaver set is
// built again on a new root instead.
#include "core/chime_set_file.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "editor/userwin.h"
#include "platform/numeric.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"

#include <array>

void userwinWindow::Canvas4_MouseEnter() { Canvas4().set_mouse_cursor(plat::Cursor::PointingFinger); }
void userwinWindow::Canvas4_MouseExit() { Canvas4().set_mouse_cursor(plat::Cursor::Standard); }

bool userwinWindow::Canvas4_MouseDown(int32_t, int32_t Y)
{
    const int32_t y = Y;
    Applet1->TurnOffOldNotes();
    Module1.button = kOwnSetButton;
    Applet1->BevelButton14().set_icon(BevelButtonIcon2());

    if (Module1.autochimeflag != 1 && Module1.addchime > 0) {
        Module1.chimenamestore = "untitled";
        chimename().set_text(Module1.chimenamestore);

        // Move whole notes and carry each chime's fraction of a semitone across the move.
        std::array<int32_t, kChimeSetSlots> fraction{};
        for (int32_t i = 0; i <= Module1.addchime - 1; ++i) {
            if (Module1.charr(i) > 127) {
                const int32_t whole = plat::to_int32(plat::Floor(Module1.charr(i) / 256.0));
                fraction[i] = Module1.charr(i) - 256 * whole;
                Module1.charr(i) = whole;
            }
        }

        int32_t lo = Module1.charr(0), hi = Module1.charr(0);
        for (int32_t i = 1; i <= Module1.addchime - 1; ++i) {
            if (Module1.charr(i) < lo)
                lo = Module1.charr(i);
            if (Module1.charr(i) > hi)
                hi = Module1.charr(i);
        }

        // The room the set leaves within notes 0..120, shared out along the bar's height.
        const int32_t d = lo + (120 - hi);
        const double q = 115.0 / d;
        const int32_t target = plat::to_int32((115 - y) / q);

        for (int32_t i = 0; i <= Module1.addchime - 1; ++i) {
            Module1.charr(i) = Module1.charr(i) - lo + target;
            if (Module1.charr(i) > 127)
                Module1.charr(i) = Module1.charr(i) - 12;
            if (Module1.charr(i) < 0)
                Module1.charr(i) = Module1.charr(i) + 12;
        }

        for (int32_t i = 0; i <= Module1.addchime - 1; ++i) {
            if (fraction[i] > 0) {
                const int32_t pitch = Module1.charr(i) * 256 + fraction[i];
                // On note 0 a fraction below half a semitone would read back as a plain note
                // number, a different note altogether: such a chime keeps its whole note.
                if (pitch > 127)
                    Module1.charr(i) = pitch;
            }
        }

        Module1.keyplay = Module1.charr(0);
        Module1.keyplayprev = Module1.charr(0);
        ClearKeyboard();
        ChimeSetWhiteKeys();
        ChimeSetBlackKeys();
        ListBox2().DeleteAllRows();
        for (int32_t c = 0; c <= Module1.addchime - 1; ++c)
            ListBox2().AddRow(ChimeListRow(c));
    }

    Module1.transpose = plat::to_int32(105 - y / 1.285);

    if (Module1.autochimeflag == 1) {
        Module1.chimenamestore = "untitled";
        chimename().set_text(Module1.chimenamestore);
        ClearKeyboard();
        AutoChimeMake();
    }
    return false;
}
