// samples/runs/gradient-knobs.txt drags the gradient knobs of the Preferences
// layout's rectangle, undoes and redoes one drag and saves; the saved file is
// reopened on its own and the rectangle's gradient read, and
// gradient-knobs-kept.txt shows it after a restart. samples/runs/device-size.txt
// gives layout mode's device guides a size of the user's own.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Quarn::OVStyle;

/// The rectangle's own gradient as the saved file keeps it; none when it has none.
std::optional<OVStyle::Gradient> SavedGradient(const std::string& path) {
    std::optional<OVStyle::Gradient> saved;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return saved;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> key;
    if (file.GetLayoutCatalog().GetKeyByName(u"Preferences", key)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        if (!layout.Open().IsError())
            for (const auto& object : layout.GetObjectStore()) {
                if (object->GetType() != Quarn::LayoutObject::kRectangleObject) continue;
                const OVStyle::Value* value =
                    object->GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage);
                const auto* layers = value ? std::get_if<std::vector<OVStyle::Image>>(value) : nullptr;
                if (layers && !layers->empty() && layers->front().type == OVStyle::kGradientImage)
                    saved = layers->front().gradient;
            }
    }
    (void)session.CloseFileUser(error, opened.get());
    return saved;
}

uint32_t RGB(const IImage& picture, int x, int y) {
    return picture.GetPixel(x, y) & 0xFFFFFF;
}

bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// The rectangle lies at (440, 90), 160 by 110, where the pictures show it.
constexpr int kLeft = 440, kTop = 90, kRight = 600, kBottom = 200;
constexpr uint32_t kYellow = 0xF2C14E, kRed = 0xC8553D, kKnob = 0x3399FF;

struct Corners {
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
};

Corners CornersOf(const IImage& picture) {
    constexpr int in = 6;
    return {RGB(picture, kLeft + in, kTop + in), RGB(picture, kRight - in, kTop + in),
            RGB(picture, kLeft + in, kBottom - in), RGB(picture, kRight - in, kBottom - in)};
}

/// A gradient from the top-left corner to the bottom-right one: yellow at
/// one, red at the other, and the other two corners between them.
void ExpectDiagonal(const IImage& picture, const char* name) {
    const Corners c = CornersOf(picture);
    EXPECT_TRUE(Near(c.topLeft, kYellow, 24)) << name << std::hex << " top left " << c.topLeft;
    EXPECT_TRUE(Near(c.bottomRight, kRed, 24)) << name << std::hex << " bottom right " << c.bottomRight;
    for (const uint32_t between : {c.topRight, c.bottomLeft}) {
        EXPECT_FALSE(Near(between, kYellow, 24)) << name << std::hex << " " << between;
        EXPECT_FALSE(Near(between, kRed, 24)) << name << std::hex << " " << between;
    }
}

/// A gradient knob centred on the point: blue a little way in from its
/// centre (the end knob's centre is white).
bool KnobAt(const IImage& picture, int x, int y) {
    return Near(RGB(picture, x - 2, y - 2), kKnob, 40);
}

using GradientKnobsRun = SampleRunFixture;

TEST_F(GradientKnobsRun, DraggedKnobsTurnTheGradientAsOneUndoStepEachAndTheFileKeepsIt) {
    ASSERT_EQ(Play("gradient-knobs.txt"), 0);
    const IImage::Ptr shown = Picture("gradient-knobs-1.png"), dragged = Picture("gradient-knobs-2.png"),
                      undone = Picture("gradient-knobs-3.png"), browse = Picture("gradient-knobs-4.png");
    ASSERT_TRUE(shown && dragged && undone && browse);

    // Selected: the knobs over the middles of the top and bottom edges, the
    // gradient running down.
    const Corners before = CornersOf(*shown);
    EXPECT_TRUE(Near(before.topRight, kYellow, 24)) << std::hex << before.topRight;
    EXPECT_TRUE(Near(before.bottomLeft, kRed, 24)) << std::hex << before.bottomLeft;
    EXPECT_TRUE(KnobAt(*shown, 520, kTop));
    EXPECT_TRUE(KnobAt(*shown, 520, kBottom));
    EXPECT_FALSE(KnobAt(*shown, kLeft, kTop));

    // Both knobs dragged to the corners: the gradient runs across the diagonal.
    ExpectDiagonal(*dragged, "dragged");
    EXPECT_TRUE(KnobAt(*dragged, kLeft, kTop));
    EXPECT_TRUE(KnobAt(*dragged, kRight, kBottom));

    // One undo takes back the start knob's drag alone: the start knob at
    // the top's middle again, the end one still at the corner.
    EXPECT_TRUE(KnobAt(*undone, 520, kTop));
    EXPECT_FALSE(KnobAt(*undone, kLeft, kTop));
    EXPECT_TRUE(KnobAt(*undone, kRight, kBottom));
    EXPECT_FALSE(Near(CornersOf(*undone).topRight, CornersOf(*dragged).topRight, 12)) << "the gradient as it was";

    // Redone and saved, browse mode draws the diagonal.
    ExpectDiagonal(*browse, "browse");

    const std::optional<OVStyle::Gradient> saved = SavedGradient(Copy());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->startX, OVStyle::Length::Percent(0));
    EXPECT_EQ(saved->startY, OVStyle::Length::Percent(0));
    EXPECT_EQ(saved->endX, OVStyle::Length::Percent(100));
    EXPECT_EQ(saved->endY, OVStyle::Length::Percent(100));
    ASSERT_EQ(saved->stops.size(), 2u);

    ASSERT_EQ(Play("gradient-knobs-kept.txt"), 0);
    const IImage::Ptr kept = Picture("gradient-knobs-kept.png"), keptLayout = Picture("gradient-knobs-kept-layout.png");
    ASSERT_TRUE(kept && keptLayout);
    ExpectDiagonal(*kept, "after a restart");
    EXPECT_TRUE(KnobAt(*keptLayout, kLeft, kTop));
    EXPECT_TRUE(KnobAt(*keptLayout, kRight, kBottom));
}

TEST_F(GradientKnobsRun, ACustomDeviceSizeIsAskedForKeptAndOutlined) {
    ASSERT_EQ(Play("device-size.txt"), 0);
    const IImage::Ptr outlined = Picture("device-size-1.png"), hidden = Picture("device-size-2.png");
    ASSERT_TRUE(outlined && hidden);
    // The layout starts at (0, 55) under the status toolbar: the 800 by 500
    // outline's right edge on column 799, its bottom on row 554.
    constexpr uint32_t kOrange = 0xFF9901;
    EXPECT_EQ(RGB(*outlined, 799, 300), kOrange);
    EXPECT_EQ(RGB(*outlined, 720, 554), kOrange);
    EXPECT_NE(RGB(*hidden, 799, 300), kOrange);

    // The width of 0 was refused with the bounds named; the size given next
    // is kept in the preferences, which the device menu reads for its item.
    bool refused = false, offered = false;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
        const std::string line = Testing::ScriptedUser::FormatLine(entry);
        refused = refused || line.find("Please enter a number from 1 to 32000.") != std::string::npos;
        offered = offered || (line.rfind("popup-menu", 0) == 0 && line.find("| 800 x 500\"") != std::string::npos);
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(offered);
}

} // namespace
