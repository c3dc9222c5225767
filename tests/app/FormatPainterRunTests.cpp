// The part menu's default item, the format painter, a custom text size and
// a tab, as samples/runs/format-painter.txt does them in layout mode. The
// saved layout and the written pictures are read.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <optional>

namespace {

using S = Quarn::OVStyle;

/// What the saved Contacts layout keeps that the run changed.
struct Saved {
    uint16_t bodyOptions{0};
    std::optional<S> title, firstName;
    std::optional<Quarn::ParagraphStyle> calls;
};

Saved ReadContacts(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    Saved saved;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", key)) {
        Quarn::OVLayout layout(file->GetLayoutCatalog(), key);
        if (!layout.Open().IsError()) {
            const Quarn::LayoutPartList& parts = layout.GetPartList();
            for (size_t i = 0; i < parts.GetCount(); ++i)
                if (parts.GetPart(int32_t(i))->GetType() == Quarn::LayoutPart::kBodyPart)
                    saved.bodyOptions = parts.GetPart(int32_t(i))->GetOptions();
            for (const auto& object : layout.GetObjectStore()) {
                if (object->GetType() != Quarn::LayoutObject::kTextObject) continue;
                if (object->GetText() == u"Contacts") saved.title = object->GetOwnStyle();
                if (object->GetText() == u"First Name") saved.firstName = object->GetOwnStyle();
                if (object->GetText() == u"Calls") saved.calls = object->GetParagraphStyle();
            }
        }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return saved;
}

using FormatPainterRun = SampleRunFixture;

// The body may break across pages (Part Setup, the part menu's default);
// the First Name label has the title's style but for its size, 13 points;
// the Calls label has a left tab at half an inch (36 points).
TEST_F(FormatPainterRun, TheLabelTakesTheTitlesStyleAndTheSizeAndTheTabAreKept) {
    ASSERT_EQ(Play("format-painter.txt"), 0);
    const Saved saved = ReadContacts(Copy());
    EXPECT_NE(saved.bodyOptions & Quarn::LayoutPart::kAllowBreakOption, 0);
    ASSERT_TRUE(saved.title && saved.firstName);
    EXPECT_FALSE(saved.title->IsEmpty()) << "the title has a style of its own to give";
    int compared = 0;
    saved.title->ForEachValue([&](S::Component component, S::State state, S::Property property, const S::Value& value) {
        if (property == S::kFontSize || property == S::kWidth || property == S::kHeight) return;
        const S::Value* painted = saved.firstName->Find(component, state, property);
        ASSERT_NE(painted, nullptr) << property;
        EXPECT_EQ(*painted, value) << property;
        ++compared;
    });
    EXPECT_GT(compared, 0);
    const S::Value* size = saved.firstName->Find(S::kSelf, S::kNormal, S::kFontSize);
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(std::holds_alternative<S::Length>(*size));
    EXPECT_EQ(std::get<S::Length>(*size).value, 13);
    ASSERT_TRUE(saved.calls);
    ASSERT_EQ(saved.calls->GetTabs().size(), 1u);
    EXPECT_EQ(saved.calls->GetTabs()[0].position, 36);

    // Painted, the First Name label is drawn in the title's heavier face:
    // more ink than the Last Name label under it.
    const IImage::Ptr painted = Picture("format-painter-1.png");
    ASSERT_TRUE(painted);
    EXPECT_GT(InkIn(*painted, 18, 80, 136, 100), InkIn(*painted, 18, 110, 136, 128) * 3 / 2);
}

} // namespace
