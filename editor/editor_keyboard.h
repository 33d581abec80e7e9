#pragma once
// The editor keyboard's rule: which notes are black keys, where each key lies, the order the keys
// are created in, and the looks a key is painted in.
#include "platform/control.h"
#include "platform/graphics.h"
#include "platform/window.h"

#include <vector>

// Pitch classes 1, 3, 6, 8 and 10.
bool IsBlackKey(int note);
// Two rows of five octaves: notes 0..59 at the top, 60..119 below, each row from C to B. White keys
// are 13 wide on a 12-pixel pitch; a black key starts 6 right of the white key a semitone below.
plat::Rect KeyBounds(int note);
// Octave by octave, its white keys then its black keys, rising; in the top octave of each row B and
// then A-sharp come last, so every black key is made after both white keys it lies over.
std::vector<int> KeyCreationOrder();

// The editor's 159 controls in creation order (the layout's table).
const std::vector<plat::ControlSpec>& EditorCreationOrder();

// A key look: a frame rectangle in one colour, then a face over it in another; rectangles relative
// to the key's top-left corner, given as grow-from-the-key's-size offsets.
struct KeyLook {
    bool framed;
    plat::Color frame;
    int fx, fy, fw, fh; // frame: x, y, W + fw, H + fh
    plat::Color face;
    int x, y, w, h;     // face: x, y, W + w, H + h
};

namespace key_looks {
// White keys
extern const KeyLook kWhitePlainOwn;     // a key's own Paint
extern const KeyLook kWhitePlain;        // on the window
extern const KeyLook kWhitePlainRelease; // after a click
extern const KeyLook kWhitePressed;
extern const KeyLook kWhiteSet;
extern const KeyLook kWhiteSetFramed; // key follow giving a key back its set colour
extern const KeyLook kWhitePlaying;
// Black keys
extern const KeyLook kBlackPlain;
extern const KeyLook kBlackPressed;
extern const KeyLook kBlackSet;
extern const KeyLook kBlackSetFramed; // key follow giving a key back its set colour
extern const KeyLook kBlackPlaying;
} // namespace key_looks

// Draws the look into g for a key of the given size whose top-left corner is (left, top) in g.
void DrawKeyLook(plat::Graphics& g, const KeyLook& look, int left, int top, int width, int height);
// Draws the look on the key's window surface at the key's place.
void PaintKey(plat::Window& w, const plat::Control& key, const KeyLook& look);
