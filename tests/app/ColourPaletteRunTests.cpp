// samples/runs/colour-palette.txt: the formatting bar's colour buttons open
// the colour palette, which stays up while colour after colour goes to the
// selected field; the layout keeps the last ones picked.
#include "AppFixture.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVStyle.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Quarn::OVStyle;

bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

/// The pixels of a rectangle near the colour.
int CountNear(const IImage& image, int left, int top, int right, int bottom, uint32_t rgb) {
    int count = 0;
    for (int y = top; y < bottom && y < image.GetHeight(); ++y)
        for (int x = left; x < right && x < image.GetWidth(); ++x) count += Near(image.GetPixel(x, y), rgb, 6) ? 1 : 0;
    return count;
}

/// Pixels of text in a red: strong red, little green and blue (the glyphs' edges blend into the ground).
int CountRedInk(const IImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom && y < image.GetHeight(); ++y)
        for (int x = left; x < right && x < image.GetWidth(); ++x) {
            const uint32_t p = image.GetPixel(x, y);
            count += (p >> 16 & 0xFF) >= 180 && (p >> 8 & 0xFF) <= 110 && (p & 0xFF) <= 120 ? 1 : 0;
        }
    return count;
}

uint32_t RGBOf(const OVStyle::Color& color) {
    const auto byte = [](float channel) { return uint32_t(channel * 255.0f + 0.5f); };
    return byte(color.red) << 16 | byte(color.green) << 8 | byte(color.blue);
}

/// The own colours of the layout's objects that have a fill of their own: fill and text.
std::vector<std::pair<uint32_t, std::optional<uint32_t>>> OwnColours(const std::string& path,
                                                                     const char16_t* layoutName) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    std::vector<std::pair<uint32_t, std::optional<uint32_t>>> found;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(layoutName, key)) {
        Quarn::OVLayout layout(file->GetLayoutCatalog(), key);
        if (!layout.Open().IsError())
            for (const auto& object : layout.GetObjectStore()) {
                const OVStyle& own = object->GetOwnStyle();
                const auto* fill = own.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor);
                if (!fill || !std::holds_alternative<OVStyle::Color>(*fill)) continue;
                const auto* text = own.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextColor);
                std::optional<uint32_t> textRGB;
                if (text && std::holds_alternative<OVStyle::Color>(*text))
                    textRGB = RGBOf(std::get<OVStyle::Color>(*text));
                found.emplace_back(RGBOf(std::get<OVStyle::Color>(*fill)), textRGB);
            }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return found;
}

using ColourPaletteRun = SampleRunFixture;

TEST_F(ColourPaletteRun, PicksGoToTheSelectionWhileThePaletteStaysUp) {
    constexpr uint32_t kYellow = 0xFFFF33, kBlue = 0x00BAFB, kRed = 0xFF2712;
    ASSERT_EQ(Play("colour-palette.txt"), 0);
    const IImage::Ptr yellow = Picture("colour-palette-yellow.png"), blue = Picture("colour-palette-blue.png"),
                      text = Picture("colour-palette-text.png"), browse = Picture("colour-palette-browse.png");
    ASSERT_TRUE(yellow && blue && text && browse);
    // First Name's field (x 140-400, y 160-182) in the colour picked, the
    // fill button beside the text button showing it.
    struct Shown {
        const char* picture;
        const IImage* image;
        uint32_t fill;
        bool paletteUp;
    };
    const Shown shown[] = {{"yellow", yellow.get(), kYellow, true},
                           {"blue", blue.get(), kBlue, false},
                           {"text", text.get(), kBlue, true}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.picture);
        EXPECT_GT(CountNear(*s.image, 150, 163, 380, 180, s.fill), 2000);
        EXPECT_GT(CountNear(*s.image, 588, 60, 608, 74, s.fill), 100) << "the fill button shows it";
        // The palette's title strip at the window's right edge, and its swatches under it.
        const int strip = CountNear(*s.image, 1180, 45, 1410, 58, 0xD6DBE6);
        EXPECT_EQ(strip > 1000, s.paletteUp) << strip;
    }
    // The text picked shows red in the field, and on the text button.
    EXPECT_GT(CountRedInk(*text, 140, 160, 260, 182), 15);
    EXPECT_GT(CountNear(*text, 548, 60, 568, 74, kRed), 100);
    // Back in browse mode the record's first name is red on blue.
    EXPECT_GT(CountNear(*browse, 150, 137, 1150, 152, kBlue), 5000);
    EXPECT_GT(CountRedInk(*browse, 140, 135, 180, 152), 10);

    // The saved layout: one object of its own fill, the last blue, with the red text.
    const auto colours = OwnColours(Copy(), u"Contacts");
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0].first, kBlue);
    ASSERT_TRUE(colours[0].second.has_value()) << "no text colour of its own";
    EXPECT_EQ(*colours[0].second, kRed);
}

} // namespace
