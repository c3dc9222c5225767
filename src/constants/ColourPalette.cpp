/*
 * One constexpr table of byte triples feeds two views of the palette: floats with alpha for
 * drawing, and packed integers for colour references. The float array is computed from the bytes
 * at compile time, so an edited row changes both views. The reverse search compares against the
 * packed form, so the two directions cannot drift apart. Index 0 has the bytes of plain white and
 * is told apart by its position alone.
 */
#include "constants/ColourPalette.h"

namespace {

struct Bytes {
    uint8_t red, green, blue;
};

// Row by row, twelve to a row.
constexpr Bytes kSwatchBytes[kSwatchCount] = {
    {255, 255, 255}, {255, 255, 255}, {230, 230, 230}, {205, 205, 205}, {179, 179, 179}, {154, 154, 154},
    {128, 128, 128}, {103, 103, 103}, {77, 77, 77},    {52, 52, 52},    {26, 26, 26},    {0, 0, 0},
    {0, 41, 57},     {0, 20, 69},     {14, 0, 45},     {34, 0, 47},     {45, 5, 21},     {73, 0, 0},
    {71, 20, 0},     {69, 39, 0},     {67, 47, 0},     {83, 80, 0},     {62, 69, 5},     {29, 48, 13},
    {0, 60, 82},     {0, 31, 103},    {20, 0, 65},     {52, 0, 71},     {67, 10, 31},    {110, 5, 0},
    {103, 29, 0},    {102, 57, 0},    {100, 70, 0},    {122, 117, 0},   {92, 101, 10},   {43, 71, 20},
    {0, 90, 124},    {0, 45, 153},    {32, 0, 99},     {77, 0, 105},    {100, 14, 47},   {164, 8, 0},
    {155, 44, 1},    {151, 85, 0},    {149, 105, 0},   {183, 177, 0},   {137, 152, 14},  {63, 105, 30},
    {0, 121, 165},   {0, 61, 204},    {41, 0, 130},    {102, 0, 141},   {134, 19, 62},   {217, 11, 0},
    {206, 59, 0},    {201, 113, 0},   {199, 141, 0},   {243, 235, 0},   {183, 202, 20},  {85, 142, 40},
    {0, 145, 206},   {0, 68, 254},    {59, 0, 164},    {133, 0, 175},   {168, 24, 75},   {255, 39, 18},
    {255, 83, 8},    {253, 154, 0},   {252, 189, 0},   {255, 255, 51},  {209, 235, 43},  {102, 177, 50},
    {0, 186, 251},   {46, 111, 253},  {74, 0, 230},    {174, 0, 240},   {221, 32, 103},  {254, 73, 64},
    {254, 112, 56},  {253, 165, 49},  {253, 193, 49},  {255, 249, 89},  {222, 239, 83},  {134, 205, 77},
    {71, 204, 252},  {98, 147, 254},  {114, 44, 253},  {198, 50, 253},  {230, 87, 141},  {255, 118, 111},
    {254, 147, 106}, {254, 187, 100}, {254, 209, 100}, {255, 250, 131}, {230, 243, 125}, {163, 217, 121},
    {132, 221, 253}, {152, 183, 254}, {160, 114, 253}, {218, 119, 254}, {239, 143, 179}, {255, 164, 159},
    {255, 183, 155}, {254, 209, 152}, {254, 223, 152}, {255, 252, 171}, {239, 247, 169}, {194, 229, 166},
    {192, 237, 254}, {202, 219, 254}, {207, 187, 254}, {236, 186, 254}, {246, 199, 217}, {254, 209, 207},
    {255, 219, 205}, {255, 232, 203}, {255, 239, 203}, {254, 253, 213}, {246, 250, 211}, {217, 234, 202},
};

// Packed swatches leave the top byte zero, so this value can never equal a real colour.
constexpr uint32_t kNoColorRef = 0xFF000000;

// Entry 3, {205, 205, 205}, becomes about 0.804 in each channel with alpha 1; only entry 0 gets
// alpha 0.
constexpr std::array<igColor, kSwatchCount> BuildPalette() {
    std::array<igColor, kSwatchCount> palette{};
    for (int32_t i = 0; i < kSwatchCount; ++i)
        palette[size_t(i)] = {kSwatchBytes[i].red / 255.0f, kSwatchBytes[i].green / 255.0f,
                              kSwatchBytes[i].blue / 255.0f, i == 0 ? 0.0f : 1.0f};
    return palette;
}

} // namespace

constinit const std::array<igColor, kSwatchCount> kSwatchPalette = BuildPalette();

Quarn::OVStyle::Color SwatchColor(int32_t index) {
    if (index < 0 || index >= kSwatchCount) return Quarn::OVStyle::kNoColor;
    const igColor& c = kSwatchPalette[size_t(index)];
    return {c.red, c.green, c.blue, c.alpha};
}

uint32_t SwatchColorRef(int32_t index) {
    // Index 0 is refused here, unlike in SwatchColor, because the packed form has no room for
    // alpha.
    if (index <= 0 || index >= kSwatchCount) return kNoColorRef;
    const Bytes& b = kSwatchBytes[index];
    // Red lies in the lowest byte: swatch 12, {0, 41, 57}, gives 0x00392900.
    return uint32_t(b.red) | uint32_t(b.green) << 8 | uint32_t(b.blue) << 16;
}

// White, 0x00FFFFFF, finds index 1, since index 0 answers with kNoColorRef.
int32_t SwatchIndexOfColorRef(uint32_t colorRef) {
    for (int32_t i = 0; i < kSwatchCount; ++i)
        if (SwatchColorRef(i) == colorRef) return i;
    return -1;
}
