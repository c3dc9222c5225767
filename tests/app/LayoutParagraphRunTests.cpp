// A layout's own text given paragraph settings while it is edited in place,
// and a grouped label edited by a double click, as
// samples/runs/layout-paragraph.txt does them. The written pictures and the
// saved layout are read.
#include "AppFixture.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <optional>
#include <vector>

namespace {

bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red < 0x80 && green < 0x80 && blue < 0x80;
}

/// The leftmost inked column of the rows [top, bottom) between two columns; -1 for none.
int FirstInk(const IImage& image, int top, int bottom, int left, int right) {
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (IsInk(image.GetPixel(x, y))) return x;
    return -1;
}

int InkIn(const IImage& image, int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ink += IsInk(image.GetPixel(x, y)) ? 1 : 0;
    return ink;
}

/// What the saved Contacts layout keeps of a text object: its text, its
/// paragraph settings and whether it lies in a group.
struct KeptText {
    Quarn::unistring text;
    Quarn::ParagraphStyle paragraphs;
    bool grouped{false};
};

std::vector<KeptText> ContactsTexts(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    std::vector<KeptText> texts;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", key)) {
        Quarn::OVLayout layout(file->GetLayoutCatalog(), key);
        if (!layout.Open().IsError())
            for (const auto& object : layout.GetObjectStore()) {
                if (object->GetType() != Quarn::LayoutObject::kTextObject) continue;
                const Quarn::LayoutObject* parent = layout.GetObjectStore().Get(object->GetParentKey());
                texts.push_back({object->GetText(), object->GetParagraphStyle(),
                                 parent && parent->GetType() == Quarn::LayoutObject::kGroupObject});
            }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return texts;
}

std::optional<KeptText> Find(const std::vector<KeptText>& texts, const Quarn::unistring& text) {
    for (const KeptText& kept : texts)
        if (kept.text == text) return kept;
    return std::nullopt;
}

using LayoutParagraphRun = SampleRunFixture;

// "Orvel Sample" lies at (20, 570) of the layout, drawn from x 42 under the
// rulers: the left margin dragged half an inch (36 points) puts its line at
// 78 and after, and the file keeps the margin and the tab at 1.5 inches.
TEST_F(LayoutParagraphRun, TheLinesSettingsAreDrawnAndKeptAndTheGroupedLabelKeepsItsNewText) {
    ASSERT_EQ(Play("layout-paragraph.txt"), 0);
    const std::vector<KeptText> texts = ContactsTexts(Copy());
    const std::optional<KeptText> line = Find(texts, u"Orvel Sample");
    ASSERT_TRUE(line);
    using P = Quarn::ParagraphStyle;
    EXPECT_EQ(line->paragraphs.GetMeasure(P::kMeasureIndentLeft), 36);
    EXPECT_EQ(line->paragraphs.GetMeasure(P::kMeasureIndentFirst), 0);
    ASSERT_EQ(line->paragraphs.GetTabs().size(), 1u);
    EXPECT_EQ(line->paragraphs.GetTabs()[0].position, 108);
    EXPECT_EQ(line->paragraphs.GetTabs()[0].alignment, P::TabInfo::kLeft);

    const std::optional<KeptText> photo = Find(texts, u"Photo (4 by 5)");
    ASSERT_TRUE(photo) << "the grouped label edited in place";
    EXPECT_TRUE(photo->grouped);
    EXPECT_FALSE(Find(texts, u"Photo")) << "no other label took the text";

    const IImage::Ptr edited = Picture("layout-paragraph.png");
    ASSERT_TRUE(edited);
    // The line's first letter lies half an inch in from where it stood.
    const int first = FirstInk(*edited, 594, 610, 40, 200);
    EXPECT_GE(first, 42 + 36);
    EXPECT_LE(first, 42 + 36 + 8);
    // The ruler marks the margin and the tab over the line: far more ink
    // than its scale alone has at a place without a marker.
    const int plain = InkIn(*edited, 42 + 60 - 6, 8, 42 + 60 + 7, 20);
    struct Mark {
        const char* what;
        int x;
    };
    for (const Mark& mark : {Mark{"the left margin", 42 + 36}, Mark{"the tab", 42 + 108}})
        EXPECT_GT(InkIn(*edited, mark.x - 6, 8, mark.x + 7, 20), plain + 12) << mark.what;
}

} // namespace
