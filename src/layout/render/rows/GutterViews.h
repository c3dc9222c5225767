#pragma once

#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <string>

class DSDocWindow;
class PartsView;

/// The look of the row gutter, its cells and the spacers that line the
/// bands up with the rows.
namespace GutterColors {
inline constexpr igColor kLine{0.624f, 0.624f, 0.624f, 1.0f};
inline constexpr igColor kCellLeft{0.882f, 0.882f, 0.882f, 1.0f};
inline constexpr igColor kCurrentCellLeft{0.749f, 0.749f, 0.749f, 1.0f};
inline constexpr igColor kLitCellLeft{0.745f, 0.878f, 0.968f, 1.0f};
inline constexpr igColor kCellRight{0.836f, 0.836f, 0.836f, 1.0f};
inline constexpr igColor kCurrentCellRight{0.705f, 0.705f, 0.705f, 1.0f};
inline constexpr igColor kLitCellRight{0.58f, 0.807f, 0.956f, 1.0f};
inline constexpr igColor kPlusShadow{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr igColor kPlusStroke{0.4f, 0.4f, 0.4f, 1.0f};
inline constexpr igColor kSpacer{0.882f, 0.882f, 0.882f, 1.0f};
inline constexpr igColor kSpacerCorner{0.831f, 0.831f, 0.831f, 1.0f};
inline constexpr igColor kSpacerLine{0.62f, 0.62f, 0.62f, 1.0f};
} // namespace GutterColors

/// The narrow column at the left of list and table view: one cell beside
/// every record row shown, reused by its top as the rows scroll. It is as
/// tall as the document, so it draws directly rather than into a picture.
class CVGutterViewBase : public CVBasic {
public:
    explicit CVGutterViewBase(DSDocWindow& window) : mWindow(window) {}

    DSDocWindow& GetWindow() const { return mWindow; }
    /// Table view leaves the gutter's background to the rows.
    virtual bool IsTableStyle() const = 0;
    /// A new cell, autoreleased.
    virtual class CVGutterCellViewBase* CreateCell();
    /// Places one cell beside every row of the window's row stack.
    void LayoutCells();

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

    /// What assistive tools are told of the gutter.
    bool Automation_IsIgnored() const { return false; }
    int32_t Automation_GetViewType() const { return 0; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const { return "Gutter View"; }
    std::string Automation_GetAutomationDescriptionAsUTF8String() const;

private:
    DSDocWindow& mWindow;
};

/// One cell of the gutter: a bar for the current record in list view, a
/// two-tone selector in table view, a plus beside the new-record row.
class CVGutterCellViewBase : public BaseBackedView {
public:
    /// Binds the cell to a row and takes its state; redrawn when that changed.
    void SetRow(PartsView* row);
    PartsView* GetRow() const { return mRow; }
    bool IsCurrent() const { return mCurrent; }
    bool IsNewRecord() const { return mNewRecord; }
    bool IsPressed() const { return mPressed; }
    /// Only the new-record cell lights up.
    void SetPressedState(bool pressed);

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// Plain list cells share one picture, current ones another.
    Quarn::unistring GetImageCacheKey() const override;

    /// The plus of the new-record cell at scale `s`, centred in `rect`.
    static void DrawPlusMark(IGraphics& graphics, double s, const Quarn::CoordRect& rect);

protected:
    bool IsTableStyle() const;
    double GetGutterScale() const;

private:
    PartsView* mRow{nullptr};
    bool mCurrent{false};
    bool mNewRecord{false};
    bool mPressed{false};
};

/// Fills the corner at the left of a band while the row gutter shows, so the
/// band lines up with the rows; the header's draws the corner of the column
/// headers in table view. It swallows clicks.
class CVGutterSpacer : public CVBasic {
public:
    CVGutterSpacer(DSDocWindow& window, bool headerCorner) : mWindow(window), mHeaderCorner(headerCorner) {}

    void InitWithPositionAndSize(Quarn::CoordPoint origin, Quarn::CoordSize size);
    void SetTopLine(bool on) { mTopLine = on; }
    void SetBottomLine(bool on) { mBottomLine = on; }
    bool HasTopLine() const { return mTopLine; }
    bool HasBottomLine() const { return mBottomLine; }
    /// Left of the band by the gutter's width, as tall as the band.
    void MatchFrameOf(IView* band, Quarn::Coord gutterWidth);

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint point) override;
    bool OnMouseMove(const ViewEvent&) override { return true; }
    bool OnMouseDown(const ViewEvent&) override { return true; }
    bool OnMouseUp(const ViewEvent&) override { return true; }
    /// The corner stays where it is whichever way the records scroll.
    int32_t GetFloatingViewOption() const override { return 3; }

    bool Automation_IsIgnored() const { return false; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const { return "Gutter Spacer View"; }
    std::string Automation_GetAutomationDescriptionAsUTF8String() const;

private:
    DSDocWindow& mWindow;
    bool mHeaderCorner{false};
    bool mTopLine{false};
    bool mBottomLine{false};
};
