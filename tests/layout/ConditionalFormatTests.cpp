/*
 * Checks how a field's conditional formats reach the colours its view reports and the key under
 * which its block view caches a picture. Format builds one rule, SetFormats puts a list of them on
 * the layout object and drops what the render proxy had fetched, and the tests then ask the view
 * for background and icon overrides. The layout object, the view and the shown value are shared
 * through the fixture, so SetUp has to succeed before a test can compare against them.
 */
#include "ObjectViewFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <optional>

using Quarn::ConditionalFormat;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

constexpr OVStyle::Color kRed{1, 0, 0, 1};
constexpr OVStyle::Color kBlue{0, 0, 1, 1};

// Each colour is optional and brings its own flag along with its style entry. Without a colour
// both stay unset, so a format can hold for a record and still leave that colour to the other
// formats.
ConditionalFormat Format(uint8_t test, const Quarn::unistring& constant,
                         std::optional<OVStyle::Color> background,
                         std::optional<OVStyle::Color> icon = std::nullopt) {
    ConditionalFormat format;
    format.test = test;
    format.constant = constant;
    format.flags = ConditionalFormat::kAppliesToObjectStyle;
    if (background) {
        format.flags |= ConditionalFormat::kSetsBackground;
        format.style.Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor, *background);
    }
    if (icon) {
        format.flags |= ConditionalFormat::kSetsIconColor;
        format.style.Set(OVStyle::kIcon, OVStyle::kNormal, OVStyle::kIconColor, *icon);
    }
    return format;
}

// A field of the sample's form shown for the window's record.
class ConditionalFormatTest : public ObjectViewFixture {
protected:
    void SetUp() override {
        ObjectViewFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function; without this check
        // the code below would go on to use a window that may not be there.
        if (HasFatalFailure()) return;
        auto made = std::make_unique<Quarn::FieldLayoutObject>();
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject) {
                made->SetFieldSpec(object->GetFieldSpec());
                break;
            }
        made->SetBounds({10, 10, 120, 20});
        // The object store takes ownership; field only points into it.
        field = &window->GetLayout()->GetObjectStore().Add(std::move(made));
        view = new LayoutObjectView(*window, field->GetKey(), window->GetCursor()->GetRowKey(), 1);
        root->AddChild(view);
        // Drops the creator's own reference. The view stays usable below because root holds it as
        // a child.
        view->Release();
        view->InitWithBehavior(nullptr, nullptr, &manager);
        view->SyncFrameWithObject();
        // The text is read from the sample record, so the formats test against what is really
        // shown.
        value = view->GetRenderProxy()->GetDisplayData().GetAsText();
        ASSERT_FALSE(value.empty()) << "the record shows a value";
    }
    void SetFormats(std::vector<ConditionalFormat> formats) {
        field->SetConditionalFormats(std::move(formats));
        // The formats are set on the layout object, not on the view. Dropping the fetched state
        // makes the next colour query work from the new list.
        view->GetRenderProxy()->ClearFetched();
    }
    // Folds the success flag and the output colour into one optional, so that a single comparison
    // covers both.
    std::optional<igColor> Background(OVStyle::State state = OVStyle::kNormal) {
        igColor color;
        if (!view->GetBackgroundColorOverride(OVStyle::kSelf, state, color)) return std::nullopt;
        return color;
    }

    LayoutObject* field{nullptr};
    LayoutObjectView* view{nullptr};
    Quarn::unistring value;
};

TEST_F(ConditionalFormatTest, TheLastFormatThatHoldsAndSetsTheColourWins) {
    const igColor red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        const char* name;
        std::vector<ConditionalFormat> formats;
        std::optional<igColor> background;
        std::optional<igColor> icon;
    };
    // The two colours are settled separately: when the first format sets a red background and a
    // later one only a blue icon, and both hold, the result is a blue icon on red, not an absent
    // background.
    const Case cases[] = {
        {"no formats", {}, std::nullopt, std::nullopt},
        {"equal to the value", {Format(ConditionalFormat::kEquals, value, kRed)}, red, std::nullopt},
        {"another value",
         {Format(ConditionalFormat::kEquals, u"\u2603none", kRed)},
         std::nullopt,
         std::nullopt},
        {"a value is not empty", {Format(ConditionalFormat::kEmpty, u"", kRed)}, std::nullopt, std::nullopt},
        {"the later of two that hold",
         {Format(ConditionalFormat::kEquals, value, kRed), Format(ConditionalFormat::kNotEquals, u"", kBlue)},
         blue,
         std::nullopt},
        {"a later one without a background",
         {Format(ConditionalFormat::kEquals, value, kRed),
          Format(ConditionalFormat::kContains, value.substr(0, 1), std::nullopt, kBlue)},
         red,
         blue},
        {"a later one that does not hold",
         {Format(ConditionalFormat::kContains, value, kRed), Format(ConditionalFormat::kEmpty, u"", kBlue)},
         red,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFormats(c.formats);
        EXPECT_EQ(Background(), c.background);
        igColor icon;
        const bool hasIcon = view->GetIconColorOverride(OVStyle::kIcon, OVStyle::kNormal, icon);
        EXPECT_EQ(hasIcon ? std::optional<igColor>(icon) : std::nullopt, c.icon);
    }
}

TEST_F(ConditionalFormatTest, APrintedBlankFormAndAFocusStateTakeNoConditionalColour) {
    SetFormats({Format(ConditionalFormat::kEquals, value, kRed, kBlue)});
    // Shows that the format holds at all; otherwise the missing colours below would prove nothing.
    ASSERT_TRUE(Background().has_value());
    igColor color;
    EXPECT_FALSE(Background(OVStyle::kFocus).has_value());
    EXPECT_FALSE(view->GetIconColorOverride(OVStyle::kIcon, OVStyle::kFocus, color));
    for (uint32_t style : {LayoutView::kBlankFormBoxedFlag, LayoutView::kBlankFormUnderlinedFlag}) {
        root->SetPrintFlags(LayoutView::kPrintingFlag | LayoutView::kBlankFormFlag | style);
        EXPECT_FALSE(Background().has_value());
        EXPECT_FALSE(view->GetIconColorOverride(OVStyle::kIcon, OVStyle::kNormal, color));
    }
    // Only the boxed or underlined flag is gone here, so printing a blank form does not by itself
    // suppress the colour.
    root->SetPrintFlags(LayoutView::kPrintingFlag | LayoutView::kBlankFormFlag);
    EXPECT_TRUE(Background().has_value()) << "a blank form that draws its boxes keeps the colours";
}

TEST_F(ConditionalFormatTest, AColourChangeChangesTheBlockViewsImageCacheKey) {
    view->BuildSubviews();
    CSSBlockView* self = view->GetSelfBlockView();
    ASSERT_NE(self, nullptr);
    // Taken before any format is set, as the base that the red key must differ from.
    const Quarn::unistring plain = self->GetImageCacheKey();
    EXPECT_FALSE(plain.empty());
    SetFormats({Format(ConditionalFormat::kEquals, value, kRed)});
    const Quarn::unistring red = self->GetImageCacheKey();
    SetFormats({Format(ConditionalFormat::kEquals, value, kBlue)});
    const Quarn::unistring blue = self->GetImageCacheKey();
    EXPECT_NE(red, plain);
    EXPECT_NE(red, blue);
    EXPECT_NE(self->GetImageCacheKey(), view->GetInnerBlockView()->GetImageCacheKey())
        << "each component keeps its own picture";
}

} // namespace
