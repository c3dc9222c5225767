// A line given to a layout object through the Format menu, as a user meets it
// in samples/runs/layout-lines.txt: Email framed by a 3-point red dashed line,
// drawn in browse mode after the layout is saved, and kept in the file.
#include "AppFixture.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using Quarn::OVStyle;

constexpr uint32_t kLineRed = 0xCC0000;    // the colour picked, #CC0000
constexpr uint32_t kThemeBorder = 0x8AA4C8; // the theme's field border, on Email's neighbours

bool NearColour(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

/// The Email field's own style as the run copy of the file keeps it.
std::optional<OVStyle> StoredEmailStyle(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    std::optional<OVStyle> found;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", key)) {
        auto layout = std::make_unique<Quarn::OVLayout>(file->GetLayoutCatalog(), key);
        if (!layout->Open().IsError())
            for (const auto& object : layout->GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                    object->GetFieldSpec().GetName(*file) == u"Email")
                    found = object->GetOwnStyle();
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return found;
}

using LayoutLinesRuns = SampleRunFixture;

// Email (140, 170, 260 by 20 points) in browse mode: its top edge, three
// pixels deep, runs in red dashes with gaps between them, its left edge is
// red down its height, and First Name above keeps the theme's one-point line.
// The file keeps the four edges dashed, 3 points wide, in #CC0000.
TEST_F(LayoutLinesRuns, AMenuChosenLineIsDrawnDashedRedAndThreePointsWideAndKept) {
    ASSERT_EQ(Play("layout-lines.txt"), 0);
    const IImage::Ptr layout = Picture("layout-lines-layout.png"), bar = Picture("layout-lines-bar.png"),
                      browse = Picture("layout-lines-browse.png");
    ASSERT_TRUE(layout && bar && browse);
    ASSERT_GT(browse->GetWidth(), 600);

    int red = 0, gaps = 0;
    for (int x = 150; x < 390; ++x) {
        const uint32_t pixel = browse->GetPixel(x, 171) & 0xFFFFFF;
        if (NearColour(pixel, kLineRed, 40))
            ++red;
        else if (!NearColour(pixel, kLineRed, 120))
            ++gaps;
    }
    EXPECT_GT(red, 60) << "the top edge's dashes";
    EXPECT_GT(gaps, 30) << "the gaps between the dashes";
    int leftRed = 0;
    for (int y = 173; y < 188; ++y) leftRed += NearColour(browse->GetPixel(141, y) & 0xFFFFFF, kLineRed, 40) ? 1 : 0;
    EXPECT_GT(leftRed, 4) << "the left edge's dashes";
    bool themeLine = false;
    for (int y = 78; y < 83; ++y)
        themeLine = themeLine || NearColour(browse->GetPixel(250, y) & 0xFFFFFF, kThemeBorder, 30);
    EXPECT_TRUE(themeLine) << "First Name keeps the theme's line";

    const std::optional<OVStyle> stored = StoredEmailStyle(Copy());
    ASSERT_TRUE(stored.has_value());
    const struct {
        OVStyle::Property style, width, color;
    } kEdges[] = {
        {OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth, OVStyle::kBorderTopColor},
        {OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth, OVStyle::kBorderRightColor},
        {OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth, OVStyle::kBorderBottomColor},
        {OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth, OVStyle::kBorderLeftColor},
    };
    for (const auto& edge : kEdges) {
        const OVStyle::Value* style = stored->Find(OVStyle::kSelf, OVStyle::kNormal, edge.style);
        const OVStyle::Value* width = stored->Find(OVStyle::kSelf, OVStyle::kNormal, edge.width);
        const OVStyle::Value* color = stored->Find(OVStyle::kSelf, OVStyle::kNormal, edge.color);
        ASSERT_TRUE(style && width && color) << edge.style;
        EXPECT_EQ(std::get<int32_t>(*style), OVStyle::kBorderDashed);
        EXPECT_EQ(std::get<OVStyle::Length>(*width).value, 3);
        const OVStyle::Color& c = std::get<OVStyle::Color>(*color);
        EXPECT_NEAR(c.red, 0.8, 0.01);
        EXPECT_NEAR(c.green, 0, 0.01);
        EXPECT_NEAR(c.blue, 0, 0.01);
        EXPECT_EQ(c.alpha, 1);
    }
}

} // namespace
