// Icons of our own drawn by the SVG reader and by librsvg's rsvg-convert (a
// reference renderer installed by scripts/deps.sh for the tests only), and
// compared pixel by pixel. Both draw with antialiasing, so a pixel may differ
// a little along an edge; a wrong path, fill rule or opacity changes whole
// areas. The icons use what the reader and SVG agree on by design: explicit
// fills, strokes on lines, gradient vectors given in full.

#include "layout/render/svg/SVGParser.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The width in pixels of both pictures. An icon 24 units wide is drawn at twice its size, so an
// edge on a whole unit falls on a pixel boundary.
constexpr int kSide = 48;

// An icon that leaves out the last member gets the square view box; the ones that test the root's
// size give their own attributes.
struct Icon {
    const char* name;
    const char* body;
    /// The root's attributes; the icons are 24 units square.
    const char* root = "viewBox='0 0 24 24'";
};

// Each entry isolates one rule, so its name in a failure points at the rule. In "relative move
// after close" the move m12 12 counts from (2, 2), the start of the closed square, and so begins
// the second square at (14, 14). The two stars share their points and differ in the rule: the
// middle has winding number 2, which even-odd leaves empty and non-zero fills. Attributes are in
// single quotes, which need no escaping in these strings.
const Icon kIcons[] = {
    // Relative paths: a move's further pairs are lines, a relative move after
    // a close starts from the closed subpath's start.
    {"house", "<path fill='#2a6' d='m3 11 9-8 9 8v10h-6v-6h-6v6H3z'/>"},
    {"two squares after close", "<path fill='#b52' d='M4 4h6v6h-6z l10 10h6v6h-6z'/>"},
    {"relative move after close", "<path fill='#258' d='M2 2h8v8H2z m12 12h8v8h-8z'/>"},
    {"relative cubic", "<path fill='#fc0' d='m2 12c0-6 4-10 10-10s10 4 10 10-4 10-10 10S2 18 2 12z'/>"},
    {"plus", "<path fill='#c33' d='M10 3h4v7h7v4h-7v7h-4v-7H3v-4h7z'/>"},
    {"signed numbers", "<path fill='blue' d='M+4+4H+20V+20H+4z'/>"},
    {"run-together decimals", "<path fill='#a50' d='M.5 12.5.5 22 12 22z M12 2l10 .5-.5 9.5z'/>"},
    {"exponents", "<path fill='gray' d='M2e0 2h2e1v2E1h-20z'/>"},
    // Arcs: flags without separators, large and small, rotated, radii too small.
    {"compact arc flags", "<path fill='orange' d='M12 5a7 7 0 100 14a7 7 0 100-14z'/>"},
    {"pie slice", "<path fill='purple' d='M12 12V2a10 10 0 0 1 8.66 15z'/>"},
    {"large pie", "<path fill='teal' d='M12 12L12 2A10 10 0 1 0 22 12z'/>"},
    {"rotated arc", "<path fill='none' stroke='black' stroke-width='2' d='M4 16A10 5 30 0 1 20 8'/>"},
    {"radii scaled up", "<path fill='none' stroke='#06c' stroke-width='2' d='M2 12a2 2 0 0 1 20 0'/>"},
    {"arcs both ways", "<path fill='#6a3' d='M2 12a5 5 0 0 1 10 0a5 5 0 0 0 10 0v6H2z'/>"},
    // Curves.
    {"quadratic", "<path fill='none' stroke='maroon' stroke-width='2' d='M2 20Q12 -4 22 20'/>"},
    {"smooth quadratic", "<path fill='none' stroke='#963' stroke-width='2' d='M2 12q5-10 10 0t10 0'/>"},
    {"smooth cubic", "<path fill='none' stroke='#369' stroke-width='2' d='M2 12C2 2 12 2 12 12S22 22 22 12'/>"},
    {"quadratic then smooth cubic", "<path fill='#39c' d='M2 20Q6 4 12 12S18 20 22 4V22H2z'/>"},
    // Fill rules.
    {"even-odd ring", "<path fill='navy' fill-rule='evenodd'"
                      " d='M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zm0 4a6 6 0 1 1 0 12a6 6 0 1 1 0-12z'/>"},
    {"non-zero ring wound back", "<path fill='navy'"
                                 " d='M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zm0 4a6 6 0 1 0 0 12a6 6 0 1 0 0-12z'/>"},
    {"non-zero ring filled", "<path fill='#552'"
                             " d='M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zm0 4a6 6 0 1 1 0 12a6 6 0 1 1 0-12z'/>"},
    {"even-odd star", "<polygon fill='#d33' fill-rule='evenodd' points='12,2 18,21 3,9 21,9 6,21'/>"},
    {"non-zero star", "<polygon fill='#d33' points='12,2 18,21 3,9 21,9 6,21'/>"},
    {"inherited even-odd", "<g fill-rule='evenodd' fill='#0a6'><path d='M2 2H22V22H2Z M7 7H17V17H7Z'/></g>"},
    {"even-odd in style", "<path style='fill:#2c5;fill-rule:evenodd' d='M2 2H22V22H2Z M7 7H17V17H7Z'/>"},
    // Opacities and currentColor.
    {"fill opacity", "<circle cx='9' cy='12' r='7' fill='red' fill-opacity='0.5'/>"
                     "<circle cx='15' cy='12' r='7' fill='blue' fill-opacity='.5'/>"},
    {"group opacity", "<g opacity='0.5'><rect x='2' y='2' width='14' height='14' fill='#c00'/>"
                      "<rect x='8' y='8' width='14' height='14' fill='#00c'/></g>"},
    {"element opacity over its stroke", "<circle cx='12' cy='12' r='8' fill='#0a0' stroke='black' stroke-width='4'"
                                        " opacity='0.6'/>"},
    {"stroke opacity", "<rect x='5' y='5' width='14' height='14' fill='#fc3' stroke='#000' stroke-width='4'"
                       " stroke-opacity='0.5'/>"},
    {"opacities together", "<g fill-opacity='0.5' opacity='0.8'><rect x='2' y='2' width='20' height='20' fill='navy'/>"
                           "<circle cx='12' cy='12' r='6' fill='yellow' stroke='red' stroke-opacity='.4'"
                           " stroke-width='3'/></g>"},
    {"current colour", "<g color='crimson'><path fill='currentColor' d='M3 3h18v8H3z'/>"
                       "<circle cx='12' cy='17' r='4' fill='none' stroke='currentColor' stroke-width='2'/></g>"},
    {"current colour in style", "<g style='color:#0c8'><rect x='4' y='4' width='16' height='16'"
                                " style='fill:currentColor;opacity:0.7'/></g>"},
    // Shapes, transforms and view boxes.
    {"rotated square", "<rect x='6' y='6' width='12' height='12' fill='#3a3' transform='rotate(45 12 12)'/>"},
    {"scaled circle", "<g transform='translate(12 12) scale(0.5)'><circle r='16' fill='#933'/></g>"},
    {"centred view box", "<circle r='9' fill='#48c'/><rect x='-3' y='-3' width='6' height='6' fill='white'/>",
     "viewBox='-12 -12 24 24'"},
    {"wide view box", "<rect x='0' y='0' width='24' height='12' fill='#c60'/><circle cx='12' cy='6' r='4' fill='#fff'/>",
     "viewBox='0 0 24 12'"},
    {"sized root", "<rect x='3' y='5' width='18' height='14' rx='3' fill='#58c'/>",
     "width='24' height='24' viewBox='0 0 24 24'"},
    {"root width only", "<ellipse cx='12' cy='12' rx='10' ry='6' fill='#e84' stroke='#000'/>",
     "width='24' viewBox='0 0 24 24'"},
    {"lines", "<line x1='3' y1='3' x2='21' y2='21' stroke='red' stroke-width='3'/>"
              "<line x1='21' y1='3' x2='3' y2='21' stroke='#06c' stroke-width='2'/>"},
    {"polyline", "<polyline points='3,18 8,8 13,14 21,4' fill='none' stroke='#05a' stroke-width='2'/>"},
    {"dashes", "<path d='M2 12H22' fill='none' stroke='#000' stroke-width='2' stroke-dasharray='4 2'/>"},
    {"colour forms", "<rect width='12' height='12' fill='rgb(10%, 60%, 30%)'/><rect x='12' width='12' height='12'"
                     " fill='#C0F'/><rect y='12' width='24' height='12' fill='DarkSlateBlue'/>"},
    {"horizontal gradient", "<linearGradient id='g' x1='0' y1='0' x2='1' y2='0'><stop offset='0' stop-color='red'/>"
                            "<stop offset='1' stop-color='blue'/></linearGradient>"
                            "<rect x='2' y='4' width='20' height='16' fill='url(#g)'/>"},
    {"radial gradient", "<radialGradient id='r'><stop offset='0' stop-color='#ff0'/>"
                        "<stop offset='1' stop-color='#c30'/></radialGradient>"
                        "<circle cx='12' cy='12' r='10' fill='url(#r)'/>"},
    {"inherited fill", "<g fill='#a0a'><path d='M2 2h9v9H2z'/><path d='M13 13h9v9h-9z' fill='none' stroke='#0aa'"
                       " stroke-width='2'/><polygon points='13,2 22,2 22,11'/></g>"},
};

bool OnPath(const std::string& program) {
    // With no PATH set the list is empty and the answer is false. Empty entries are passed over.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, as the iterator over a failed stream is
    // at its end from the start.
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// Writes each icon to a file for the reference renderer, parses the same text with the reader, and
// compares the two pictures by three measures. An ASSERT ends the whole test at that icon, while
// an EXPECT lets the remaining icons run.
TEST(SVGReference, IconsDrawAsTheReferenceRendererDrawsThem) {
    // A machine without the tool skips the test and does not fail it.
    if (!OnPath("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (Debian package librsvg2-bin) is not installed";
    Testing::TemporaryFolder folder;
    int index = 0;
    for (const Icon& icon : kIcons) {
        SCOPED_TRACE(icon.name);
        // One string feeds both renderers, so a difference comes from the drawing and not from the
        // input.
        const std::string text =
            std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + icon.root + ">" + icon.body + "</svg>";
        // Numbered, because the icon names contain spaces.
        const std::string svg = folder.Append("icon" + std::to_string(index) + ".svg");
        const std::string png = folder.Append("icon" + std::to_string(index) + ".png");
        ++index;
        // The stream is a temporary, destroyed at the end of this statement. That writes out and
        // closes the file before the command reads it.
        std::ofstream(svg) << text;
        // The width alone: the reference keeps the picture's proportions, and
        // ours is drawn into a box of the reference's size.
        const std::string command =
            "rsvg-convert -w " + std::to_string(kSide) + " -f png -o '" + png + "' '" + svg + "' 2>/dev/null";
        // Zero means that the command ran and succeeded. Its error output is discarded, so the
        // message shows the command line for a run by hand.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<uint8_t> bytes = ReadFile(png);
        const IImage::Ptr reference = IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
        ASSERT_TRUE(reference);
        // The loops below read kSide pixels from each row of both pictures, so the width must
        // match.
        ASSERT_EQ(reference->GetWidth(), kSide);
        // Taken from the reference: the view box of 24 by 12 comes out 48 wide and 24 high.
        const int height = reference->GetHeight();

        const std::unique_ptr<SVGDocument> document = SVGParser(text).Parse();
        ASSERT_TRUE(document) << text;
        RasterGraphics graphics(kSide, height);
        // No paint is passed in, so the icon keeps its own colours.
        document->DrawInRect(&graphics, {0, 0, double(kSide), double(height)}, nullptr);
        // Borrowed from graphics, which lives until the end of this icon's turn.
        const IImage* ours = graphics.GetImage();

        // Premultiplied channels: every pixel within a step of antialiasing,
        // and only a few edge pixels beyond a small one.
        int far = 0, worst = 0, painted = 0;
        long total = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t a = ours->GetPixel(x, y), b = reference->GetPixel(x, y);
                // Alpha is the top byte, so this counts each pixel that the reference touched at
                // all.
                if (b >> 24) ++painted;
                int difference = 0;
                // The shifts 0, 8, 16 and 24 visit the four channels; a pixel counts by its worst
                // channel, so a wrong colour weighs as much as a wrong opacity.
                for (int shift = 0; shift < 32; shift += 8)
                    difference = std::max(difference, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                total += difference;
                worst = std::max(worst, difference);
                if (difference > 48) ++far;
            }
        // Two blank pictures would agree perfectly. Asking for more than 48 painted pixels rules
        // that out.
        EXPECT_GT(painted, kSide) << "the reference shows the icon";
        // One pixel in a hundred may be far off: 48 * 48 / 100 = 23 for a square icon, 11 for the
        // one 24 high.
        EXPECT_LE(far, kSide * height / 100) << "pixels far from the reference; worst " << worst;
        // Catches what the count above lets through. An error of 10 over the whole area has no
        // pixel beyond 48, yet its mean of 10 fails here.
        EXPECT_LT(double(total) / (kSide * height), 3.0) << "mean difference";
    }
}
