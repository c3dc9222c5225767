#pragma once

#include "layout/objects/IInteractiveTextLayoutObjectView.h"
#include "layout/objects/ITextBaselineAlignable.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/FieldBitmapCache.h"
#include "viewkit/IAutomationPatterns.h"

#include <memory>

class IconBlockView;
class OVScrollBar;
class SearchGlassView;
class TextView;
class XInteractiveText;
struct ProxyText;
namespace Quarn {
class FieldLayoutObject;
}

/// The view of a field shown as text: an edit box, a list or a calendar. It
/// shows the field's value through a text view that sits in its text block,
/// an icon block at its right for lists and calendars, an optional vertical
/// scroll bar, and in find mode a badge in empty fields. Whenever its look is
/// described by the cache key it draws from the window's field bitmap cache.
class FieldTextView : public LayoutObjectView,
                      public IInteractiveTextLayoutObjectView,
                      public ITextViewTextObjectProvider,
                      public ITextBaselineAlignable,
                      public IAutomationValuePattern {
public:
    /// Field flag words (FieldLayoutObject::GetFieldFlags).
    static constexpr uint32_t kVerticalScrollBarFieldFlag = 0x100;
    static constexpr uint32_t kIconFieldFlag = 0x400;
    static constexpr uint32_t kOverlayScrollBarFieldFlag = 0x40000;
    /// Object flag: the object has conditional formatting.
    static constexpr uint32_t kConditionalFormatObjectFlag = 0x1;
    /// Conditional-format entry flags that put a colour into the cache key.
    static constexpr uint32_t kFormatAppliesFlag = 0x1;
    static constexpr uint32_t kFormatSelfColorFlag = 0x4;
    static constexpr uint32_t kFormatIconColorFlag = 0x80;
    /// Scroll-bar kinds asked of CreateScrollBar.
    static constexpr int32_t kThemedScrollBar = 2;
    static constexpr int32_t kOverlayScrollBar = 3;
    /// The colour a key carries where no conditional colour applies.
    static constexpr igColor kNoKeyColor{0, 0, 0, 0.0078125f};
    /// Width of the icon or scroll-bar strip when the style gives none.
    static constexpr Quarn::Coord kDefaultStripWidth = 16;
    /// Key flag-word bits.
    static constexpr uint32_t kKeyActiveBordersBit = 0x1;
    static constexpr uint32_t kKeyBordersAndBackgroundBit = 0x2;
    static constexpr uint32_t kKeyEmptyTableCellBit = 0x4;
    /// The row under the field is the current row, an alternate row.
    static constexpr uint32_t kKeyCurrentRowBit = 0x8;
    static constexpr uint32_t kKeyAlternateRowBit = 0x10;

    using LayoutObjectView::LayoutObjectView;
    ~FieldTextView() override;

    /// To assistive tools: an edit box (6), a drop-down list (7), a pop-up
    /// menu (8), a calendar (14), an empty table cell (6), else text (1).
    int32_t Automation_GetViewType() const override;
    /// The value as the field shows it.
    std::string Automation_GetValue() override;
    /// Read-only where the field takes no entry in the window's mode.
    bool Automation_IsReadOnly() override;
    /// Enters the field, replaces its whole text and leaves it, saving, as a
    /// person typing it would; false, with nothing changed, when the field
    /// takes no entry or the value is refused.
    bool Automation_SetValue(const std::string& value) override;
    /// A field that takes entry takes the focus by being entered, as a click
    /// into it does; it has the focus while the entry is in it.
    bool Automation_CanReceiveKeyboardFocus() const override;
    bool Automation_HasFocus() override;
    bool Automation_SetFocus() override;

    // Layout-object view operations.
    void NeedsDisplay(bool contentChanged = true) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    LayoutObjectView* CreateClone() override;
    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override;
    CSSBlockView* BuildSubviews() override;
    bool IsTableViewBodyCell() override;
    void OnRecordDataChanged() override;
    IView* GetTextObject() override;
    void LayoutContents(const Quarn::CoordRect& bounds) override;
    void LayoutIfNeeded(bool force) override;
    Quarn::CoordRect GetContentRect(Quarn::CoordRect* frame, bool flag) override;
    void SetRepetitionEdges(bool first, bool last) override;
    IView* GetComponentViewAndRect(Quarn::CoordRect& rect, Component component) override;
    IView* GetTextView() override;
    /// Printed text adjusts to the page unless the field does not print, is
    /// hidden by its condition or is turned.
    bool IsPrintTextAdjustable() override;
    /// A page break through the field's first line leaves the whole field to
    /// the next page: on this one it is hidden, box and all.
    void AdjustForPageBreak(Quarn::Coord y) override;
    /// A pan over a field whose text scrolls moves the text with the finger.
    bool OnGesture(const ViewEvent& event) override;
    const void* GetAuxiliaryState() override { return mAuxiliaryState; }
    void SetAuxiliaryState(const void* value) override;
    void UpdateContentFrame() override;
    void HandleViewMessage(uint64_t message) override;
    void InitWithBehavior(std::shared_ptr<LayoutObjectBehavior> behavior, ILayoutObjectViewDelegate* delegate,
                          LayoutObjectRenderProxyManager* manager) override;

    // Block-host answers that differ for empty table cells.
    bool GetBackgroundColorOverride(Component component, State state, igColor& color) override;
    bool HasBorderColorOverride(Component component, State state) override;
    igColor GetBorderColorOverride(Component component, State state) override;
    void PlaceShadowView(IView* view, CSSBlockView* block) override;

    // Interactive text.
    void SetTextView(TextView* view);
    bool IsInteractiveTextEnabled() override;
    CSSBlockView* GetTextBlockView() const override { return mTextBlock; }
    void SetTextViewInCharge(bool inCharge) override { mTextViewInCharge = inCharge; }
    bool IsTextViewInCharge() const override { return mTextViewInCharge; }
    /// A field edited as text floats as an interactive copy of this view.
    LayoutObjectView* GetEditView() override;
    void ReloadText() override;
    IconBlockView* GetIconBlockView() const { return mIconBlock; }
    CSSBlockView* GetScrollBarTrackBlockView() const { return mScrollBarTrackBlock; }
    OVScrollBar* GetScrollBar() const { return mScrollBar; }
    SearchGlassView* GetSearchGlassView() const { return mSearchGlass; }
    bool HasIcon() const { return mHasIcon; }
    /// The first text baseline in this view's coordinates; false without one.
    bool GetFirstBaseline(Quarn::CoordPoint& point) override;
    /// The height of the text's first line; 0 when there is no text to ask.
    Quarn::Coord GetFirstLineHeight();
    /// Where the text view shows the text, in this view's coordinates; the
    /// active text takes the same place, so the text stays put when edited.
    Quarn::CoordRect GetTextFrame() const;

    // The text handed to the text view.
    bool IsProvidingText() const override;
    XText* AcquireTextObject() override;
    void ReleaseTextObject(XText* text) override;

    // Own operations.
    void UpdateFindBadge();
    /// The text to show and whether it is the placeholder; an empty table cell shows none.
    void GetDisplayText(Quarn::unistring& text, bool& placeholder);
    /// The same, kept by the render proxy until its next fetch.
    /// With `styles`, also the look the value keeps of its own (none for a placeholder).
    const Quarn::unistring& DisplayText(bool& placeholder, const Quarn::DBTextStyles** styles = nullptr);
    /// A number that does not fit its view on one line shows "?" in its
    /// place: a number field whose view is lower than 1.75 lines and whose
    /// text breaks into several lines, except pop-up menus and layout mode.
    static bool ShowsOverflowMark(int32_t dataType, int32_t displayType, bool layoutMode,
                                  Quarn::Coord viewHeight, Quarn::Coord lineHeight, size_t lineCount);
    void BuildBitmapCacheKey(FieldBitmapKey& key);
    bool UpdateBitmapCacheEntry();
    bool NeedsLiveDrawing();
    bool CanUseBitmapCache();
    void SetScrollBarEnabled(bool enabled);
    void ForwardScrollWheel(const ViewEvent& event);

    bool PutsSelfColorInKey() const { return mSelfColorInKey; }
    bool PutsIconColorInKey() const { return mIconColorInKey; }
    const FieldBitmapKey& GetLastCacheKey() const { return mLastCacheKey; }
    FieldBitmapEntry* GetCacheEntry() const { return mCacheEntry; }

private:
    const Quarn::FieldLayoutObject* GetFieldObject() const;
    bool IsEmptyTableCell() const;
    int32_t FieldDataType() const;
    bool IsActiveObject() const;
    CSSBlockView* MakeFieldBlock(Component component);
    /// The two areas inside a field box of that size, from its top left:
    /// the strip for the icon or scroll bar at the right, within the style's
    /// borders, and the text block's area left of it, within the borders
    /// and padding (borders only in a table cell). Text never reaches the
    /// field's border, and is clipped to its area.
    struct FieldAreas {
        Quarn::CoordRect text;
        Quarn::CoordRect strip;
    };
    FieldAreas ComputeFieldAreas(Quarn::CoordSize size);
    /// Places the text, icon and scroll-bar blocks inside the inner block.
    void LayoutFieldBlocks();
    Quarn::Coord StripWidth(Component component);
    FieldBitmapCache* GetBitmapCache() const;
    void ReleaseCacheEntry();

    const void* mAuxiliaryState{nullptr};
    SearchGlassView* mSearchGlass{nullptr};
    bool mHasIcon{false};
    TextView* mTextView{nullptr};
    bool mTextViewInCharge{true};
    CSSBlockView* mTextBlock{nullptr};
    IconBlockView* mIconBlock{nullptr};
    CSSBlockView* mScrollBarTrackBlock{nullptr};
    OVScrollBar* mScrollBar{nullptr};
    FieldBitmapKey mLastCacheKey;
    FieldBitmapEntry* mCacheEntry{nullptr};
    bool mUpdatingCache{false};
    /// While the window's pass draws the view: whether it shows the whole
    /// visible part of the view, so that a picture made now is seen whole.
    bool mPassShowsWhole{false};
    /// The graphics the view tree draws this view with while it does (its
    /// picture, if it keeps one, is drawn with another); null meanwhile.
    const IGraphics* mDrawnWith{nullptr};
    bool mSelfColorInKey{false};
    bool mIconColorInKey{false};
    /// The text lent to the text view while it draws or measures; owned.
    XText* mProvidedText{nullptr};
    /// The value's own look as the provided text shows it.
    Quarn::DBTextStyles mShownStyles;
};
