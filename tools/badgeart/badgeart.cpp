// badgeart: draws the layout badge images, the small pictures that layout mode
// puts at an object's corner, the 16 x 16 images of the sort level list and of
// the import mapping list, the find badge, the container pictures (waiting
// content, sound, sample data), the buttons of a window's toggle area and
// the add and remove signs of list dialogs' image buttons, the status
// bars' button faces, bar faces and image buttons, the program's own icons
// for a database file (8500 and on, 128 x 128),
// and writes them as PNG files with the resource source that names them.
//
//   badgeart <folder>
//
// Every badge is a rounded square in its kind's colour with a white sign drawn
// from a 5 x 5 pattern: at 7 x 7 one pixel per cell, at 12 x 12 two. The slide
// badges are dark arrows on a clear 9 x 9 ground. The folder gets one PNG per
// image and badges.txt, an [images] section for rescomp.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Pattern = std::array<const char*, 5>;

struct Badge {
    const char* stem;
    uint32_t colour; // 0xRRGGBB
    Pattern sign;
};

const Badge kBadges[] = {
    {"Tooltip", 0xE0932B, {"#####", "#...#", "#####", ".#...", "#...."}},
    {"ScriptTrigger", 0x7B5BC4, {"..##.", ".##..", "####.", "..##.", ".##.."}},
    {"QuickFind_Grey", 0x9A9A9A, {".##..", "#..#.", ".##..", "...#.", "....#"}},
    {"QuickFind_Green", 0x3C9F4A, {".##..", "#..#.", ".##..", "...#.", "....#"}},
    {"QuickFind_Yellow", 0xD2A91C, {".##..", "#..#.", ".##..", "...#.", "....#"}},
    {"ConditionalFormatting", 0xD0473F, {"..#..", ".#.#.", "#...#", ".#.#.", "..#.."}},
    {"ProgrammaticObjectAppearance", 0x2E7FBF, {".....", ".###.", "##.##", ".###.", "....."}},
    {"NoPrint", 0x5E5E5E, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {"Button", 0x2A9696, {"#....", "##...", "###..", "####.", "#.#.."}},
    {"Popover", 0x5677BE, {"#####", "#...#", "#####", "..#..", "....."}},
    {"Placeholder", 0x8A6A4E, {".....", ".....", "#.#.#", ".....", "....."}},
};

// A left arrow; the other three directions are turns of it.
const std::array<const char*, 5> kArrow = {"..#....", ".##....", "#######", ".##....", "..#...."};

struct Picture {
    int side;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, straight alpha
    explicit Picture(int s) : side(s), pixels(size_t(s) * s, 0) {}
    void Set(int x, int y, uint32_t argb) {
        if (x >= 0 && y >= 0 && x < side && y < side) pixels[size_t(y) * side + x] = argb;
    }
};

uint32_t Darker(uint32_t rgb) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= (((rgb >> shift) & 0xFF) * 3 / 4) << shift;
    return out;
}

Picture DrawBadge(const Badge& badge, int side) {
    Picture picture(side);
    const int cell = side >= 12 ? 2 : 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool corner = (x == 0 || x == side - 1) && (y == 0 || y == side - 1);
            if (corner) continue;
            const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            picture.Set(x, y, 0xFF000000 | (edge && cell > 1 ? Darker(badge.colour) : badge.colour));
        }
    const int origin = (side - 5 * cell) / 2;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            if (badge.sign[row][col] == '#')
                for (int dy = 0; dy < cell; ++dy)
                    for (int dx = 0; dx < cell; ++dx)
                        picture.Set(origin + col * cell + dx, origin + row * cell + dy, 0xFFFFFFFF);
    return picture;
}

// A picture from a shape test, smoothed by sampling each pixel 4 x 4 times:
// `shade` gives the colour (0xRRGGBB) of the point or 0xFF000000 for none.
template <typename Shade> Picture DrawSmooth(int side, Shade shade) {
    Picture picture(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int hits = 0;
            uint32_t sum[3] = {0, 0, 0};
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const uint32_t rgb = shade(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                    if (rgb == 0xFF000000) continue;
                    ++hits;
                    sum[0] += rgb >> 16 & 0xFF, sum[1] += rgb >> 8 & 0xFF, sum[2] += rgb & 0xFF;
                }
            if (!hits) continue;
            const uint32_t alpha = uint32_t(hits * 255 / 16);
            picture.Set(x, y, alpha << 24 | (sum[0] / hits) << 16 | (sum[1] / hits) << 8 | (sum[2] / hits));
        }
    return picture;
}

constexpr uint32_t kNone = 0xFF000000;

// One of the program's own icons for a database file: a sheet of paper with
// a folded corner in the icon's colour, its sign large and white upon it.
Picture DrawDatabaseIcon(uint32_t colour, const Pattern& sign) {
    constexpr int kSide = 128;
    constexpr double kLeft = 18, kRight = 110, kTop = 8, kBottom = 120, kFold = 26;
    return DrawSmooth(kSide, [&](double x, double y) -> uint32_t {
        if (x < kLeft || x > kRight || y < kTop || y > kBottom) return kNone;
        // The folded corner: cut off above the diagonal, its flap a darker shade.
        const double intoCorner = (x - (kRight - kFold)) - (y - kTop);
        if (intoCorner > 0) return kNone;
        if (x > kRight - kFold && y < kTop + kFold) return Darker(colour);
        const int col = int((x - 29) / 14), row = int((y - 40) / 14);
        if (x >= 29 && y >= 40 && col < 5 && row < 5 && sign[size_t(row)][col] == '#') return 0xFFFFFF;
        const bool edge = x < kLeft + 3 || x > kRight - 3 || y > kBottom - 3 || y < kTop + 3;
        return edge ? Darker(colour) : colour;
    });
}

bool InSegment(double px, double py, double ax, double ay, double bx, double by, double halfWidth) {
    const double dx = bx - ax, dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return ex * ex + ey * ey <= halfWidth * halfWidth;
}

// The find badge: a grey ring with a handle to the lower right, 12 x 12.
Picture DrawSearchGlass(int side = 12) {
    const double k = side / 12.0;
    return DrawSmooth(side, [k](double x, double y) {
        x /= k, y /= k;
        const double dx = x - 4.75, dy = y - 4.75, d = dx * dx + dy * dy;
        if (d <= 3.9 * 3.9 && d >= 2.4 * 2.4) return 0x6E6E6Eu;
        if (InSegment(x, y, 7.6, 7.6, 11, 11, 1.1)) return 0x6E6E6Eu;
        return kNone;
    });
}

// The waiting picture of content that is still on its way: an hourglass.
Picture DrawDeferred() {
    return DrawSmooth(32, [](double x, double y) {
        if (y >= 3 && y < 6 && x >= 7 && x < 25) return 0x505050u;
        if (y >= 26 && y < 29 && x >= 7 && x < 25) return 0x505050u;
        const double half = y < 16 ? (16 - y) * 0.8 : (y - 16) * 0.8;
        if (y >= 6 && y < 26 && std::abs(x - 16) <= half + 1.2) {
            const bool inside = std::abs(x - 16) <= half - 0.6;
            const bool sand = (y > 20 && inside) || (y < 12 && y > 8 && inside);
            return inside ? (sand ? 0xD2A91Cu : 0xF4F4F4u) : 0x505050u;
        }
        return kNone;
    });
}

// A sound: a speaker with two waves.
Picture DrawSound() {
    return DrawSmooth(32, [](double x, double y) {
        if (x >= 5 && x < 11 && y >= 12 && y < 20) return 0x3A5E8Cu;
        if (x >= 11 && x < 18 && std::abs(y - 16) <= 4 + (x - 11) * 1.2) return 0x3A5E8Cu;
        const double dx = x - 16, dy = y - 16, d = std::sqrt(dx * dx + dy * dy);
        if (dx > 0 && std::abs(dy) < dx * 1.1 && ((d >= 6 && d <= 7.6) || (d >= 10 && d <= 11.6)))
            return 0x3A5E8Cu;
        return kNone;
    });
}

// Sample content of a container in layout mode: a landscape in a frame.
Picture DrawSampleData() {
    return DrawSmooth(32, [](double x, double y) {
        if (x < 2 || x >= 30 || y < 5 || y >= 27) return kNone;
        if (x < 3.5 || x >= 28.5 || y < 6.5 || y >= 25.5) return 0x707070u;
        const double sx = x - 22, sy = y - 11;
        if (sx * sx + sy * sy <= 6.25) return 0xE8B830u;
        if (y > 25.5 - (x < 14 ? (x - 3.5) * 1.2 : (24 - x) * 1.2) && y > 14) return 0x4C8C4Au;
        return 0xBFD9F2u;
    });
}

// A container's file of a type without a picture of its own: a page with its
// corner folded.
// A file's sheet with a band of its family's colour across its lower part
// (0xFF000000: no band, the plain file).
Picture DrawFile(uint32_t band = kNone) {
    return DrawSmooth(32, [band](double x, double y) {
        if (x < 6 || x >= 26 || y < 3 || y >= 29) return kNone;
        const double fold = x - 19 - (y - 3); // beyond the fold line: cut away
        if (fold > 0) return kNone;
        if (fold > -1.5 || (x >= 19 && x < 20.5 && y < 10) || (y >= 9 && y < 10.5 && x >= 19)) return 0x606060u;
        if (x < 7.5 || x >= 24.5 || y < 4.5 || y >= 27.5) return 0x606060u;
        if (band != kNone && y >= 17 && y < 24) return band;
        return 0xFAFAFAu;
    });
}

// turns: how many quarter turns clockwise from the left arrow.
Picture DrawArrow(int turns) {
    Picture picture(9);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 7; ++col) {
            if (kArrow[row][col] != '#') continue;
            int x = col + 1, y = row + 2; // centred in 9 x 9
            for (int t = 0; t < turns; ++t) {
                const int turned = 8 - y;
                y = x;
                x = turned;
            }
            picture.Set(x, y, 0xFF404040);
        }
    return picture;
}

// The sort level list's images: the field a level sorts by, its direction
// (a summary field adds a sigma in the corner), a value list's order, and the
// padlock of a level the user cannot move. The button images below are
// drawn the same way.
using Pattern16 = std::array<const char*, 16>;

const Pattern16 kFieldSign = {
    "................", "................", "................", "................",
    "oooooooooooooooo", "o..............o", "o.####.........o", "o..............o",
    "o.#######......o", "o..............o", "o.#####........o", "oooooooooooooooo",
    "................", "................", "................", "................"};
const Pattern16 kAscendingSign = {
    ".......##.......", "......####......", ".....######.....", "....########....",
    "...###.##.###...", "..###..##..###..", ".......##.......", ".......##.......",
    ".......##.......", ".......##.......", ".......##.......", ".......##.......",
    ".......##.......", ".......##.......", ".......##.......", "................"};
const Pattern16 kValueListSign = {
    "................", ".oo.##########..", ".oo.............", "................",
    ".oo.########....", ".oo.............", "................", ".oo.###########.",
    ".oo.............", "................", ".oo.######......", ".oo.............",
    "................", ".oo.#########...", ".oo.............", "................"};
// The mapping images of record import: a column goes into its field, is
// left out, matches records, or goes to a field that takes nothing.
const Pattern16 kImportSign = {
    "................", "................", "................", "................",
    "..........#.....", "..........##....", "..........###...", "..############..",
    "..############..", "..........###...", "..........##....", "..........#.....",
    "................", "................", "................", "................"};
const Pattern16 kSkipSign = {
    "................", "................", "................", "................",
    "................", "................", "................", "......oooo......",
    "......oooo......", "................", "................", "................",
    "................", "................", "................", "................"};
const Pattern16 kMatchSign = {
    "................", "................", "................", "................",
    "................", "...##########...", "...##########...", "................",
    "................", "...##########...", "...##########...", "................",
    "................", "................", "................", "................"};
const Pattern16 kRefusedSign = {
    "................", "................", "................", "...oo......oo...",
    "....oo....#oo...", ".....oo...oo....", "......oo#oo.....", "..#####oo####...",
    "..#####oo####...", "......oo#oo.....", ".....oo...oo....", "....oo.....oo...",
    "...oo.......oo..", "................", "................", "................"};
const Pattern16 kSigmaSign = {
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "............oooo", "............o...", ".............o..",
    "..............o.", ".............o..", "............o...", "............oooo"};
const Pattern16 kLockSign = {
    "................", ".....######.....", "....##....##....", "....#......#....",
    "....#......#....", "....#......#....", "..############..", "..#oooooooooo#..",
    "..#oooooooooo#..", "..#ooooo#oooo#..", "..#oooo###ooo#..", "..#ooooo#oooo#..",
    "..#ooooo#oooo#..", "..#oooooooooo#..", "..############..", "................"};

// The image buttons beside a field list: a new item (a plus on a sheet) and
// the file's tables and their relationships (two tables joined by a line).
const Pattern16 kNewSign = {
    "................", "..#########.....", "..#.......##....", "..#.......#.#...",
    "..#.......####..", "..#..........#..", "..#....oo....#..", "..#....oo....#..",
    "..#..oooooo..#..", "..#..oooooo..#..", "..#....oo....#..", "..#....oo....#..",
    "..#..........#..", "..#..........#..", "..############..", "................"};
const Pattern16 kTablesSign = {
    "................", "#######.........", "#ooooo#.........", "#######.........",
    "#.....#.........", "#.....#.........", "#.....#####.....", "#######...#.....",
    ".........#######", ".........#ooooo#", ".........#######", ".........#.....#",
    ".........#.....#", ".........#.....#", ".........#######", "................"};

// '#' in ink, 'o' in the accent colour; flipped upside down on request.
void Stamp(Picture& picture, const Pattern16& sign, uint32_t ink, uint32_t accent, bool flipped = false,
           int dx = 0) {
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            const char cell = sign[flipped ? 15 - row : row][col];
            if (cell == '#') picture.Set(col + dx, row, ink);
            if (cell == 'o') picture.Set(col + dx, row, accent);
        }
}

constexpr uint32_t kInk = 0xFF3A3A3A;
constexpr uint32_t kBlue = 0xFF2E6FBF;
constexpr uint32_t kOrange = 0xFFD07A1C;

Picture DrawSortImage(const Pattern16& sign, bool flipped, bool summary) {
    Picture picture(16);
    // With a summary field the sign moves left to leave the corner to the sigma.
    Stamp(picture, sign, kInk, kBlue, flipped, summary ? -2 : 0);
    if (summary) Stamp(picture, kSigmaSign, kInk, kOrange);
    return picture;
}

// The toggle area's buttons beside a window's horizontal scroll bar, 16 x 16
// in ink on a clear ground: a magnifying glass with a minus and with a plus,
// a window whose top band (the status toolbar) is lit, and a part boundary
// with its label's tab.
Picture DrawMagnifier(bool plus) {
    return DrawSmooth(16, [plus](double x, double y) {
        const double dx = x - 6.5, dy = y - 6.5, d = dx * dx + dy * dy;
        if (d <= 5.2 * 5.2 && d >= 3.9 * 3.9) return 0x3A3A3Au;
        if (InSegment(x, y, 10.2, 10.2, 14, 14, 1.3)) return 0x3A3A3Au;
        const bool across = std::abs(dy) <= 0.75 && std::abs(dx) <= 2.5;
        const bool down = plus && std::abs(dx) <= 0.75 && std::abs(dy) <= 2.5;
        if (across || down) return 0x2E6FBFu;
        return kNone;
    });
}

// The add and remove buttons of the dialogs that add and remove rows of a
// list: a dark plus and a dark minus, 12 x 12 on a clear ground.
Picture DrawAddRemove(bool add) {
    return DrawSmooth(12, [add](double x, double y) {
        const double dx = x - 6, dy = y - 6;
        const bool across = std::abs(dy) <= 1 && std::abs(dx) <= 4.5;
        const bool down = add && std::abs(dx) <= 1 && std::abs(dy) <= 4.5;
        return across || down ? 0x3A3A3Au : kNone;
    });
}

Picture DrawStatusToggle() {
    return DrawSmooth(16, [](double x, double y) {
        if (x < 1.5 || x >= 14.5 || y < 2.5 || y >= 13.5) return kNone;
        if (x < 2.5 || x >= 13.5 || y < 3.5 || y >= 12.5) return 0x3A3A3Au;
        if (y < 6.5) return 0x2E6FBFu;
        if (y < 7.5) return 0x3A3A3Au;
        return 0xFAFAFAu;
    });
}

Picture DrawPartLabelToggle() {
    return DrawSmooth(16, [](double x, double y) {
        if (y >= 11 && y < 12 && x >= 1 && x < 15) return 0x3A3A3Au;
        if (y >= 4 && y < 11 && x >= 1.5 && x < 10.5 - (11 - y) * 0.3) return 0x2E6FBFu;
        return kNone;
    });
}

// A card window's close button: a dark disc with a white cross.
Picture DrawCardClose() {
    return DrawSmooth(17, [](double x, double y) {
        const double dx = x - 8.5, dy = y - 8.5;
        if (dx * dx + dy * dy > 7.5 * 7.5) return kNone;
        if (std::abs(std::abs(dx) - std::abs(dy)) <= 1.0 && std::abs(dx) <= 3.5) return 0xFAFAFAu;
        return 0x3A3A3Au;
    });
}

// The status toolbars' button pictures, 16 x 16, one for each toolbar control
// (named StatusButton_<control>): a few shapes in ink, blue, green and red,
// laid over one another, the first that covers a point giving its colour.
using Shape = uint32_t (*)(double x, double y);

constexpr uint32_t kButtonInk = 0x3A3A3Au, kButtonBlue = 0x2E6FBFu, kButtonGreen = 0x3C9F4Au,
                   kButtonRed = 0xC8442Fu, kButtonPaper = 0xFAFAFAu;

// A sheet of paper at a place: its outline in ink, white inside.
uint32_t SheetAt(double x, double y, double left, double top, double right, double bottom) {
    if (x < left || x >= right || y < top || y >= bottom) return kNone;
    if (x < left + 1.2 || x >= right - 1.2 || y < top + 1.2 || y >= bottom - 1.2) return kButtonInk;
    return kButtonPaper;
}
uint32_t Sheet(double x, double y) {
    return SheetAt(x, y, 2.5, 1, 12.5, 15);
}
uint32_t Lines(double x, double y) {
    const bool line = x >= 5 && x < 10 && (std::fmod(y, 3) < 1.1) && y >= 4 && y < 12;
    return line ? kButtonBlue : kNone;
}
uint32_t Ring(double x, double y, double cx, double cy, double outer, double inner, uint32_t colour) {
    const double dx = x - cx, dy = y - cy, d = dx * dx + dy * dy;
    return d <= outer * outer && d >= inner * inner ? colour : kNone;
}
uint32_t Glass(double x, double y) {
    if (const uint32_t ring = Ring(x, y, 6.5, 6.5, 5.2, 3.8, kButtonInk); ring != kNone) return ring;
    if (InSegment(x, y, 10.2, 10.2, 14.5, 14.5, 1.4)) return kButtonInk;
    return kNone;
}
uint32_t PlusAt(double x, double y, double cx, double cy, uint32_t colour) {
    const bool across = std::abs(y - cy) <= 1 && std::abs(x - cx) <= 3.5;
    const bool down = std::abs(x - cx) <= 1 && std::abs(y - cy) <= 3.5;
    return across || down ? colour : kNone;
}
uint32_t CrossAt(double x, double y, double cx, double cy) {
    return InSegment(x, y, cx - 3, cy - 3, cx + 3, cy + 3, 1.1) || InSegment(x, y, cx - 3, cy + 3, cx + 3, cy - 3, 1.1)
               ? kButtonRed
               : kNone;
}
uint32_t ArrowRight(double x, double y, double top, uint32_t colour) {
    const double cy = top + 3.5;
    if (x >= 7 && x < 12 && std::abs(y - cy) <= 1) return colour;
    if (x >= 11 && x < 15.5 && std::abs(y - cy) <= 3.5 - (x - 11) * 0.8) return colour;
    return kNone;
}

template <typename... Layers> Picture Layered(Layers... layers) {
    return DrawSmooth(16, [=](double x, double y) {
        for (const auto layer : {Shape(layers)...})
            if (const uint32_t colour = layer(x, y); colour != kNone) return colour;
        return kNone;
    });
}

struct ButtonPicture {
    int control;
    Picture picture;
};

std::vector<ButtonPicture> DrawStatusButtons() {
    const auto plus = [](double x, double y) { return PlusAt(x, y, 11.5, 11.5, kButtonGreen); };
    const auto cross = [](double x, double y) { return CrossAt(x, y, 11.5, 11.5); };
    const auto back = [](double x, double y) { return SheetAt(x, y, 5, 0.5, 14.5, 12); };
    const auto front = [](double x, double y) { return SheetAt(x, y, 1.5, 4, 11, 15.5); };
    const auto glassDot = [](double x, double y) { return Ring(x, y, 6.5, 6.5, 2.2, 0, 0xE0932Bu); };
    const auto play = [](double x, double y) {
        return x >= 9 && x < 15.5 && std::abs(y - 12) <= (15.5 - x) * 0.55 ? kButtonGreen : kNone;
    };
    const auto minus = [](double x, double y) {
        return std::abs(y - 11.5) <= 1 && std::abs(x - 11.5) <= 3.5 ? kButtonRed : kNone;
    };
    const auto sortUp = [](double x, double y) {
        if (x >= 3.5 && x < 5.5 && y >= 4 && y < 14) return kButtonInk;
        if (y >= 1.5 && y < 5 && std::abs(x - 4.5) <= (y - 1.5) * 1.1) return kButtonInk;
        const bool bar = std::fmod(y, 4) < 1.6 && y >= 3 && y < 15 && x >= 8 && x < 8 + (y - 1) * 0.55;
        return bar ? kButtonBlue : kNone;
    };
    const auto export_ = [](double x, double y) { return ArrowRight(x, y, 5, kButtonBlue); };
    const auto printer = [](double x, double y) {
        if (x >= 1.5 && x < 14.5 && y >= 6 && y < 12) return (y < 7.2 || y >= 10.8 || x < 2.7 || x >= 13.3) ? kButtonInk : 0xB8B8B8u;
        return SheetAt(x, y, 4, 1, 12, 15);
    };
    const auto window = [](double x, double y) {
        if (x < 1 || x >= 13 || y < 2 || y >= 13) return kNone;
        if (y < 5) return kButtonBlue;
        if (x < 2.2 || x >= 11.8 || y >= 11.8) return kButtonInk;
        return kButtonPaper;
    };
    const auto layout = [](double x, double y) {
        if (x >= 4.5 && x < 10.5 && ((y >= 3.5 && y < 5.5) || (y >= 7.5 && y < 9.5))) return kButtonBlue;
        if (x >= 4.5 && x < 8 && y >= 11 && y < 13) return kButtonBlue;
        return kNone;
    };
    const auto share = [](double x, double y) {
        if (const uint32_t c = Ring(x, y, 4, 8, 2.4, 0, kButtonBlue); c != kNone) return c;
        if (const uint32_t c = Ring(x, y, 12, 3.5, 2.4, 0, kButtonBlue); c != kNone) return c;
        if (const uint32_t c = Ring(x, y, 12, 12.5, 2.4, 0, kButtonBlue); c != kNone) return c;
        return InSegment(x, y, 4, 8, 12, 3.5, 0.7) || InSegment(x, y, 4, 8, 12, 12.5, 0.7) ? kButtonInk : kNone;
    };
    const auto ruler = [](double x, double y) {
        if (y >= 12 && y < 15 && x >= 1 && x < 15) return (std::fmod(x, 3) < 1 && y < 13.5) ? kButtonInk : 0xE0932Bu;
        return kNone;
    };
    const auto browse = [](double x, double y) {
        // A pointer's arrow over the sheet.
        const double dx = x - 8, dy = y - 6;
        if (dy >= 0 && dx >= 0 && dx <= dy * 0.7 && dy < 8) return kButtonInk;
        return InSegment(x, y, 10, 11, 12.5, 15, 0.9) ? kButtonInk : kNone;
    };
    return {
        {1115, Layered(layout, Sheet)},
        {1125, Layered(Lines, back, front)},
        {1126, Layered(plus, Lines, Sheet)},
        {1120, Layered(cross, Lines, Sheet)},
        {1121, Layered(cross, Lines, Sheet)},
        {1140, Layered(Glass)},
        {1129, Layered(play, Glass)},
        {1117, Layered(glassDot, Glass)},
        {1138, Layered(browse, Lines, Sheet)},
        {1149, Layered(share)},
        {1116, Layered(sortUp)},
        {1130, Layered(sortUp)},
        {1119, Layered(back, front)},
        {1122, Layered(plus, back, front)},
        {1147, Layered(minus, Lines, Sheet)},
        {1124, Layered(export_, Lines, Sheet)},
        {1137, Layered(printer)},
        {1144, Layered(plus, window)},
        {1145, Layered(ruler, Sheet)},
    };
}

bool WritePixels(int width, int height, const std::vector<uint32_t>& pixels, const std::filesystem::path& path) {
    std::vector<uint8_t> rgba;
    for (uint32_t argb : pixels)
        for (int shift : {16, 8, 0, 24})
            rgba.push_back(uint8_t(argb >> shift));
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGBA;
    const bool written = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return written;
}

bool WritePNG(const Picture& picture, const std::filesystem::path& path) {
    return WritePixels(picture.side, picture.side, picture.pixels, path);
}

// The status bars' button images: numbered bitmaps of any width and height.
struct Bitmap {
    int width;
    int height;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, straight alpha
    Bitmap(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
    void Set(int x, int y, uint32_t argb) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = argb;
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // The columns [left, left + w).
    Bitmap Slice(int left, int w) const {
        Bitmap part(w, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < w; ++x)
                part.Set(x, y, At(left + x, y));
        return part;
    }
};

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= uint32_t(ca + (cb - ca) * t + 0.5) << shift;
    }
    return out;
}

// A button's colours: its fill from top to bottom, its edge, and the ink of a drop arrow.
struct Palette {
    uint32_t top, bottom, edge, ink;
};

// The ends of a face: rounded, or cut straight where two halves of one button meet.
enum class End { kRound, kJoin };

// A whole button face `width` wide: a rounded frame (radius 3) filled with the
// gradient, its right end holding a drop arrow when asked.
Bitmap DrawFace(int width, int height, const Palette& p, End left, End right, bool arrow) {
    Bitmap face(width, height);
    const double radius = 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Distance outside the rounded corners, by 4 x 4 samples.
            int inside = 0, onEdge = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
                    double cx = px, cy = py;
                    const bool roundLeft = left == End::kRound && px < radius;
                    const bool roundRight = right == End::kRound && px > width - radius;
                    if (py < radius) cy = radius;
                    else if (py > height - radius) cy = height - radius;
                    else cy = py;
                    if (roundLeft) cx = radius;
                    else if (roundRight) cx = width - radius;
                    else cx = px;
                    const bool corner = (roundLeft || roundRight) && (py < radius || py > height - radius);
                    const double d = corner ? std::hypot(px - cx, py - cy) : 0;
                    if (corner && d > radius) continue;
                    ++inside;
                    const bool edgeX = (left == End::kRound && px < 1) || px > width - 1;
                    const bool edgeY = py < 1 || py > height - 1;
                    if ((corner && d > radius - 1) || edgeX || edgeY) ++onEdge;
                }
            if (!inside) continue;
            const uint32_t fill = Mix(p.top, p.bottom, double(y) / std::max(1, height - 1));
            const uint32_t colour = Mix(fill, p.edge, double(onEdge) / inside);
            face.Set(x, y, uint32_t(inside * 255 / 16) << 24 | colour);
        }
    if (arrow) {
        // A small triangle pointing down in the last 14 pixels.
        const int cx = width - 7, top = height / 2 - 2;
        for (int row = 0; row < 4; ++row)
            for (int dx = -(3 - row); dx <= 3 - row; ++dx)
                face.Set(cx + dx, top + row, 0xFF000000 | p.ink);
    }
    return face;
}

constexpr int kFaceHeight = 22, kEnd = 4, kArrowEnd = 14, kMiddle = 2;

struct NumberedBitmap {
    int number;
    Bitmap bitmap;
};

// The three images of a face (left end, middle, right end) under their numbers.
void AddFaceSet(std::vector<NumberedBitmap>& out, const Palette& p, int left, int middle, int right, bool arrow,
                End leftEnd = End::kRound, End rightEnd = End::kRound) {
    const int rightWidth = arrow ? kArrowEnd : kEnd;
    const Bitmap face = DrawFace(kEnd + kMiddle + rightWidth, kFaceHeight, p, leftEnd, rightEnd, arrow);
    if (left) out.push_back({left, face.Slice(0, kEnd)});
    if (middle) out.push_back({middle, face.Slice(kEnd, kMiddle)});
    if (right) out.push_back({right, face.Slice(kEnd + kMiddle, rightWidth)});
}

// A bar's face: a gradient from top to bottom, a darker line at its foot.
Bitmap DrawBarFace(uint32_t top, uint32_t bottom, uint32_t line) {
    Bitmap face(2, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 2; ++x)
            face.Set(x, y, 0xFF000000 | (y == 24 ? line : Mix(top, bottom, y / 23.0)));
    return face;
}

// An image button: its sign on a small raised face, or sunk in (pressed).
using Sign = std::array<const char*, 12>;

Bitmap DrawImageButton(int width, int height, const Sign& sign, uint32_t ink, bool pressed) {
    const Palette raised{0xFAFAFA, 0xE3E3E3, 0xA2A2A2, 0};
    const Palette sunk{0xBDBDBD, 0xD2D2D2, 0x7C7C7C, 0};
    Bitmap face = DrawFace(width, height, pressed ? sunk : raised, End::kRound, End::kRound, false);
    const int left = (width - 12) / 2 + (pressed ? 1 : 0), top = (height - 12) / 2 + (pressed ? 1 : 0);
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col)
            if (sign[row][col] == '#') face.Set(left + col, top + row, 0xFF000000 | ink);
    return face;
}

const Sign kFormSign = {"############", "#..........#", "#.####.....#", "#..........#", "#.######...#",
                        "#..........#", "#.#####....#", "#..........#", "#.#######..#", "#..........#",
                        "#..........#", "############"};
const Sign kListSign = {"############", "#.###.####.#", "############", "#..........#", "#.###.####.#",
                        "############", "#..........#", "#.###.####.#", "############", "#..........#",
                        "#.###.####.#", "############"};
const Sign kTableSign = {"############", "#...#...#..#", "############", "#...#...#..#", "#...#...#..#",
                         "############", "#...#...#..#", "#...#...#..#", "############", "#...#...#..#",
                         "#...#...#..#", "############"};
const Sign kBoldSign = {"............", "..######....", "..##...##...", "..##...##...", "..##..##....",
                        "..######....", "..##...##...", "..##....##..", "..##....##..", "..##...##...",
                        "..######....", "............"};
const Sign kItalicSign = {"............", "......####..", ".......#....", ".......#....", "......#.....",
                          "......#.....", ".....#......", ".....#......", "....#.......", "....#.......",
                          "..####......", "............"};
const Sign kUnderlineSign = {"............", "..##....##..", "..##....##..", "..##....##..", "..##....##..",
                             "..##....##..", "..##....##..", "...##..##...", "....####....", "............",
                             "..########..", "............"};
const Sign kAlignLeftSign = {"............", "##########..", "............", "######......", "............",
                             "#########...", "............", "#####.......", "............", "##########..",
                             "............", "............"};
const Sign kAlignCentreSign = {"............", ".##########.", "............", "...######...", "............",
                               "..########..", "............", "....####....", "............", ".##########.",
                               "............", "............"};
const Sign kAlignRightSign = {"............", "..##########", "............", "......######", "............",
                              "...#########", "............", ".......#####", "............", "..##########",
                              "............", "............"};
const Sign kAlignFullSign = {"............", "############", "............", "############", "............",
                             "############", "............", "############", "............", "######......",
                             "............", "............"};
// A marker's stroke over a line of text.
const Sign kHighlightSign = {"............", "........###.", ".......###..", "......###...", ".....###....",
                             "....###.....", "...###......", "..##........", "..#.........", "............",
                             "############", "############"};
const Sign kFormatBarSign = {"............", "....##......", "...#..#.....", "..#....#....", "..######....",
                             "..#....#....", "..#....#....", "............", "############", "#..........#",
                             "############", "............"};
const Sign kToolSign = {"#...........", "##..........", "#.#.........", "#..#........", "#...#.......",
                        "#....#......", "#.....#.....", "#..####.....", "#.#..#......", "##...#......",
                        "......#.....", "............"};
const Sign kGridSign = {"............", ".#..#..#..#.", "............", "............", ".#..#..#..#.",
                        "............", "............", ".#..#..#..#.", "............", "............",
                        ".#..#..#..#.", "............"};
const Sign kArrangeSign = {"######......", "#....#......", "#....#......", "#..#######..", "#..#.....#..",
                           "####.....#..", "...#.....#..", "...#######..", "............", "............",
                           "............", "............"};
const Sign kGuidesSign = {"...#........", "...#........", "############", "...#........", "...#........",
                          "...#........", "...#........", "...#........", "...#........", "...#........",
                          "...#........", "...#........"};
const Sign kDeviceSign = {"...######...", "...#....#...", "...#....#...", "...#....#...", "...#....#...",
                          "...#....#...", "...#....#...", "...#....#...", "...#....#...", "...######...",
                          "...#.##.#...", "...######..."};

std::vector<NumberedBitmap> DrawToolbarImages() {
    std::vector<NumberedBitmap> out;
    const Palette browse{0xFDFDFD, 0xE2E2E2, 0x9C9C9C, 0x3A3A3A};
    const Palette browsePressed{0xC9C9C9, 0xDCDCDC, 0x7E7E7E, 0x3A3A3A};
    const Palette find{0xF3F7FC, 0xD2DDEB, 0x7C8FA8, 0x2F4060};
    const Palette findPressed{0xB9C8DB, 0xCFDAE8, 0x5F7391, 0x2F4060};
    const Palette layout{0x6A6A6A, 0x4A4A4A, 0x2C2C2C, 0xEEEEEE};
    const Palette layoutPressed{0x3A3A3A, 0x4A4A4A, 0x1E1E1E, 0xEEEEEE};
    const Palette standard{0xE9F2FD, 0xBFD6F2, 0x4F82C4, 0x1E3350};
    const Palette standardPressed{0xAFC8EA, 0xC6DAF3, 0x3B6AA8, 0x1E3350};
    const Palette picker{0x4F6B8F, 0x34506F, 0x1E3350, 0xEEEEEE};
    const Palette pickerPressed{0x2C4564, 0x34506F, 0x14243A, 0xEEEEEE};
    // Browse and preview, and the formatting bar: plain, then with the drop arrow's end.
    AddFaceSet(out, browse, 6145, 6146, 6147, false);
    AddFaceSet(out, browsePressed, 6192, 6193, 6194, false);
    AddFaceSet(out, browse, 0, 0, 6148, true);
    AddFaceSet(out, browsePressed, 0, 0, 6195, true);
    // Find mode.
    AddFaceSet(out, find, 6149, 6150, 6151, false);
    AddFaceSet(out, findPressed, 6196, 6197, 6198, false);
    AddFaceSet(out, find, 0, 0, 6190, true);
    AddFaceSet(out, findPressed, 0, 0, 6199, true);
    // Layout mode.
    AddFaceSet(out, layout, 6152, 6153, 6154, false);
    AddFaceSet(out, layoutPressed, 6222, 6223, 6224, false);
    AddFaceSet(out, layout, 0, 0, 6191, true);
    AddFaceSet(out, layoutPressed, 0, 0, 6225, true);
    // The default button, the field picker, and the two halves of a split button in find mode.
    AddFaceSet(out, standard, 6246, 6247, 6248, false);
    AddFaceSet(out, standardPressed, 6249, 6250, 6251, false);
    AddFaceSet(out, picker, 6473, 6475, 6477, false);
    AddFaceSet(out, pickerPressed, 6474, 6476, 6478, false);
    AddFaceSet(out, find, 6157, 6155, 6159, false, End::kRound, End::kJoin);
    AddFaceSet(out, findPressed, 6158, 6156, 6160, false, End::kRound, End::kJoin);
    AddFaceSet(out, find, 6163, 0, 6161, false, End::kJoin, End::kRound);
    AddFaceSet(out, findPressed, 6164, 0, 6162, false, End::kJoin, End::kRound);
    // The bars' faces: formatting bar, layout bar in browse and preview, find, layout.
    out.push_back({6144, DrawBarFace(0xF4F4F4, 0xDCDCDC, 0xB4B4B4)});
    out.push_back({6143, DrawBarFace(0xEEEEEE, 0xD6D6D6, 0xB0B0B0)});
    out.push_back({6141, DrawBarFace(0xE4ECF6, 0xC9D6E6, 0x94A7C0)});
    out.push_back({6142, DrawBarFace(0x5A5A5A, 0x3E3E3E, 0x262626)});
    // The colour palettes' drop arrow.
    {
        Bitmap arrow(9, 6);
        for (int row = 0; row < 4; ++row)
            for (int dx = -(3 - row); dx <= 3 - row; ++dx)
                arrow.Set(4 + dx, 1 + row, 0xFF3A3A3A);
        out.push_back({6440, arrow});
    }
    // Image buttons, normal then pressed: the view styles (ink in browse and
    // preview, blue in find), the formatting bar's styles and alignments, and
    // the layout bar's tools.
    struct ImageButton {
        int normal, pressed, width, height;
        const Sign* sign;
        uint32_t ink;
    };
    constexpr uint32_t kInkRGB = 0x3A3A3A, kBlueRGB = 0x2E6FBF;
    // The sizes are the places the bars give them: the view styles and the
    // formatting toggle as wide as their short captions would be, the
    // layout tools as the icons themselves.
    const ImageButton buttons[] = {
        {6170, 6171, 40, 18, &kFormSign, kInkRGB},        {6172, 6173, 40, 18, &kListSign, kInkRGB},
        {6174, 6175, 46, 18, &kTableSign, kInkRGB},       {6176, 6177, 40, 18, &kFormSign, kBlueRGB},
        {6178, 6179, 40, 18, &kListSign, kBlueRGB},       {6180, 6181, 46, 18, &kTableSign, kBlueRGB},
        {6231, 6232, 24, 20, &kBoldSign, kInkRGB},        {6235, 6236, 24, 20, &kItalicSign, kInkRGB},
        {6243, 6244, 24, 20, &kUnderlineSign, kInkRGB},   {6239, 6240, 40, 20, &kAlignLeftSign, kInkRGB},
        {6233, 6234, 52, 20, &kAlignCentreSign, kInkRGB}, {6241, 6242, 44, 20, &kAlignRightSign, kInkRGB},
        {6237, 6238, 36, 20, &kAlignFullSign, kInkRGB},   {6312, 6313, 24, 20, &kHighlightSign, kInkRGB},
        {6168, 6169, 77, 18, &kFormatBarSign, kInkRGB},
        {6186, 6187, 22, 18, &kFormatBarSign, kInkRGB},   {6189, 6188, 22, 18, &kGridSign, kInkRGB},
        {6245, 6311, 22, 18, &kToolSign, kInkRGB},        {6456, 6479, 22, 18, &kArrangeSign, kInkRGB},
        {6802, 6801, 22, 18, &kGuidesSign, kInkRGB},      {6804, 6803, 22, 18, &kDeviceSign, kInkRGB},
    };
    for (const ImageButton& b : buttons) {
        out.push_back({b.normal, DrawImageButton(b.width, b.height, *b.sign, b.ink, false)});
        out.push_back({b.pressed, DrawImageButton(b.width, b.height, *b.sign, b.ink, true)});
    }
    // The formatting bar's style buttons over a selection that mixes the
    // style: a face between raised and sunk, the sign grey above a blue dash.
    const Palette half{0xE8E8E8, 0xD6D6D6, 0x8E8E8E, 0};
    const Palette halfPressed{0xC6C6C6, 0xD4D4D4, 0x7C7C7C, 0};
    const std::pair<std::pair<int, int>, const Sign*> mixed[] = {
        {{6930, 6931}, &kBoldSign}, {{6932, 6933}, &kItalicSign}, {{6934, 6935}, &kUnderlineSign}};
    for (const auto& [numbers, sign] : mixed)
        for (const bool pressed : {false, true}) {
            constexpr int kWidth = 24, kHeight = 20;
            Bitmap face = DrawFace(kWidth, kHeight, pressed ? halfPressed : half, End::kRound, End::kRound, false);
            const int left = (kWidth - 12) / 2 + (pressed ? 1 : 0), top = (kHeight - 12) / 2 - 1 + (pressed ? 1 : 0);
            for (int row = 0; row < 12; ++row)
                for (int col = 0; col < 12; ++col)
                    if ((*sign)[row][col] == '#') face.Set(left + col, top + row, 0xFF000000 | 0x8A8A8A);
            for (int x = left + 2; x < left + 10; ++x) {
                face.Set(x, top + 12, 0xFF000000 | kBlueRGB);
                face.Set(x, top + 13, 0xFF000000 | kBlueRGB);
            }
            out.push_back({pressed ? numbers.second : numbers.first, face});
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: badgeart <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string source = "# Written by badgeart: the layout badge and sort level images.\n[images]\n";
    bool ok = true;
    const auto emit = [&](const std::string& name, const Picture& picture) {
        const std::string file = name + ".png";
        if (!WritePNG(picture, folder / file)) {
            std::fprintf(stderr, "badgeart: cannot write %s\n", (folder / file).c_str());
            ok = false;
        }
        source += name + " = " + file + "\n";
    };
    for (const Badge& badge : kBadges)
        for (int side : {7, 12}) {
            const std::string size = std::to_string(side) + "x" + std::to_string(side);
            emit(std::string("LayoutBadge_") + badge.stem + "_" + size, DrawBadge(badge, side));
        }
    const std::pair<const char*, int> kSlides[] = {{"SlideLeft", 0}, {"SlideUp", 1}, {"SlideRight", 2}, {"SlideDown", 3}};
    for (const auto& [stem, turns] : kSlides)
        emit(std::string("LayoutBadge_") + stem + "_9x9", DrawArrow(turns));
    const std::pair<const char*, Picture> kSortImages[] = {
        {"1511", DrawSortImage(kFieldSign, false, false)},
        {"1560", DrawSortImage(kAscendingSign, false, false)},
        {"1561", DrawSortImage(kAscendingSign, true, false)},
        {"1562", DrawSortImage(kValueListSign, false, false)},
        {"1563", DrawSortImage(kAscendingSign, false, true)},
        {"1564", DrawSortImage(kAscendingSign, true, true)},
        {"1510", DrawSortImage(kLockSign, false, false)},
        {"5055", DrawSortImage(kNewSign, false, false)},
        {"5067", DrawSortImage(kTablesSign, false, false)},
        {"1530", DrawSortImage(kSkipSign, false, false)},
        {"1531", DrawSortImage(kImportSign, false, false)},
        {"1532", DrawSortImage(kMatchSign, false, false)},
        {"1533", DrawSortImage(kRefusedSign, false, false)},
        {"1570", DrawAddRemove(true)},
        {"1571", DrawAddRemove(false)},
        // The search fields' magnifying glass.
        {"6100", DrawSearchGlass(16)},
    };
    emit("ZoomOut", DrawMagnifier(false));
    emit("ZoomIn", DrawMagnifier(true));
    emit("ToggleStatus", DrawStatusToggle());
    emit("TogglePartLabel", DrawPartLabelToggle());
    emit("CardCloseButton", DrawCardClose());
    // A file served over a secure connection: a padlock, green once the
    // server's certificate was verified.
    {
        Picture secure(16), verified(16);
        Stamp(secure, kLockSign, kInk, kOrange);
        Stamp(verified, kLockSign, kInk, 0xFF3C9F4A);
        emit("SSL", secure);
        emit("SSLVerified", verified);
    }
    emit("FindBadge_SearchGlass", DrawSearchGlass());
    for (const ButtonPicture& button : DrawStatusButtons())
        emit("StatusButton_" + std::to_string(button.control), button.picture);
    emit("deferred_32x32", DrawDeferred());
    emit("sound_32x32", DrawSound());
    emit("SampleData", DrawSampleData());
    emit("file_32x32", DrawFile());
    // The file icons of the families of file types.
    const std::pair<const char*, uint32_t> kFamilies[] = {
        {"image", 0x3C9F4A}, {"text", 0x5A7FB8}, {"document", 0xC8442F},
        {"audio", 0xE0932B}, {"video", 0x7B5BC4}, {"archive", 0x8A6D3B},
    };
    for (const auto& [family, colour] : kFamilies)
        emit(std::string("FileIcon_") + family + "_32x32", DrawFile(colour));
    // The program's own icons for a database file, in the order of their list (texts of group 341).
    const std::pair<uint32_t, Pattern> kDatabaseIcons[] = {
        {0x2E7FBF, {"#####", "#...#", "#####", "#...#", "#####"}}, // records
        {0x3C9F4A, {"#.#.#", ".....", "#.#.#", ".....", "#.#.#"}}, // ledger
        {0xE0932B, {".###.", "#...#", "#...#", "#...#", ".###."}}, // contacts
        {0xC8442F, {"#####", "#.#.#", "#####", "#.#.#", "#####"}}, // calendar
        {0x7B5BC4, {"..#..", ".###.", "#####", ".###.", "..#.."}}, // collection
        {0x5E5E5E, {"#####", ".....", "#####", ".....", "#####"}}, // notes
    };
    for (size_t i = 0; i < std::size(kDatabaseIcons); ++i) {
        const std::string number = std::to_string(8500 + i);
        const std::string file = "DatabaseIcon_" + number + ".png";
        if (!WritePNG(DrawDatabaseIcon(kDatabaseIcons[i].first, kDatabaseIcons[i].second), folder / file)) {
            std::fprintf(stderr, "badgeart: cannot write %s\n", (folder / file).c_str());
            ok = false;
        }
        source += number + " = " + file + "\n";
    }
    for (const NumberedBitmap& image : DrawToolbarImages()) {
        const std::string file = "Toolbar_" + std::to_string(image.number) + ".png";
        if (!WritePixels(image.bitmap.width, image.bitmap.height, image.bitmap.pixels, folder / file)) {
            std::fprintf(stderr, "badgeart: cannot write %s\n", (folder / file).c_str());
            ok = false;
        }
        source += std::to_string(image.number) + " = " + file + "\n";
    }
    // The navigation bars' face, stretched over the window they lie in: a
    // light edge at its top, then a blue-grey that darkens towards the bottom.
    {
        Bitmap face(2, 64);
        for (int y = 0; y < face.height; ++y) {
            const uint32_t colour = y < 1 ? 0xF7F9FC : y < 6 ? Mix(0xE6ECF3, 0xCDD6E1, (y - 1) / 4.0)
                                                           : Mix(0xCDD6E1, 0xB3BFCD, (y - 6) / 57.0);
            for (int x = 0; x < face.width; ++x)
                face.Set(x, y, 0xFF000000 | colour);
        }
        const std::string file = "ToolbarFaceHorizontal.png";
        if (!WritePixels(face.width, face.height, face.pixels, folder / file)) {
            std::fprintf(stderr, "badgeart: cannot write %s\n", (folder / file).c_str());
            ok = false;
        }
        source += "OFFICE2007BLACK_TOOLBARFACEHORIZONTAL_BMP = " + file + "\n";
    }
    for (const auto& [number, picture] : kSortImages) {
        const std::string file = std::string("SortLevel_") + number + ".png";
        if (!WritePNG(picture, folder / file)) {
            std::fprintf(stderr, "badgeart: cannot write %s\n", (folder / file).c_str());
            ok = false;
        }
        source += std::string(number) + " = " + file + "\n";
    }
    std::ofstream out(folder / "badges.txt", std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) {
        std::fprintf(stderr, "badgeart: cannot write %s\n", (folder / "badges.txt").c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
