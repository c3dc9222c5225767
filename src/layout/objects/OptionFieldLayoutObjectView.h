#pragma once

#include "basekit/unistring.h"
#include "layout/objects/LayoutObjectView.h"
#include "platkit/XText.h"
#include "viewkit/BaseView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OptionFieldLayoutObjectView;
namespace Quarn {
class DBValueListIter;
}

/// One item of a check-box or radio-button set: the box of the set's icon
/// (checked when the field holds the item's value) and the item's text, in
/// the field's look. It takes the clicks on the item and hands them to its
/// field view, which knows the field's values.
class OptionItemController : public BaseBackedView {
public:
    OptionItemController(OptionFieldLayoutObjectView& field, int16_t index, Quarn::unistring text, bool fixedText);

    int16_t GetIndex() const { return mIndex; }
    bool IsFixedText() const { return mFixedText; }
    const Quarn::unistring& GetText() const { return mText; }

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;

private:
    OptionFieldLayoutObjectView* GetField() const;

    ViewID mField{kNullViewID};
    int16_t mIndex{-1};
    Quarn::unistring mText;
    bool mFixedText{false};
    bool mPressed{false};
    bool mShift{false};
};

/// The view of a field shown as check boxes or radio buttons: one item per
/// entry of its value list, laid out top to bottom in columns, each checked
/// while the field holds its value. A click on an item enters the field and
/// chooses the item's value; the keys are the active object's.
class OptionFieldLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
    ~OptionFieldLayoutObjectView() override;

    CSSBlockView* BuildSubviews() override;
    void LayoutIfNeeded(bool force) override;
    void HandleViewMessage(uint64_t message) override;
    bool RedrawsOnEveryStateChange() override { return true; }
    bool IsHitOnOutlineOnly(const StyleImagedBox*) override { return false; }
    /// Its boxes follow the choices shown: never kept as a picture.
    bool CanCacheImage() override { return false; }
    bool IsBlockViewSharingEnabled() const override { return false; }

    /// Printed text is not moved for an object not printed, hidden or turned.
    bool IsPrintTextAdjustable() override;
    /// A page break inside the first row puts the whole set on the next
    /// page; one further down shows only the items that end above it.
    void AdjustForPageBreak(Quarn::Coord y) override;

    /// Makes the items again for the content of `rect` (the block rect).
    virtual void RebuildItems(const Quarn::CoordRect& rect);

    /// Whether the field, as shown now (the entry's text while it is
    /// entered), holds the value of item `index`.
    bool IsItemChecked(int16_t index);
    /// The item the keyboard is on while the field is entered.
    bool IsItemFocused(int16_t index);
    /// Whether the window's active object is this field in this record.
    bool IsEntered();
    /// A press on an item: enters the field first when it is not entered.
    /// False when the field could not be entered.
    bool PressItem(const OptionItemController& item, const ViewEvent& event);
    /// Chooses item `index` as a click does: a check box flips; a radio button
    /// becomes the only value (with Shift, an unchecked one is added).
    void ToggleItem(int16_t index, bool shift);

    // What the items draw with, read at each build.
    Quarn::Coord GetBoxSide() const { return mBoxSide; }
    Quarn::Coord GetRowHeight() const { return mRowHeight; }
    Quarn::Coord GetAscent() const { return mAscent; }
    int32_t GetDisplayType() const;

    // What assistive tools are told: the kind of set and what it holds.
    static constexpr int32_t kCheckBoxSetViewType = 9, kRadioButtonSetViewType = 11, kNoObjectViewType = 15;
    int32_t Automation_GetViewType() const;
    /// "Check Box Set: " or "Radio Button Set: " and the object's identification.
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    /// The kind of set and, outside layout mode, the chosen radio button's
    /// text or the number of boxes checked.
    std::string GetValueDescription();
    std::string Automation_GetAutomationDescriptionAsUTF8String();

    /// The most items in one column and the number of columns at the last build.
    int32_t GetRowsPerColumn() const { return mRowsPerColumn; }
    int32_t GetColumnCount() const { return mColumnCount; }
    size_t GetItemCount() const { return mItems.size(); }
    OptionItemController* GetItem(int16_t index) const;

private:
    /// The field's values as shown: the entry's text while it is entered,
    /// else the record's.
    Quarn::unistring ShownValues();
    void DestroyItems();
    void RedisplayItems();

    std::map<int16_t, ViewID> mItems;
    bool mNeedsRebuild{true};
    uint64_t mListSerial{0};
    Quarn::CoordRect mBuiltRect;
    Quarn::Coord mBoxSide{0};
    Quarn::Coord mRowHeight{0};
    Quarn::Coord mAscent{0};
    int32_t mRowsPerColumn{0};
    int32_t mColumnCount{0};
    /// The value list the items were last built from.
    std::unique_ptr<Quarn::DBValueListIter> mIter;
    /// Widths of the list's item texts by entry, −1 until measured.
    std::vector<Quarn::Coord> mMeasured;
    XCharStyle mMeasuredStyle;
};
