#pragma once
// Where a click in the Setweaver box lands decides which scale degrees the set maker takes. The
// editor's box and the pictures that show the box (tools/picturegen draws the box and the
// scale-tones diagram) read the same table, so a picture cannot show a region a click does not
// have. Plain C++ only: the picture tool builds it without the program.
#include <array>
#include <cstdint>

// One region: a click it holds sets `degree` (and `also`, when not 0) to `value`. The regions are
// tested in order, so a later one overrules an earlier one.
struct SetweaverRegion {
    bool (*holds)(int32_t X, int32_t Y);
    int32_t degree, also;
    int32_t value;
};

// X and Y are the click's place in the 180 x 180 box.
inline constexpr SetweaverRegion kSetweaverRegions[] = {
    {[](int32_t, int32_t Y) { return Y < 138; }, 2, 0, 1},
    {[](int32_t, int32_t Y) { return Y < 40; }, 9, 0, 1},
    {[](int32_t X, int32_t Y) { return X + Y < 179; }, 6, 0, 1},
    {[](int32_t X, int32_t Y) { return Y < X; }, 7, 0, 1},
    {[](int32_t X, int32_t Y) { return 37 < X && X <= 90 && Y <= X - 37; }, 8, 0, 1},
    {[](int32_t X, int32_t Y) { return 90 < X && X < 143 && X + Y < 143; }, 8, 10, 1},
    {[](int32_t X, int32_t Y) { return Y < 90 && X + Y >= 180 && X - Y <= 140; }, 10, 0, 1},
    {[](int32_t X, int32_t Y) { return Y < 90 && Y > X && X + Y >= 41; }, 10, 0, 1},
    {[](int32_t X, int32_t Y) { return 0 < X && X <= 21 && Y <= X; }, 10, 0, 1},
    {[](int32_t X, int32_t Y) { return 21 < X && X < 40 && X + Y < 42; }, 10, 0, 1},
    {[](int32_t X, int32_t Y) { return 139 < X && X <= 159 && Y <= X - 139; }, 10, 0, 1},
    {[](int32_t X, int32_t Y) { return 159 < X && X < 180 && X + Y < 179; }, 10, 0, 1},
    {[](int32_t X, int32_t) { return 65 < X && X < 115; }, 4, 0, 1},
    {[](int32_t X, int32_t Y) {
         return Y > 124 && ((35 <= X && X <= 90 && X + Y > 214) || (90 < X && X < 143 && Y - X > 35));
     },
     5, 0, 0},
};

// The degrees 1 to 10 a click at (X, Y) chooses, 1 for chosen (element 0 is not a degree). The root
// and the third always sound, and the walk of the set maker takes them for granted; the fifth does
// too, except where a region takes it away.
inline std::array<int32_t, 11> SetweaverDegrees(int32_t X, int32_t Y)
{
    std::array<int32_t, 11> degrees{};
    degrees[1] = degrees[3] = degrees[5] = 1;
    for (const SetweaverRegion& region : kSetweaverRegions)
        if (region.holds(X, Y)) {
            degrees[std::size_t(region.degree)] = region.value;
            if (region.also != 0)
                degrees[std::size_t(region.also)] = region.value;
        }
    return degrees;
}
