// samples/runs/layout-tool-drags.txt drags the layout bar's Field tool onto
// the form's body (the field following the pointer while it is held),
// answers Specify Field, then drags the Part tool below the footer and
// answers Part Setup, and holds it below the layout's end; the saved file
// is reopened on its own and the form's new field and part read.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "basekit/UniversalPath.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

#include <algorithm>
#include <vector>

namespace {

struct SavedForm {
    std::vector<Quarn::CoordRect> fields;
    std::vector<std::pair<int32_t, Quarn::CoordRect>> parts; // type; 0, top, 0, height
};

SavedForm ReadSavedForm(const std::string& path) {
    SavedForm form;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return form;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> key;
    if (file.GetLayoutCatalog().GetLayoutKey(1, key)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        if (!layout.Open().IsError()) {
            for (const auto& object : layout.GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kFieldObject) form.fields.push_back(object->GetBounds());
            for (const Quarn::LayoutPart& part : layout.GetPartList())
                form.parts.push_back({part.GetType(), {0, part.GetTop(), 0, part.GetHeight()}});
        }
    }
    (void)session.CloseFileUser(error, opened.get());
    return form;
}

using LayoutToolDragsRun = SampleRunFixture;

TEST_F(LayoutToolDragsRun, TheFieldAndPartToolsDraggedOntoTheFormMakeAFieldAndAPartThatAreSaved) {
    ASSERT_EQ(Play("layout-tool-drags.txt"), 0);
    const IImage::Ptr held = Picture("tool-drags-1.png");
    const IImage::Ptr made = Picture("tool-drags-2.png");
    const IImage::Ptr line = Picture("tool-drags-3.png");
    const IImage::Ptr part = Picture("tool-drags-4.png");
    const IImage::Ptr below = Picture("tool-drags-5.png");
    const IImage::Ptr scrolled = Picture("tool-drags-6.png");
    ASSERT_TRUE(held && made && line && part && below && scrolled);
    // While held: the new field follows the pointer, selected, its tip
    // giving its place right of it; let go, the tip is gone.
    EXPECT_GE(InkIn(*held, 352, 360, 426, 388), 40);
    EXPECT_LT(InkIn(*made, 352, 360, 426, 388), 5);
    // The Part tool held in the body: a dark line across the layout at the pointer.
    EXPECT_LT(InkIn(*made, 450, 419, 630, 422), 10);
    EXPECT_GE(InkIn(*line, 450, 419, 630, 422), 170);
    // Let go there: the new part's label is written at its bottom, below the
    // footer (the layout ended at 654).
    EXPECT_EQ(InkIn(*made, 2, 664, 72, 680), 0);
    EXPECT_GE(InkIn(*part, 2, 664, 72, 680), 10);
    // Held below the layout's new end (680): the line is drawn there across
    // the layout's width, the tag at its left, though no part lies there.
    EXPECT_LT(InkIn(*part, 100, 689, 630, 692), 10);
    EXPECT_GE(InkIn(*below, 100, 689, 630, 692), 500);
    EXPECT_GE(InkIn(*below, 0, 680, 2, 689), 6);
    // Zoomed to 150% and held at the window's bottom edge, the layout has
    // scrolled down: of the header's dark band, 90 pixels high from the
    // window's top (55) unscrolled, less is left.
    const auto headerBlue = [](uint32_t pixel) {
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        return r < 90 && g < 120 && b > 90 && b > r + 40;
    };
    EXPECT_GE(CountWhere(*part, 800 * 640 / 960, 56, 800 * 640 / 960 + 1, 200, headerBlue), 55)
        << "at 100%, the header's band is 60 high";
    EXPECT_LT(CountWhere(*scrolled, 800, 56, 801, 200, headerBlue), 60);

    const SavedForm form = ReadSavedForm(Copy());
    // The new field: its top left where it was let go, in the layout's points.
    const auto field = std::find_if(form.fields.begin(), form.fields.end(), [](const Quarn::CoordRect& r) {
        return double(r.x) == 260 && double(r.y) == 325;
    });
    ASSERT_NE(field, form.fields.end());
    EXPECT_EQ(double(field->width), 79);
    // The new part: a title footer after the footer, down to where it was let go.
    ASSERT_GE(form.parts.size(), 2u);
    const auto& [type, band] = form.parts.back();
    EXPECT_EQ(type, Quarn::LayoutPart::kTitleFooterPart);
    const Quarn::CoordRect& footer = form.parts[form.parts.size() - 2].second;
    EXPECT_EQ(form.parts[form.parts.size() - 2].first, Quarn::LayoutPart::kFooterPart);
    EXPECT_EQ(double(band.y), double(footer.y) + double(footer.height));
    EXPECT_EQ(double(band.y) + double(band.height), 625);
}

} // namespace
