// A layout's own text given paragraph settings while it is edited in place,
// and a grouped label edited by a double click, as
// samples/runs/layout-paragraph.txt does them. The written pictures and the
// saved layout are read.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <optional>
#include <vector>

namespace {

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

// The Calls label lies at (20, 390) of the layout, 110 points wide, drawn
// from (42, 412) under the rulers: its left margin dragged a quarter inch
// (18 points) puts "Calls" at 60 and after, and the file keeps the margin
// and the tab at three quarters of an inch. The Photo label, edited by a
// double click in its group, keeps its new text there.
TEST_F(LayoutParagraphRun, TheLabelsSettingsAreDrawnOnTheRulerAndInTheTextAndKeptInTheFile) {
    ASSERT_EQ(Play("layout-paragraph.txt"), 0);
    const std::vector<KeptText> texts = ContactsTexts(Copy());
    const std::optional<KeptText> photo = Find(texts, u"Photo (4 by 5)");
    ASSERT_TRUE(photo) << "the grouped label edited in place";
    EXPECT_TRUE(photo->grouped);
    const std::optional<KeptText> calls = Find(texts, u"Calls");
    ASSERT_TRUE(calls);
    using P = Quarn::ParagraphStyle;
    EXPECT_EQ(calls->paragraphs.GetMeasure(P::kMeasureIndentLeft), 18);
    EXPECT_EQ(calls->paragraphs.GetMeasure(P::kMeasureIndentFirst), 0) << "the first line went with it";
    ASSERT_EQ(calls->paragraphs.GetTabs().size(), 1u);
    EXPECT_EQ(calls->paragraphs.GetTabs()[0].position, 54);
    EXPECT_EQ(calls->paragraphs.GetTabs()[0].alignment, P::TabInfo::kLeft);

    const IImage::Ptr before = Picture("layout-paragraph-ruler.png"), after = Picture("layout-paragraph.png");
    ASSERT_TRUE(before && after);
    // The label's first letter: at its left edge, then a quarter inch in
    // (looked for right of the selection's knobs at 42).
    EXPECT_LE(FirstInk(*before, 414, 428, 46, 150), 50);
    const int moved = FirstInk(*after, 414, 428, 46, 150);
    EXPECT_GE(moved, 60);
    EXPECT_LE(moved, 64);
    // On the ruler: the margin markers over the label's edges at first, then
    // the left one and the first line's at 60 and the tab at 96, where the
    // scale alone had less ink.
    struct Mark {
        const char* what;
        int x;
    };
    for (const Mark& mark : {Mark{"the left margin", 60}, Mark{"the tab", 96}})
        EXPECT_GT(InkIn(*after, mark.x - 5, 2, mark.x + 6, 20), InkIn(*before, mark.x - 5, 2, mark.x + 6, 20) + 10)
            << mark.what;
    EXPECT_LT(InkIn(*after, 37, 12, 48, 20), InkIn(*before, 37, 12, 48, 20) - 10) << "the left margin left 42";
}

} // namespace
