// Data formats changed from the inspector palette, as a user does it in
// samples/runs/inspector-formats.txt: Orders takes two fixed decimals and
// Customer Since the numeric form with "-" between its parts; browse mode
// draws both and the file keeps them.
#include "AppFixture.h"

#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>

namespace {

/// The Contacts layout's field formats by field name, as the run copy keeps them.
std::map<std::u16string, Quarn::FieldLayoutObject::Format> StoredFormats(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    std::map<std::u16string, Quarn::FieldLayoutObject::Format> formats;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", key)) {
        auto layout = std::make_unique<Quarn::OVLayout>(file->GetLayoutCatalog(), key);
        if (!layout->Open().IsError())
            for (const auto& object : layout->GetObjectStore())
                if (const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(object.get()))
                    formats[field->GetFieldSpec().GetName(*file)] = field->GetFormat();
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return formats;
}

bool Dark(uint32_t pixel) {
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red + green + blue < 3 * 110;
}

struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
// Inside the fields' frames as the form layout places them (the window shows
// the layout from its top left).
constexpr Box kOrders{142, 292, 238, 308};
constexpr Box kSince{142, 322, 218, 338};

/// The leftmost column of the box with text in it; the box's right edge when none has.
int LeftmostInk(const IImage& image, const Box& box) {
    for (int x = box.left; x < box.right; ++x)
        for (int y = box.top; y < box.bottom; ++y)
            if (Dark(image.GetPixel(x, y))) return x;
    return box.right;
}

using InspectorFormatsRuns = SampleRunFixture;

TEST_F(InspectorFormatsRuns, FormatsTypedIntoTheInspectorAreDrawnAndKept) {
    ASSERT_EQ(Play("inspector-formats.txt"), 0);
    const IImage::Ptr before = Picture("inspector-formats-0.png"), numbers = Picture("inspector-formats-1.png"),
                      dashed = Picture("inspector-formats-2.png");
    ASSERT_TRUE(before && numbers && dashed);
    ASSERT_EQ(numbers->GetWidth(), dashed->GetWidth());
    ASSERT_EQ(numbers->GetHeight(), dashed->GetHeight());

    const auto formats = StoredFormats(Copy());
    ASSERT_EQ(formats.count(u"Orders"), 1u);
    ASSERT_EQ(formats.count(u"Customer Since"), 1u);
    EXPECT_EQ(formats.at(u"Orders").decimals, 2);
    EXPECT_EQ(formats.at(u"Customer Since").dateFormat, Quarn::FieldLayoutObject::kDateNumeric);
    EXPECT_EQ(formats.at(u"Customer Since").dateSeparator, u'-') << "the digit typed first was refused";

    // Assistive tools are told the title worked out from its calculation.
    std::ifstream tree(mFiles.Append("build/inspector-formats-tree.txt"));
    std::stringstream told;
    told << tree.rdbuf();
    EXPECT_NE(told.str().find("Orders placed"), std::string::npos) << told.str();

    // 42 became 42.00: the right-aligned number reaches further left.
    EXPECT_LT(LeftmostInk(*numbers, kOrders), LeftmostInk(*before, kOrders) - 10);
    EXPECT_LT(LeftmostInk(*before, kSince), kSince.right) << "a date is shown";

    // The separator changed the date's drawing and nothing else.
    int inside = 0, outside = 0;
    for (int y = 0; y < dashed->GetHeight(); ++y)
        for (int x = 0; x < dashed->GetWidth(); ++x)
            if ((numbers->GetPixel(x, y) & 0xFFFFFF) != (dashed->GetPixel(x, y) & 0xFFFFFF))
                ++(kSince.Holds(x, y) ? inside : outside);
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

} // namespace
