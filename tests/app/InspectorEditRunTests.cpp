// The form layout changed from the inspector palette, as a user does it in
// samples/runs/inspector-edit.txt: Customer Since shows its date as numbers
// and follows the window's right edge, Photo is framed by a red 3-point line;
// the file keeps all of it and browse mode draws it.
#include "AppFixture.h"

#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using Quarn::OVStyle;

constexpr uint32_t kLineRed = 0xCC0000;

bool NearColour(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

struct StoredField {
    int32_t dateFormat{-1};
    uint32_t anchors{0};
    OVStyle style;
    int32_t parentType{0};
};

/// The Contacts layout's fields by name, as the run copy of the file keeps them.
std::map<std::u16string, StoredField> StoredFields(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    std::map<std::u16string, StoredField> fields;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", key)) {
        auto layout = std::make_unique<Quarn::OVLayout>(file->GetLayoutCatalog(), key);
        if (!layout->Open().IsError())
            for (const auto& object : layout->GetObjectStore()) {
                const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(object.get());
                if (!field) continue;
                const Quarn::LayoutObject* parent = layout->GetObjectStore().Get(field->GetParentKey());
                fields[field->GetFieldSpec().GetName(*file)] = {field->GetFormat().dateFormat,
                                                                field->GetConstrainedAutoresizingFlags(),
                                                                field->GetOwnStyle(), parent ? parent->GetType() : 0};
            }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return fields;
}

using InspectorEditRuns = SampleRunFixture;

TEST_F(InspectorEditRuns, RowsTypedIntoTheInspectorChangeTheLayoutAndAreKept) {
    ASSERT_EQ(Play("inspector-edit.txt"), 0);
    const IImage::Ptr layout = Picture("inspector-1.png"), browse = Picture("inspector-2.png");
    ASSERT_TRUE(layout && browse);

    const std::map<std::u16string, StoredField> stored = StoredFields(Copy());
    ASSERT_EQ(stored.count(u"Customer Since"), 1u);
    ASSERT_EQ(stored.count(u"Photo"), 1u);
    const StoredField& since = stored.at(u"Customer Since");
    EXPECT_EQ(since.dateFormat, Quarn::FieldLayoutObject::kDateNumeric);
    EXPECT_NE(since.anchors & Quarn::LayoutObject::kAnchorRight, 0u);
    const StoredField& photo = stored.at(u"Photo");
    EXPECT_NE(photo.parentType, Quarn::LayoutObject::kGroupObject) << "the group was dissolved";
    for (OVStyle::Property width : {OVStyle::kBorderTopWidth, OVStyle::kBorderRightWidth, OVStyle::kBorderBottomWidth,
                                    OVStyle::kBorderLeftWidth}) {
        const OVStyle::Value* value = photo.style.Find(OVStyle::kSelf, OVStyle::kNormal, width);
        ASSERT_NE(value, nullptr) << width;
        EXPECT_EQ(std::get<OVStyle::Length>(*value).value, 3);
    }
    const OVStyle::Value* color = photo.style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderLeftColor);
    ASSERT_NE(color, nullptr);
    EXPECT_NEAR(std::get<OVStyle::Color>(*color).red, 0.8, 0.01);
    // Labels keep their look: only the field was framed.
    EXPECT_EQ(stored.at(u"Orders").style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderLeftColor), nullptr);

    // Browse mode: Photo follows the right edge (the window is wider than the
    // layout), its left edge a red line three pixels wide down its height.
    int redColumn = -1;
    for (int x = browse->GetWidth() - 1; x > browse->GetWidth() / 2 && redColumn < 0; --x) {
        int red = 0;
        for (int y = 120; y < 260; ++y) red += NearColour(browse->GetPixel(x, y) & 0xFFFFFF, kLineRed, 40) ? 1 : 0;
        if (red > 120) redColumn = x;
    }
    ASSERT_GE(redColumn, 0) << "Photo's red right edge";
    int frameWidth = 0;
    for (int x = redColumn; x > redColumn - 8; --x)
        frameWidth += NearColour(browse->GetPixel(x, 190) & 0xFFFFFF, kLineRed, 40) ? 1 : 0;
    EXPECT_GE(frameWidth, 2);
    EXPECT_LE(frameWidth, 4);
    // In layout mode the frame stands where the layout puts Photo.
    int layoutRed = 0;
    for (int y = 120; y < 260; ++y) layoutRed += NearColour(layout->GetPixel(599, y) & 0xFFFFFF, kLineRed, 40) ? 1 : 0;
    EXPECT_GT(layoutRed, 120);
}

} // namespace
