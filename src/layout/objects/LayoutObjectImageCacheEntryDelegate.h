#pragma once

#include "layout/render/boxes/AbstractImageCacheEntryDelegate.h"

class CSSBlockView;
class DSDocWindow;
class FieldTextView;
class LayoutObjectView;

namespace Quarn {
class LayoutObject;
}

/// The image-cache answers for an object view's box: its bounds, its own
/// style in the behaviour's state, its self (outer) and inner block views,
/// and the bands a stretch must keep, widened by what the box casts beyond
/// itself. Holds its object and view without owning them and must not outlive
/// the view.
class LayoutObjectImageCacheEntryDelegate : public AbstractImageCacheEntryDelegate {
public:
    LayoutObjectImageCacheEntryDelegate(Quarn::LayoutObject* object, LayoutObjectView* view)
        : mObject(object), mView(view) {}

    Quarn::CoordRect GetBounds() const override;
    Quarn::OVStyle::Component GetComponent() const override { return Quarn::OVStyle::kSelf; }
    IView* GetView() const override;
    IView* GetSecondView() const override;
    bool KeepsColors() const override { return IsInButtonGroup(); }
    const Quarn::IStyle* GetStyle() const override;
    Quarn::OVStyle::State GetState() const override;
    bool SuppressesUniformBorder() const override;
    bool SuppressesHairlineInset() const override { return false; }
    bool UsesUniformBorder() const override;
    bool ShowsShadows() const override { return AllowsShadow(); }
    int32_t GetFillKind(const StyleConverter& converter) const override;
    IView* GetRenderView() const override;

    /// The block view that carries the box the picture shows: the view's
    /// self block, unless a kind draws its box on another view's.
    virtual CSSBlockView* GetOuterBlockView() const;
    CSSBlockView* GetInnerBlockView() const;
    /// The object lies inside a group that acts as one button.
    bool IsInButtonGroup() const;
    bool IsInHeaderFooterOrNavigationPart() const;
    bool IsPartBackground() const { return false; }
    DSDocWindow* GetDocWindow() const;
    bool AllowsShadow() const;
    bool AllowsStretching() const { return true; }
    /// 1 and 2 stretch along one axis (see GetStretchDirection); 3 keeps the
    /// picture at the size it was made.
    virtual int32_t GetStretchMode(const StyleConverter& converter) const;

    /// The box's own bands, each at least as wide as what the self and inner
    /// blocks reach beyond the view on that side, and wider by what the box's
    /// effects (its drop shadow) cast beyond the block rectangle.
    StretchInsets GetStretchInsets() const override;

protected:
    Quarn::LayoutObject* GetObject() const { return mObject; }
    LayoutObjectView* GetObjectView() const { return mView; }

private:
    Quarn::LayoutObject* mObject{nullptr};
    LayoutObjectView* mView{nullptr};
};

/// A field's answers: its bands also keep the icon (else the scroll-bar
/// track) whole, and a field drawn with active borders, an icon or a scroll
/// bar stretches less freely.
class FieldImageCacheEntryDelegate : public LayoutObjectImageCacheEntryDelegate {
public:
    FieldImageCacheEntryDelegate(Quarn::LayoutObject* object, FieldTextView* view);

    int32_t GetStretchMode(const StyleConverter& converter) const override;
    StretchInsets GetStretchInsets() const override;

private:
    FieldTextView* mField{nullptr};
};
