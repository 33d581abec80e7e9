/*
 * Lays out the editor's piano keys, lists the order the keys are created in, and paints a key in a
 * given look. KeyBounds works from the pitch-class tables: a white key's left comes from its
 * octave and its place among the white keys, and a black key's left comes from the white key below
 * it. The KeyLook constants are the colours and offsets that DrawKeyLook applies to a key's
 * rectangle.
 */
#include "editor/editor_keyboard.h"

namespace {
constexpr int kRowTop[2] = {80, 167};
constexpr int kLeftEdge = 36, kWhitePitch = 12;
constexpr int kWhiteWidth = 13, kWhiteHeight = 63, kBlackWidth = 10, kBlackHeight = 38;
// A white key's place within its octave, C 0 to B 6.
constexpr int kWhiteOrdinal[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
constexpr int kWhiteClasses[] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kBlackClasses[] = {1, 3, 6, 8, 10};
} // namespace

// The double modulo keeps a negative note's class in 0..11, so -1 gives 11, a white B.
bool IsBlackKey(int note) { return kWhiteOrdinal[((note % 12) + 12) % 12] < 0; }

plat::Rect KeyBounds(int note)
{
    // note / 60 picks the row: 0..59 at y 80, 60..119 at y 167.
    const int top = kRowTop[note / 60];
    if (IsBlackKey(note))
        return {KeyBounds(note - 1).left + 6, top, kBlackWidth, kBlackHeight};
    const int octave = (note % 60) / 12;
    // Note 16 is octave 1, ordinal 2, so its left is 36 + 12 * (7 + 2) = 144.
    return {kLeftEdge + kWhitePitch * (7 * octave + kWhiteOrdinal[note % 12]), top, kWhiteWidth, kWhiteHeight};
}

std::vector<int> KeyCreationOrder()
{
    std::vector<int> order;
    for (int n = 0; n < 10; ++n) {
        // Octaves 4 and 9 are the last octaves of the top and bottom rows.
        const bool top_octave = n % 5 == 4;
        for (int c : kWhiteClasses)
            if (!(top_octave && c == 11))
                order.push_back(12 * n + c);
        for (int c : kBlackClasses)
            if (!(top_octave && c == 10))
                order.push_back(12 * n + c);
        // Octave 4 therefore ends with notes 59 and then 58.
        if (top_octave) {
            order.push_back(12 * n + 11);
            order.push_back(12 * n + 10);
        }
    }
    return order;
}

namespace key_looks {
using plat::RGB;
const KeyLook kWhitePlainOwn{true, RGB(50, 50, 50), 0, 0, +1, +1, RGB(255, 255, 255), 0, 0, -2, -2};
const KeyLook kWhitePlain{true, RGB(50, 50, 50), 0, 0, -1, -1, RGB(255, 255, 255), 0, 0, -2, -2};
const KeyLook kWhitePlainRelease{true, RGB(50, 50, 50), 1, 0, -2, -1, RGB(255, 255, 255), 0, 0, -2, -2};
const KeyLook kWhitePressed{true, RGB(80, 80, 80), 0, 0, -3, -2, RGB(140, 255, 200), 1, 1, -2, -2};
const KeyLook kWhiteSet{false, {}, 0, 0, 0, 0, RGB(191, 255, 255), 0, 0, -2, -2};
const KeyLook kWhiteSetFramed{true, RGB(50, 50, 50), 1, 0, -2, -1, RGB(191, 255, 255), 0, 0, -2, -2};
const KeyLook kWhitePlaying{true, RGB(80, 80, 80), 0, 0, -2, -2, RGB(200, 200, 200), 1, 1, -2, -2};
const KeyLook kBlackPlain{true, RGB(125, 125, 125), 1, 1, -1, -1, RGB(20, 20, 20), 1, 0, -3, -2};
const KeyLook kBlackPressed{true, RGB(255, 255, 255), 1, 0, -2, -2, RGB(200, 0, 150), 2, 1, -3, -2};
const KeyLook kBlackSet{false, {}, 0, 0, 0, 0, RGB(0, 0, 255), 1, 0, -3, -2};
const KeyLook kBlackSetFramed{true, RGB(125, 125, 125), 1, 1, -1, -1, RGB(0, 0, 255), 1, 0, -3, -2};
const KeyLook kBlackPlaying{true, RGB(255, 255, 255), 1, 0, -2, -2, RGB(80, 80, 50), 2, 1, -3, -2};
} // namespace key_looks

void DrawKeyLook(plat::Graphics& g, const KeyLook& look, int left, int top, int width, int height)
{
    if (look.framed) {
        g.ForeColor = look.frame;
        // The frame is filled first and the face over it. With kWhitePressed on a 13 x 63 key, the
        // frame is 10 x 61 at (0, 0) and the face 11 x 61 at (1, 1).
        g.FillRect(left + look.fx, top + look.fy, width + look.fw, height + look.fh);
    }
    g.ForeColor = look.face;
    g.FillRect(left + look.x, top + look.y, width + look.w, height + look.h);
}

void PaintKey(plat::Window& w, const plat::Control& key, const KeyLook& look)
{
    // The key's own bounds place the look at the control's position on the window.
    DrawKeyLook(w.graphics(), look, key.Left(), key.Top(), key.Width(), key.Height());
}
