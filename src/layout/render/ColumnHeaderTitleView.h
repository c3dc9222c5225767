#pragma once

// The title of a table-view column header: a small layout-object view bound
// to the column's field object, so that the title takes part in the window's
// active object. A double-click starts editing the title; while it is edited
// the view shows a white edit frame and the title follows what is typed, with
// its selection highlighted and the caret where the typing goes.

#include "basekit/unistring.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "platkit/XText.h"
#include "viewkit/TextShaping.h"

#include <functional>
#include <memory>
#include <string_view>

class CVColumnHeaderCellView;
class CVColumnHeaderLayoutObjectView;
class TextView;
namespace Quarn {
class OVLayout;
}

/// What the title does as a layout object: nothing of a field's own. It
/// stands for the column's field object and tells whether that column's
/// title is the window's active object.
class CVColumnHeaderObjectBehavior : public LayoutObjectBehavior {
public:
    CVColumnHeaderObjectBehavior(CVColumnHeaderLayoutObjectView* view, DSDocWindow* window,
                                 const Quarn::LayoutObject* object, CVColumnHeaderCellView* cell);

    /// The base's view, or the title view it was made with.
    LayoutObjectView* GetView() const override;
    CVColumnHeaderLayoutObjectView* GetTitleView() const;
    CVColumnHeaderCellView* GetCell() const;
    Quarn::CoordRect GetBounds() override;
    State GetState() const override { return Quarn::OVStyle::kNormal; }
    bool DrawsComponent(Component component) override { return component != Quarn::OVStyle::kBaseline; }
    /// A double-click: the focus state follows whether the column's title is
    /// already being edited, and the view is asked to begin editing. True.
    bool BeginEditing(const ViewEvent* event);
    /// The window's active object is this column's title: the column's
    /// object entered by the column headers.
    bool IsBeingEdited() const;

    // The title view routes the mouse itself (to the cell, or to the title
    // being edited); the behaviour takes nothing.
    bool ShouldPassEventToParent(Quarn::CoordPoint) override { return true; }
    bool PassesEventsThrough(Quarn::CoordPoint) override { return false; }
    bool CanEnterObject(const ViewEvent*) override { return false; }
    bool OnMouseDown(const ViewEvent&) override { return false; }
    bool OnMouseUp(const ViewEvent&) override { return false; }
    void HandleDrag(Quarn::CoordPoint, Quarn::CoordPoint, uint64_t) override {}
    void OnMouseDragBegin(const ViewEvent&) override {}
    void OnMouseDragEnd(const ViewEvent&) override {}
    void OnMouseEnter(const ViewEvent&) override {}
    void OnMouseLeave(const ViewEvent&) override {}
    bool OnMouseDrag(IView*, const ViewEvent&) override { return false; }

private:
    CVColumnHeaderLayoutObjectView* mTitleView;
    ViewID mCell{0};
};

/// The title view of a column header cell (its parent). Its object is the
/// first object of the layout's body, whose character style every title takes
/// in black; its behaviour stands for the column's own field object. The
/// title is drawn by its text view.
class CVColumnHeaderLayoutObjectView : public LayoutObjectView {
public:
    explicit CVColumnHeaderLayoutObjectView(DSDocWindow& window);
    ~CVColumnHeaderLayoutObjectView() override;

    /// Frames the view, places its text view, and makes its behaviour for
    /// the column's object of the cell (its parent by now).
    void SetupTitleView(const Quarn::CoordRect& frame, LayoutObjectRenderProxyManager* manager);
    /// Makes the text view anew, inset by one at either side.
    void PlaceTitleText();
    /// The title as it fits: a qualified title too wide for the view is shown
    /// from its "::" on, and anything still too wide cut with an ellipsis.
    void SetTitleText(const Quarn::unistring& title);
    const Quarn::unistring& GetTitleText() const { return mTitle; }
    /// The text shown: the title, fitted to the view's width.
    const Quarn::unistring& GetShownText() const { return mShown; }
    /// The font, size, face and colour of the title.
    void SetTitleStyle(const igTextSpan& style);
    const igTextSpan& GetTitleStyle() const { return mStyle; }
    /// The character style of the view's object (the body's first), in black;
    /// in high contrast in the desktop's button text colour. The view's
    /// default without that object.
    igTextSpan ResolveTitleStyle();
    double MeasureTitle() const;
    /// While the column's title is the window's active object.
    bool IsEditing() const;
    TextView* GetTitleTextView() const { return mTextView; }
    CVColumnHeaderCellView* GetCell() const;
    CVColumnHeaderObjectBehavior* GetTitleBehavior() const;

    /// The view's own object, the body's first; its behaviour's is the column's.
    Quarn::LayoutObject* GetLayoutObject() const override;
    /// The object every column's title takes its text style from: the first
    /// object of the layout's body, whatever the column's own field's style.
    static const Quarn::LayoutObject* FindTitleStyleObject(const Quarn::OVLayout& layout);
    using Measure = std::function<double(std::u16string_view)>;
    static Quarn::unistring FitTitle(const Quarn::unistring& title, double width, const Measure& measure);

    /// Starts editing the title; the platform's view does it, this one does nothing.
    virtual void BeginTitleEdit(const ViewEvent* /*event*/) {}
    virtual bool CanEditTitle() const { return false; }

    LayoutObjectView* CreateClone() override;
    /// The other view shares this one's behaviour, takes its frame and its
    /// render-proxy manager, and shows the same title.
    void CopySettingsTo(CVColumnHeaderLayoutObjectView& other);

    void SetFrame(const Quarn::CoordRect& frame) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// The text view takes no event: the title answers for all of it.
    IView* HitTest(Quarn::CoordPoint point) override;
    /// The right button on the title being edited opens its column's menu;
    /// any other press goes to the cell, except on the title being edited.
    bool OnMouseDown(const ViewEvent& event) override;
    /// A double-click with the left button begins editing; anything else goes to the cell.
    bool OnMouseUp(const ViewEvent& event) override;
    /// Drags on the title being edited are consumed; otherwise they go to the cell.
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseEnter(const ViewEvent&) override { return false; }
    bool OnMouseLeave(const ViewEvent&) override { return false; }
    /// A change of its record data shows the title anew; the view's frame is
    /// the cell's, never its object's.
    void HandleViewMessage(uint64_t message) override;

protected:
    /// A new, auto-released text view for the title; none without a factory.
    virtual TextView* MakeTitleTextView();
    /// A new title view of this view's own kind, for a clone.
    virtual CVColumnHeaderLayoutObjectView* NewTitleView(DSDocWindow& window);
    /// The right button on the title being edited: the column's menu at the point.
    virtual void ShowTitleMenu(Quarn::CoordPoint /*point*/) {}

private:
    void SetTextView(TextView* view);
    void Refit();
    /// The character style the title is drawn in.
    XCharStyle TitleCharStyle() const;
    /// While the title is edited its text view shows the active object's
    /// text and selection as an editable text, which draws the selection and
    /// the caret as a field's does; otherwise the fitted title.
    void ShowEditedText();
    double MeasureText(std::u16string_view text) const { return igMeasureText(text, mStyle); }

    TextView* mTextView{nullptr};
    igTextSpan mStyle;
    Quarn::unistring mTitle;
    Quarn::unistring mShown;
    /// The edited title as the text view shows it; the view's own, so that
    /// nothing it draws depends on the active object's lifetime.
    std::unique_ptr<XInteractiveText> mEditText;
};
