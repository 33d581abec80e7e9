// The editor's keyboard: auditioning keys under the pointer, adding a chime with a click, the guard
// strips that keep the audition in order across the top edges of the rows, and the key looks.
//
// Audition bookkeeping in Module1: wkeystore is the white key last entered or moved over (0 stands
// for none), wkeystoreold the white key last sounded again by leaving a black key or a strip, bkey
// is 1 while the pointer is over a black key it has moved on, wkey 1 while it is on a strip. A white
// key entered while the pointer still counts as on a black key or a strip is only remembered, and
// sounded once the pointer leaves that black key or strip.
#include "core/chime_set_file.h"
#include "core/info_windows.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "core/pitch.h"
#include "editor/editor_keyboard.h"
#include "editor/userwin.h"
#include "platform/numeric.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"

#include <algorithm>

using namespace key_looks;

namespace {

// The chimes a painting shows. A damaged file's count can run past the 36 slots; the keyboard shows
// the slots there are rather than fail in a Paint.
int ChimesToPaint() { return std::min<int>(Module1.addchime, kChimeSetSlots); }
} // namespace

// ---- white keys

void userwinWindow::Canvas1_MouseMove(int32_t index, int32_t, int32_t) { Module1.wkeystore = index; }

void userwinWindow::Canvas1_MouseExit(int32_t index) { NotePlayer1().PlayNote(index, 0); }

void userwinWindow::Canvas1_MouseEnter(int32_t index)
{
    Wood->Hide();
    Module1.wkeystore = index;
    if (Module1.bkey == 0 && Module1.wkey != 1)
        NotePlayer1().PlayNote(index, Module1.vol);
    NotePlayer1().PlayNote(Module1.wkeystoreold, 0);
}

bool userwinWindow::Canvas1_MouseDown(int32_t index, int32_t, int32_t)
{
    if (Module1.flasher != 0)
        return false;
    AddChimePress(index, true);
    return true;
}

void userwinWindow::Canvas1_MouseUp(int32_t index, int32_t, int32_t) { AddChimeRelease(index, true); }

void userwinWindow::Canvas1_Paint(int32_t index, plat::Graphics& g)
{
    const plat::Control& key = *Canvas1(index);
    DrawKeyLook(g, kWhitePlainOwn, 0, 0, key.Width(), key.Height());
    // The highest white key paints last of the white keys, so it puts the set's colours back.
    if (index == 119 && Module1.addchime > 0) {
        ChimeSetWhiteKeys();
        ChimeSetBlackKeys();
    }
}

// ---- black keys

void userwinWindow::Canvas2_MouseMove(int32_t, int32_t, int32_t) { Module1.bkey = 1; }

void userwinWindow::Canvas2_MouseExit(int32_t index)
{
    NotePlayer1().PlayNote(index, 0);
    Module1.bkey = 0;
    if (Module1.wkeystore != 0 && Module1.wkey == 0) {
        NotePlayer1().PlayNote(Module1.wkeystore, Module1.vol);
        Module1.wkeystoreold = Module1.wkeystore;
        Module1.wkeystore = 0;
    }
}

void userwinWindow::Canvas2_MouseEnter(int32_t index)
{
    NotePlayer1().PlayNote(index, Module1.vol);
    Wood->Hide();
}

bool userwinWindow::Canvas2_MouseDown(int32_t index, int32_t, int32_t)
{
    if (Module1.flasher != 0)
        return false;
    AddChimePress(index, false);
    return true;
}

void userwinWindow::Canvas2_MouseUp(int32_t index, int32_t, int32_t) { AddChimeRelease(index, false); }

void userwinWindow::Canvas2_Paint(int32_t index, plat::Graphics& g)
{
    const plat::Control& key = *Canvas2(index);
    DrawKeyLook(g, kBlackPlain, 0, 0, key.Width(), key.Height());
}

// ---- adding a chime: the press stores it in the first free slot, the release counts it

void userwinWindow::AddChimePress(int32_t k, bool white)
{
    if (Module1.addchime >= kMostChimes)
        return;
    Module1.chimenamestore = "untitled";
    chimename().set_text(Module1.chimenamestore);
    Module1.button = kOwnSetButton;
    Applet1->TurnOffOldNotes();
    Applet1->BevelButton14().set_icon(BevelButtonIcon2());
    ListBox2().AddRow(Module1.NoteNameArray(k) + "  " + ListBox1().List(ListBox1().ListIndex()));
    plat::Canvas& key = white ? *Canvas1(k) : *Canvas2(k);
    PaintKey(*this, key, white ? kWhitePressed : kBlackPressed);
    if (white) {
        Module1.keyindex = k;
        RedrawBlackKey();
    }
    Module1.charr(Module1.addchime) = k;
    Module1.ptch(Module1.addchime) = Module1.patches(ListBox1().ListIndex() + 1);
}

void userwinWindow::AddChimeRelease(int32_t k, bool white)
{
    if (Module1.addchime >= kMostChimes)
        return;
    plat::Canvas& key = white ? *Canvas1(k) : *Canvas2(k);
    PaintKey(*this, key, white ? kWhitePlainRelease : kBlackPlain);
    Module1.keyindex = k;
    Module1.keyplayprev = k;
    Module1.addchime = Module1.addchime + 1;
    if (white)
        ChimeSetWhiteKeys();
    ChimeSetBlackKeys();
    Engine.Resume();
}

// ---- the guard strips over the top edges of the rows

void userwinWindow::Canvas5_MouseEnter() { GuardStripEnter(); }
void userwinWindow::Canvas7_MouseEnter() { GuardStripEnter(); }
void userwinWindow::Canvas5_MouseExit() { GuardStripExit(); }
void userwinWindow::Canvas7_MouseExit() { GuardStripExit(); }

void userwinWindow::GuardStripEnter()
{
    Module1.wkeystore = 0;
    Module1.wkey = 1;
    Module1.bkey = 0;
}

void userwinWindow::GuardStripExit()
{
    NotePlayer1().PlayNote(Module1.wkeystoreold, 0);
    if (Module1.bkey == 0 && Module1.wkeystore != 0) {
        NotePlayer1().PlayNote(Module1.wkeystore, Module1.vol);
        Module1.wkeystoreold = Module1.wkeystore;
        Module1.wkeystore = 0;
    }
    Module1.wkey = 0;
}

// ---- painting the keyboard on the window

void userwinWindow::ClearKeyboard()
{
    for (int note = 0; note <= 119; ++note)
        if (auto* k = Canvas1(note))
            PaintKey(*this, *k, kWhitePlain);
    for (int note = 1; note <= 118; ++note)
        if (auto* k = Canvas2(note))
            PaintKey(*this, *k, kBlackPlain);
}

void userwinWindow::ChimeSetWhiteKeys()
{
    for (int c = 0; c <= ChimesToPaint() - 1; ++c) {
        const int note = PitchKey(Module1.charr(c));
        if (auto* k = Canvas1(note)) {
            PaintKey(*this, *k, kWhiteSet);
            Module1.keyindex = note;
            RedrawBlackKey();
        }
    }
}

void userwinWindow::ChimeSetBlackKeys()
{
    for (int c = 0; c <= ChimesToPaint() - 1; ++c)
        if (auto* k = Canvas2(PitchKey(Module1.charr(c))))
            PaintKey(*this, *k, kBlackSet);
}

// A white key's rectangle reaches over the black keys beside it: put them back.
void userwinWindow::RedrawBlackKey()
{
    const int k = Module1.keyindex;
    for (int c : {1, 3, 6, 8, 10})
        for (int o = 0; o <= 9; ++o) {
            const int b = c + 12 * o;
            if (b == k - 1 || b == k + 1)
                PaintKey(*this, *Canvas2(b), kBlackPlain);
        }
}

// Kept as the editor has always had it: nothing calls it.
void userwinWindow::RedrawBlackKeyBlue() {}

// Key follow: after each strike the struck chime's key shows the playing look and the key that
// showed it before goes back to the set colour. Only keyplayprev knows which key that is.
void userwinWindow::KeyboardAutoPlay()
{
    if (!Visible())
        return;
    if (Module1.keyplay > 127)
        Module1.keyplay = plat::to_int32(plat::Ceil(Module1.keyplay / 256.0));
    if (Module1.keyplayprev == Module1.keyplay)
        return;

    const int32_t p = Module1.keyplayprev;
    if (auto* key = Canvas1(p)) {
        PaintKey(*this, *key, kWhiteSetFramed);
        Module1.keyindex = p;
        RedrawBlackKey();
        ChimeSetBlackKeys();
    }
    if (auto* key = Canvas2(p))
        PaintKey(*this, *key, kBlackSetFramed);

    const int32_t k = Module1.keyplay;
    if (auto* key = Canvas1(k)) {
        PaintKey(*this, *key, kWhitePlaying);
        Module1.keyindex = k;
        RedrawBlackKey();
        ChimeSetBlackKeys();
    } else if (auto* key = Canvas2(k)) {
        PaintKey(*this, *key, kBlackPlaying);
    }
    Module1.keyplayprev = Module1.keyplay;
}
