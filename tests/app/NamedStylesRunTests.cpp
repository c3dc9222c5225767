// Named styles in layout mode, as samples/runs/named-styles.txt makes and
// uses one and named-styles-kept.txt opens the file again: the saved layout,
// its copy of its theme, its theme and the written pictures are read.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVTheme.h"
#include "ovengine/ThemeDef.h"
#include "viewkit/IImage.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace {

using S = Quarn::OVStyle;

struct FieldSaved {
    Quarn::unistring styleName;
    S ownStyle;
};

/// What the saved Contacts layout keeps: its fields by their top (First
/// Name 80, Last Name 110, Company 140), its copy of its theme and the
/// theme's own styles.
struct Saved {
    std::map<int, FieldSaved> fields;
    Quarn::ThemeDef layoutStyles, themeStyles;
    bool read{false};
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
            for (const auto& object : layout.GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                    std::abs(object->GetBounds().x.Value() - 140) < 1)
                    saved.fields[int(std::lround(object->GetBounds().y.Value()))] = {object->GetStyleName(),
                                                                                     object->GetOwnStyle()};
            saved.read = !Quarn::ThemeDef::ReadLayoutTheme(layout, saved.layoutStyles).IsError() &&
                         !Quarn::OVTheme(file->GetThemeCatalog(), layout.GetThemeKey())
                              .GetStyles(saved.themeStyles)
                              .IsError();
        }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return saved;
}

std::optional<S::Color> FillOf(const S* style) {
    const S::Value* fill = style ? style->Find(S::kSelf, S::kNormal, S::kBackgroundColor) : nullptr;
    if (!fill || !std::holds_alternative<S::Color>(*fill)) return std::nullopt;
    return std::get<S::Color>(*fill);
}

bool IsBlue(uint32_t pixel) {
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red < 0x20 && green > 0xA8 && green < 0xCC && blue > 0xE8;
}

bool IsYellow(uint32_t pixel) {
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red > 0xF0 && green > 0xF0 && blue > 0x20 && blue < 0x48;
}

/// The share of a field's inside (left of its icon, below and above its
/// borders) that passes the test, in percent.
int FieldShare(const IImage& picture, int top, bool (*test)(uint32_t)) {
    return CountWhere(picture, 150, top + 4, 380, top + 17, test) * 100 / (230 * 13);
}

using NamedStylesRun = SampleRunFixture;

// Both fields use "Callout" and keep nothing of their own; the style holds
// the blue the redefinition took, in the layout's copy and, saved, in its
// theme; the refused "callout" is stored nowhere and Company kept its
// default style. The pictures show the yellow, then the blue, on both
// fields, and the blue again after the file is opened anew.
TEST_F(NamedStylesRun, AStyleMadeGivenRedefinedAndSavedIsKeptAndShown) {
    ASSERT_EQ(Play("named-styles.txt"), 0);
    const Saved saved = ReadContacts(Copy());
    ASSERT_TRUE(saved.read);
    for (int top : {80, 110}) {
        ASSERT_TRUE(saved.fields.contains(top)) << top;
        EXPECT_EQ(saved.fields.at(top).styleName, u"Callout") << top;
        EXPECT_TRUE(saved.fields.at(top).ownStyle.IsEmpty()) << top;
    }
    ASSERT_TRUE(saved.fields.contains(140));
    EXPECT_TRUE(saved.fields.at(140).styleName.empty());
    for (const Quarn::ThemeDef* styles : {&saved.layoutStyles, &saved.themeStyles}) {
        const std::optional<S::Color> fill = FillOf(styles->GetCustomStyle(S::kField, u"Callout"));
        ASSERT_TRUE(fill);
        EXPECT_NEAR(fill->red, 0, 0.01);
        EXPECT_NEAR(fill->green, 0xBA / 255.0, 0.01);
        EXPECT_NEAR(fill->blue, 0xFB / 255.0, 0.01);
        EXPECT_EQ(styles->GetCustomStyles().size(), 1u);
    }

    const IImage::Ptr given = Picture("named-styles-1.png"), redefined = Picture("named-styles-2.png");
    ASSERT_TRUE(given && redefined);
    for (int top : {80, 110}) {
        EXPECT_GT(FieldShare(*given, top, IsYellow), 60) << top;
        EXPECT_GT(FieldShare(*redefined, top, IsBlue), 60) << top;
    }
    EXPECT_EQ(FieldShare(*redefined, 140, IsBlue), 0);

    ASSERT_EQ(Play("named-styles-kept.txt"), 0);
    for (const char* name : {"named-styles-kept.png", "named-styles-kept-layout.png"}) {
        const IImage::Ptr kept = Picture(name);
        ASSERT_TRUE(kept) << name;
        for (int top : {80, 110})
            EXPECT_GT(FieldShare(*kept, top, IsBlue), 60) << name << " " << top;
    }
}

// The context menu gives Company the style; renamed, all three fields keep
// it under the new name; deleted, they show the theme's white; undone, the
// style and the three fields using it come back, as the file keeps them.
// The theme keeps the style under the name it was saved with, which the
// layout's copy marks deleted.
TEST_F(NamedStylesRun, AStyleGivenRenamedDeletedAndTheDeletionUndone) {
    ASSERT_EQ(Play("named-styles.txt"), 0);
    ASSERT_EQ(Play("named-styles-edit.txt"), 0);
    const Saved saved = ReadContacts(Copy());
    ASSERT_TRUE(saved.read);
    for (int top : {80, 110, 140}) {
        ASSERT_TRUE(saved.fields.contains(top)) << top;
        EXPECT_EQ(saved.fields.at(top).styleName, u"Highlight") << top;
    }
    EXPECT_NE(saved.layoutStyles.GetCustomStyle(S::kField, u"Highlight"), nullptr);
    EXPECT_EQ(saved.layoutStyles.GetCustomStyle(S::kField, u"Callout"), nullptr);
    EXPECT_TRUE(saved.layoutStyles.IsDeleted(S::kField, u"Callout"));
    EXPECT_NE(saved.themeStyles.GetCustomStyle(S::kField, u"Callout"), nullptr);

    const IImage::Ptr given = Picture("named-styles-edit-1.png"),
                      deleted = Picture("named-styles-edit-2.png"),
                      undone = Picture("named-styles-edit-3.png");
    ASSERT_TRUE(given && deleted && undone);
    for (int top : {80, 110, 140}) {
        EXPECT_GT(FieldShare(*given, top, IsBlue), 60) << top;
        EXPECT_EQ(FieldShare(*deleted, top, IsBlue), 0) << top;
        EXPECT_GT(FieldShare(*undone, top, IsBlue), 60) << top;
    }
}

/// What the saved Contacts layout keeps of its background's and its body's
/// styles.
struct SavedHeld {
    Quarn::unistring backgroundName, bodyName, alternateName;
    bool backgroundOwnEmpty{false}, read{false};
    Quarn::ThemeDef layoutStyles;
};

SavedHeld ReadHeldStyles(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    SavedHeld saved;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", key)) {
        Quarn::OVLayout layout(file->GetLayoutCatalog(), key);
        if (!layout.Open().IsError()) {
            saved.backgroundName = layout.GetBackgroundStyleName();
            saved.backgroundOwnEmpty = layout.GetBackgroundStyle().IsEmpty();
            Quarn::LayoutPartList& parts = layout.GetPartList();
            if (const Quarn::LayoutPart* body = parts.GetPart(parts.FindPart(Quarn::LayoutPart::kBodyPart))) {
                saved.bodyName = body->GetStyleName();
                saved.alternateName = body->GetAlternateStyleName();
            }
            saved.read = !Quarn::ThemeDef::ReadLayoutTheme(layout, saved.layoutStyles).IsError();
        }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return saved;
}

// The background's yellow lives in its named style "Backdrop", not in its
// own values: it shows right of and below the parts, goes with the deleted
// style and comes back with Undo. The body's style "Band", renamed
// "Stripe", names the body and its alternate rows, and the layout's styles
// hold a look of that name for both, none under the old name.
TEST_F(NamedStylesRun, TheBackgroundAndABodyTakeNamedStylesThatAreKept) {
    ASSERT_EQ(Play("named-styles-parts.txt"), 0);
    const IImage::Ptr made = Picture("named-styles-parts-1.png"), deleted = Picture("named-styles-parts-2.png"),
                      undone = Picture("named-styles-parts-3.png");
    ASSERT_TRUE(made && deleted && undone);
    for (const auto& [x, y] : {std::pair{1000, 300}, std::pair{300, 630}}) {
        EXPECT_TRUE(IsYellow(made->GetPixel(x, y))) << x << "," << y;
        EXPECT_FALSE(IsYellow(deleted->GetPixel(x, y))) << x << "," << y;
        EXPECT_TRUE(IsYellow(undone->GetPixel(x, y))) << x << "," << y;
    }
    const SavedHeld saved = ReadHeldStyles(Copy());
    ASSERT_TRUE(saved.read);
    EXPECT_EQ(saved.backgroundName, u"Backdrop");
    EXPECT_TRUE(saved.backgroundOwnEmpty);
    const std::optional<S::Color> fill = FillOf(saved.layoutStyles.GetCustomStyle(S::kLayoutBackground, u"Backdrop"));
    ASSERT_TRUE(fill.has_value());
    EXPECT_NEAR(fill->blue, 0.2, 0.01);
    EXPECT_EQ(saved.bodyName, u"Stripe");
    EXPECT_EQ(saved.alternateName, u"Stripe");
    EXPECT_TRUE(saved.layoutStyles.HasCustomStyle(S::kBodyPart, u"Stripe"));
    EXPECT_TRUE(saved.layoutStyles.HasCustomStyle(S::kAlternateBodyPart, u"Stripe"));
    EXPECT_FALSE(saved.layoutStyles.HasCustomStyle(S::kBodyPart, u"Band"));
    EXPECT_FALSE(saved.layoutStyles.HasCustomStyle(S::kAlternateBodyPart, u"Band"));
}

} // namespace
