#pragma once

#include "basekit/unistring.h"
#include "layout/objects/ChartSeries.h"
#include "viewkit/BaseView.h"

class ExternalLayoutObjectView;
namespace Quarn {
class DBData;
}

/// The view inside an external layout-object view that shows its component
/// (a web viewer's page, a chart). The owner places it over its content box
/// and tells it when to reload; clicks go to the owner, whose behaviour
/// decides what they do. Every answer here is the one of a component that
/// offers nothing of its own.
class ExternalChildView : public BaseBackedView {
public:
    void SetOwner(ExternalLayoutObjectView* owner);
    ExternalLayoutObjectView* GetOwner() const;

    /// The tip at the point (this view's coordinates); empty: the owner's.
    virtual Quarn::unistring GetToolTipAt(Quarn::CoordPoint /*point*/) const { return {}; }
    virtual void CopyCurrentAddress(Quarn::DBData& out);
    virtual void CopyPageContent(Quarn::DBData& out);
    /// The owner's record or data changed; `reload` asks the component to
    /// load again rather than keep what it shows.
    virtual void Update(bool /*reload*/) {}
    virtual void RefreshPlaceholder() {}
    virtual void ReleaseFocus() {}
    virtual void* GetNativeWindow() const { return nullptr; }
    virtual bool TakeFocus() { return false; }
    /// A click the owner's behaviour hands on once the object is entered
    /// (`event.location` in this view's coordinates); true when taken.
    virtual bool ReceiveClick(const ViewEvent& /*event*/) { return false; }

    /// The owner takes the pointer.
    IView* HitTest(Quarn::CoordPoint /*point*/) override { return nullptr; }

private:
    ViewID mOwner{0};
};

/// What a web viewer shows until the browser control is there: its kind's
/// name, greyed, over the object's box. It loads nothing, so it says nothing
/// of a page.
class WebViewerPlaceholderView : public ExternalChildView {
public:
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
};

/// Makes the child that shows a web viewer's page or an interactive
/// container's content; the browser control's subsystem registers one.
/// Without one, web viewers show the placeholder.
class IExternalChildFactory {
public:
    virtual ~IExternalChildFactory() = default;
    /// A new child (held by the caller), or none to take the placeholder.
    virtual ExternalChildView* CreateWebViewerChild(ExternalLayoutObjectView& owner) = 0;

    static void Register(IExternalChildFactory* factory);
    static IExternalChildFactory* Get();
};

/// The child of a chart: the chart drawn from the found set of its owner's
/// window as the chart's object says (bar, line or pie), its data taken
/// afresh at each update; a chart whose data fails shows the error in its
/// place. It keeps every answer of the plain child (no tip of its own).
class ChartView : public ExternalChildView {
public:
    void Update(bool reload) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// Drawn afresh each time from the points it holds.
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

    const ChartSeries& GetSeries() const { return mSeries; }
    /// The chart's kind as last taken from its object; 0 for one not known.
    uint8_t GetKind() const { return mKind; }

    /// The colour of the nth point: bars, slices and the line's dots.
    static igColor PointColor(size_t index);

private:
    void DrawBars(IGraphics& graphics, const Quarn::CoordRect& plot) const;
    void DrawLine(IGraphics& graphics, const Quarn::CoordRect& plot) const;
    void DrawPie(IGraphics& graphics, const Quarn::CoordRect& area) const;
    void DrawMessage(IGraphics& graphics, const Quarn::unistring& text) const;

    ChartSeries mSeries;
    Quarn::unistring mTitle;
    uint8_t mKind{0};
    bool mLoaded{false};
};
