/*
 * Holds the machine state the program sees when there is no real machine to ask: keys, screen,
 * mouse, random numbers and refused window classes. Setters store values that the queries later
 * read back, and nothing here calls the operating system for them. All of it is shared by the
 * process; single values are atomics, while the larger groups each have a mutex of their own.
 */
#include "headless/HostState.h"

#include <array>
#include <atomic>
#include <bitset>
#include <mutex>
#include <random>
#include <set>

namespace Testing {

namespace {

struct Keys {
    std::mutex mutex;
    std::bitset<256> down;
    std::bitset<256> toggled;
};

Keys& TheKeys() {
    static Keys keys;
    return keys;
}

// A modifier without a side and its left and right keys.
struct SidedKey {
    int either;
    int left;
    int right;
};
// Virtual-key numbers in the order of SidedKey's fields: either side, left, right.
constexpr std::array<SidedKey, 3> kSidedKeys{{
    {0x10, 0xA0, 0xA1}, // Shift
    {0x11, 0xA2, 0xA3}, // Ctrl
    {0x12, 0xA4, 0xA5}, // Alt
}};

// Guards the bitsets, whose operator[] does not check its index; setters ignore a number outside 0
// to 255 and queries answer false.
bool InRange(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256;
}

std::atomic<int> sDPI{Screen::kDefaultDPI};
std::atomic<int> sWidth{Screen::kDefaultWidth};
std::atomic<int> sHeight{Screen::kDefaultHeight};

struct Generator {
    std::mutex mutex;
    std::mt19937 engine{Random::kDefaultSeed};
};

Generator& TheGenerator() {
    static Generator generator;
    return generator;
}

} // namespace

void KeyState::SetDown(int virtualKey, bool down) {
    if (!InRange(virtualKey)) return;
    Keys& k = TheKeys();
    std::lock_guard guard(k.mutex);
    k.down[size_t(virtualKey)] = down;
}

// The sides are combined when asked, not when set: after SetDown(0xA1), IsDown(0x10) is true
// although bit 0x10 is clear. It does not work the other way, so SetDown(0x10) leaves 0xA0 and
// 0xA1 up.
bool KeyState::IsDown(int virtualKey) {
    if (!InRange(virtualKey)) return false;
    Keys& k = TheKeys();
    std::lock_guard guard(k.mutex);
    for (const SidedKey& s : kSidedKeys) {
        if (s.either == virtualKey && (k.down[size_t(s.left)] || k.down[size_t(s.right)])) return true;
    }
    return k.down[size_t(virtualKey)];
}

void KeyState::SetToggled(int virtualKey, bool on) {
    if (!InRange(virtualKey)) return;
    Keys& k = TheKeys();
    std::lock_guard guard(k.mutex);
    k.toggled[size_t(virtualKey)] = on;
}

bool KeyState::IsToggled(int virtualKey) {
    if (!InRange(virtualKey)) return false;
    Keys& k = TheKeys();
    std::lock_guard guard(k.mutex);
    return k.toggled[size_t(virtualKey)];
}

void KeyState::Reset() {
    Keys& k = TheKeys();
    std::lock_guard guard(k.mutex);
    k.down.reset();
    k.toggled.reset();
}

int Screen::GetDPI() {
    return sDPI.load();
}
void Screen::SetDPI(int dpi) {
    sDPI = dpi > 0 ? dpi : kDefaultDPI;
}

int Screen::GetWidth() {
    return sWidth.load();
}
int Screen::GetHeight() {
    return sHeight.load();
}
void Screen::SetSize(int width, int height) {
    // One bad dimension puts both defaults back, so a given width is never paired with a default
    // height.
    const bool valid = width > 0 && height > 0;
    sWidth = valid ? width : kDefaultWidth;
    sHeight = valid ? height : kDefaultHeight;
}

int Screen::GetSizingFrame() {
    // Four pixels at 96 dots per inch, scaled in whole numbers: 144 gives 4 * 144 / 96 = 6.
    // Multiplying before dividing keeps the fraction from being lost early.
    return 4 * GetDPI() / kDefaultDPI;
}
int Screen::GetMaxTrackWidth() {
    // One frame for the left side and one for the right: 1920 + 2 * 4 = 1928 at the defaults.
    return GetWidth() + 2 * GetSizingFrame();
}
int Screen::GetMaxTrackHeight() {
    return GetHeight() + 2 * GetSizingFrame();
}

void Random::Seed(uint32_t seed) {
    Generator& g = TheGenerator();
    std::lock_guard guard(g.mutex);
    g.engine.seed(seed);
}

// Each call moves the shared sequence on by one, so an added or dropped call changes the numbers
// that later callers get.
uint32_t Random::Next() {
    Generator& g = TheGenerator();
    std::lock_guard guard(g.mutex);
    return static_cast<uint32_t>(g.engine());
}

uint32_t Random::Below(uint32_t n) {
    // Scaling rather than a library distribution, whose results differ between
    // standard libraries.
    return static_cast<uint32_t>((uint64_t(Next()) * n) >> 32);
}

namespace {
std::atomic<bool> sMousePresent{true};
} // namespace

bool Mouse::IsPresent() {
    return sMousePresent;
}

void Mouse::SetPresent(bool present) {
    sMousePresent = present;
}

namespace {
struct FailingClasses {
    std::mutex mutex;
    std::set<std::u16string> names;
};
FailingClasses& TheFailingClasses() {
    static FailingClasses failing;
    return failing;
}
} // namespace

void Faults::FailWindowsOfClass(const std::u16string& className) {
    std::lock_guard lock(TheFailingClasses().mutex);
    TheFailingClasses().names.insert(className);
}

bool Faults::FailsWindowsOfClass(std::u16string_view className) {
    std::lock_guard lock(TheFailingClasses().mutex);
    // The set compares whole strings, so the name must match exactly, including case; the view is
    // copied because the set's lookup takes a string.
    return TheFailingClasses().names.count(std::u16string(className)) != 0;
}

void Faults::Reset() {
    std::lock_guard lock(TheFailingClasses().mutex);
    TheFailingClasses().names.clear();
}

} // namespace Testing
