// The caret moved with the arrow keys through a paragraph of 100,000
// characters, shaped with the installed fonts as the program does: wrapped in
// a box 400 wide, and unwrapped, one line that runs on over every piece the
// shaper takes at a time. A press is the move, the caret's rectangle, and a
// repaint of the 400 x 300 window that follows the caret. 400 presses from
// the middle (200 right, then 200 left), and as many at the paragraph's end.
//
// Printed: the median time of a press in each text, and how many times
// longer a press takes unwrapped than wrapped (it should stay near 1: a
// press costs the piece it is in, never the whole line).

#include "BenchTiming.h"

#include "platkit/XText.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/TextShaping.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;
using Quarn::CoordRect;

constexpr size_t kLength = 100'000;
constexpr int kPresses = 200;
constexpr double kWindowWidth = 400;
constexpr double kWindowHeight = 300;

std::u16string MakeParagraph() {
    constexpr const char16_t* kWords[] = {u"order ", u"shipped ", u"to ", u"the ", u"customer ", u"on ",
                                          u"time ",  u"with ",    u"a ",  u"note ", u"about ",    u"payment "};
    std::u16string text;
    for (size_t word = 0; text.size() < kLength; ++word)
        text += kWords[word % std::size(kWords)];
    text.resize(kLength);
    return text;
}

/// Per press, in milliseconds: the caret moved from `from` by the presses.
std::vector<double> TimePresses(XInteractiveText& text, RasterGraphics& graphics, size_t from) {
    std::vector<double> times;
    text.SetSelection(from, from);
    const auto press = [&](int32_t command) {
        const auto start = Clock::now();
        text.InputCommand(command, true);
        const CoordRect caret = text.GetSelectionCaretRect();
        // The window keeps the caret in its middle, as a scrolled field does.
        const CoordRect window{caret.x - kWindowWidth / 2, caret.y - kWindowHeight / 2, kWindowWidth, kWindowHeight};
        text.SetViewport(window);
        graphics.SetFillColor(igColor::kWhite);
        graphics.FillRect({0, 0, kWindowWidth, kWindowHeight});
        graphics.Translate(-window.x, -window.y);
        text.Draw(graphics);
        graphics.Translate(window.x, window.y);
        times.push_back(Milliseconds(start, Clock::now()));
    };
    for (int i = 0; i < kPresses; ++i)
        press(XInteractiveText::kCharRight);
    for (int i = 0; i < kPresses; ++i)
        press(XInteractiveText::kCharLeft);
    return times;
}

} // namespace

int main() {
    igSetTextBackend(igTextBackend::kFonts);
    const std::u16string paragraph = MakeParagraph();
    XCharStyle style;
    style.size = 14;
    RasterGraphics graphics{int(kWindowWidth), int(kWindowHeight)};

    struct Result {
        double middle{0};
        double end{0};
        double layout{0};
    };
    const auto measure = [&](double width) {
        XInteractiveText text;
        text.SetDefaultCharStyle(style);
        text.SetCharacters(paragraph);
        text.SetDestRect({0, 0, width, kWindowHeight});
        text.Activate();
        const auto start = Clock::now();
        (void)text.GetCaretRect(kLength / 2);
        Result result;
        result.layout = Milliseconds(start, Clock::now());
        result.middle = Median(TimePresses(text, graphics, kLength / 2));
        result.end = Median(TimePresses(text, graphics, kLength - kPresses - 1));
        return result;
    };
    const Result wrapped = measure(kWindowWidth);
    const Result unwrapped = measure(0);

    std::printf("caret press in a paragraph of %zu characters (median of %d presses each):\n", kLength, 2 * kPresses);
    std::printf("  wrapped in %.0f:  middle %7.3f ms, end %7.3f ms (first layout there %7.1f ms)\n", kWindowWidth,
                wrapped.middle, wrapped.end, wrapped.layout);
    std::printf("  unwrapped:       middle %7.3f ms, end %7.3f ms (first layout there %7.1f ms)\n", unwrapped.middle,
                unwrapped.end, unwrapped.layout);
    std::printf("  unwrapped against wrapped: %.2f times (middle), %.2f times (end)\n", unwrapped.middle / wrapped.middle,
                unwrapped.end / wrapped.end);
    return 0;
}
