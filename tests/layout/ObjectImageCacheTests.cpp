// Object views kept as pictures: what is drawn from the picture, when the
// view draws directly instead, and the bands a stretch of the picture keeps.
#include "ObjectViewFixture.h"

#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/OptionFieldLayoutObjectView.h"
#include "layout/objects/TextLayoutObjectView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <vector>

using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

class ObjectImageCacheTest : public ObjectViewFixture {
protected:
    /// A view of a new object of the kind, laid out under the root.
    template <typename View>
    View* Show(LayoutObject& object) {
        auto* view = new View(*window, object.GetKey(), Quarn::KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        view->SetControlViewFactory(&GetSharedControlViewFactory());
        view->InitWithBehavior(nullptr, nullptr, &manager);
        view->SyncFrameWithObject();
        view->BuildSubviewsIfNeeded();
        view->LayoutIfNeeded(true);
        return view;
    }
    LayoutObject& AddText(const CoordRect& bounds) {
        LayoutObject* text = window->GetLayout()->AddObject(LayoutObject::kTextObject, bounds);
        EXPECT_NE(text, nullptr);
        return *text;
    }
    /// The layout's theme gives objects of the kinds a solid 2-wide border
    /// on every side and a fill; `shadowed` also casts a drop shadow 8 right
    /// and 6 down.
    void SetBoxes(std::initializer_list<int32_t> kinds, int32_t shadowed = 0) {
        Quarn::ThemeDef theme;
        ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*window->GetLayout(), theme).IsError());
        for (int32_t kind : kinds) {
            OVStyle& style = theme.EditStyle(kind);
            style.Set(OVStyle::kBackgroundColor, OVStyle::Color{0.9f, 0.8f, 0.2f, 1});
            for (auto [color, line, width] :
                 {std::tuple{OVStyle::kBorderTopColor, OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth},
                  std::tuple{OVStyle::kBorderRightColor, OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth},
                  std::tuple{OVStyle::kBorderBottomColor, OVStyle::kBorderBottomStyle,
                             OVStyle::kBorderBottomWidth},
                  std::tuple{OVStyle::kBorderLeftColor, OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth}}) {
                style.Set(color, OVStyle::Color{0.1f, 0.2f, 0.6f, 1});
                style.Set(line, int32_t(OVStyle::kBorderSolid));
                style.Set(width, OVStyle::Length::Pixels(2));
            }
            if (kind == shadowed)
                style.Set(OVStyle::kBoxShadow,
                          std::vector{OVStyle::Shadow{OVStyle::kShadowOn, false, {0, 0, 0, 0.5f},
                                                      OVStyle::Length::Pixels(8), OVStyle::Length::Pixels(6),
                                                      OVStyle::Length::Pixels(0), OVStyle::Length::Pixels(0)}});
        }
        ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*window->GetLayout(), theme).IsError());
    }
    /// The view and its blocks drawn onto a white canvas the size of the root.
    static std::vector<uint32_t> Picture(IView& view) {
        const IImage::Ptr image = IImage::CreateWithSize(240, 120);
        {
            RasterGraphics graphics(image.get());
            graphics.SetFillColor(igColor::kWhite);
            graphics.FillRect({0, 0, 240, 120});
            graphics.Translate(view.GetFrame().x, view.GetFrame().y);
            view.Draw(graphics, view.GetBounds());
        }
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 240; ++x)
                pixels.push_back(image->GetPixel(x, y));
        return pixels;
    }
};

// An unchanged text object drawn again is copied from its kept picture; a
// change of its content makes the picture stale and the next drawing makes a
// new one; a view whose blocks await layout lets the picture go and draws
// directly, and all three drawings look the same.
TEST_F(ObjectImageCacheTest, AnUnchangedObjectIsDrawnAgainFromItsPicture) {
    SetBoxes({LayoutObject::kTextObject});
    LayoutObject& object = AddText({10, 10, 120, 40});
    auto* view = Show<TextLayoutObjectView>(object);
    ASSERT_TRUE(view->CanCacheImage());
    EXPECT_EQ(view->GetImageCacheEntry(), nullptr);

    const std::vector<uint32_t> first = Picture(*view);
    ASSERT_TRUE(std::any_of(first.begin(), first.end(), [](uint32_t p) { return p != 0xFFFFFFFFu; }))
        << "the box is drawn";
    const ImageCacheEntry* entry = view->GetImageCacheEntry();
    ASSERT_NE(entry, nullptr);
    const IImage* kept = entry->GetImage();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(view->GetImageCacheKey().empty()) << "an object view's picture is its own";

    EXPECT_EQ(Picture(*view), first);
    EXPECT_EQ(view->GetImageCacheEntry(), entry);
    EXPECT_EQ(entry->GetImage(), kept) << "the second drawing is taken from the picture";

    view->NeedsDisplay(true);
    EXPECT_EQ(entry->GetImage(), nullptr) << "a content change makes the picture stale";
    EXPECT_EQ(Picture(*view), first);
    EXPECT_NE(entry->GetImage(), nullptr);

    view->RequestBlockLayout(true, false);
    EXPECT_EQ(Picture(*view), first);
    EXPECT_EQ(view->GetImageCacheEntry(), nullptr) << "drawn directly while its blocks await layout";
}

// Which views are kept as pictures: those whose kind answers a delegate and
// may be cached; the others draw directly each time.
TEST_F(ObjectImageCacheTest, OnlyViewsWithADelegateThatMayBeCachedKeepAPicture) {
    LayoutObject& text = AddText({10, 10, 120, 40});
    LayoutObject* line = window->GetLayout()->AddObject(LayoutObject::kLineObject, {10, 60, 120, 1});
    LayoutObject* options = window->GetLayout()->AddObject(LayoutObject::kFieldObject, {10, 70, 120, 40});
    ASSERT_NE(line, nullptr);
    ASSERT_NE(options, nullptr);
    struct Case {
        const char* name;
        LayoutObjectView* view;
        bool kept;
    };
    const Case cases[] = {
        {"text object", Show<TextLayoutObjectView>(text), true},
        {"line without a delegate", Show<LayoutObjectView>(*line), false},
        {"option set that may not be cached", Show<OptionFieldLayoutObjectView>(*options), false},
    };
    for (const Case& c : cases) {
        Picture(*c.view);
        EXPECT_EQ(c.view->GetImageCacheEntry() != nullptr, c.kept) << c.name;
    }
}

// The bands a stretch keeps: the box's own border, and on the sides a drop
// shadow reaches beyond the block, what it casts there.
TEST_F(ObjectImageCacheTest, ADropShadowWidensTheBandsOnTheSidesItReaches) {
    SetBoxes({LayoutObject::kTextObject, LayoutObject::kRectangleObject}, LayoutObject::kRectangleObject);
    LayoutObject& plain = AddText({10, 10, 120, 40});
    LayoutObject* shadowed = window->GetLayout()->AddObject(LayoutObject::kRectangleObject, {10, 60, 120, 40});
    ASSERT_NE(shadowed, nullptr);
    auto* plainView = Show<TextLayoutObjectView>(plain);
    auto* shadowedView = Show<LayoutObjectView>(*shadowed);
    using Insets = AbstractImageCacheEntryDelegate::StretchInsets;
    const Insets bare = LayoutObjectImageCacheEntryDelegate(&plain, plainView).GetStretchInsets();
    EXPECT_EQ(bare, (Insets{2, 2, 2, 2})) << bare.top << " " << bare.right << " " << bare.bottom << " " << bare.left;

    const Insets cast = LayoutObjectImageCacheEntryDelegate(shadowed, shadowedView).GetStretchInsets();
    EXPECT_EQ(cast.right, bare.right + 8);
    EXPECT_EQ(cast.bottom, bare.bottom + 6);
    EXPECT_EQ(cast.top, bare.top) << "the shadow falls down and right only";
    EXPECT_EQ(cast.left, bare.left);
}

} // namespace
