#pragma once

#include "layout/objects/ITextBaselineAlignable.h"
#include "layout/objects/ITextViewDelegate.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/LayoutObjectView.h"
#include "viewkit/IAutomationPatterns.h"

class TextView;
class XText;

/// The view of a text object: its text, merge fields filled in for the
/// record outside layout mode, shown by a text view in its text block.
/// Outside layout mode the view follows its text's size as the text view
/// reports it, within its row.
class TextLayoutObjectView : public LayoutObjectView,
                             public ITextViewTextObjectProvider,
                             public ITextViewDelegate,
                             public ITextBaselineAlignable,
                             public IAutomationValuePattern {
public:
    using LayoutObjectView::LayoutObjectView;
    ~TextLayoutObjectView() override;

    // Layout-object view operations.
    LayoutObjectView* CreateClone() override;
    CSSBlockView* BuildSubviews() override;
    void ResizeObjectBy(const Quarn::CoordRect& bounds, int32_t a, int32_t b, bool skip, bool keep) override;
    IView* GetTextObject() override;
    void Restyle() override;
    void LayoutContents(const Quarn::CoordRect& bounds) override;
    IView* GetTextView() override;
    void UpdateContentFrame() override;
    void HandleViewMessage(uint64_t message) override;
    void NeedsDisplay(bool contentChanged = true) override;
    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override;

    void SetTextView(TextView* view);
    TextView* GetOwnTextView() const { return mTextView; }
    bool GetFirstBaseline(Quarn::CoordPoint& point) override;
    CSSBlockView* GetTextBlockView() const { return mTextBlock; }
    /// What the view shows: the proxy's display text (merge fields filled).
    Quarn::unistring GetDisplayText();
    /// To assistive tools a text (type 1) named and valued by what it shows
    /// (its accessibility title where it shows nothing); left out inside a
    /// group, which speaks for its members.
    int32_t Automation_GetViewType() const override { return 1; }
    bool Automation_IsIgnored() const override;
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override;
    std::string Automation_GetValue() override { return GetDisplayText().ToUTF8(); }
    bool Automation_IsReadOnly() override { return true; }
    bool Automation_SetValue(const std::string&) override { return false; }

    /// Whether the view may follow its text's size now: outside layout
    /// mode, in a live view tree, with its object.
    bool MayResizeToText();

    // The text handed to the text view.
    bool IsProvidingText() const override { return true; }
    XText* AcquireTextObject() override;
    void ReleaseTextObject(XText* text) override;

    // Text view delegate.
    Quarn::Coord TextHeightChanged(Quarn::Coord height) override;
    Quarn::Coord TextWidthChanged(Quarn::Coord width, int32_t alignment) override;
    IView* GetRowView() override;
    void GetBackgroundColor(igColor& color) override;
    bool ShouldHandleMouseEvent(const ViewEvent* event) override;
    // A label's text is never edited here: clicks and selections in it mean nothing.
    void OnTextMouseUp() override {}
    void OnTextSelectionChanged() override {}

private:
    /// The horizontal and vertical room the style leaves around the text.
    Quarn::CoordSize ContentInsets();
    /// Takes the new frame and lays the text out in it.
    void ApplyTextFrame(const Quarn::CoordRect& frame);

    TextView* mTextView{nullptr};
    CSSBlockView* mTextBlock{nullptr};
    /// The text lent to the text view while it draws or measures; owned.
    XText* mProvidedText{nullptr};
    /// Set while the view takes its text's size: the layout that follows
    /// reports the size just taken, which changes nothing.
    bool mResizingToText{false};
};
