/*
 * Shows a field's value list as a set of check boxes or radio buttons, one child view per entry,
 * laid out in columns. RebuildItems reads the list, makes the items and records their ids; layout
 * passes and data messages call it when the rectangle or the list changed. The items hold no
 * checked state: while drawing they ask the field, which compares the list's value with the text
 * being edited or, outside editing, with the proxy's data. A click runs from the item's mouse
 * handlers through PressItem, which enters the field, to ToggleItem, which writes through the
 * window's active object.
 */
#include "layout/objects/OptionFieldLayoutObjectView.h"

#include "constants/SharedConstants.h"
#include "dbcore/DBData.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/behaviors/BrowseLayoutObjectBehavior.h"
#include "layout/objects/LayoutObjectAutomation.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XText.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewCast.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <variant>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::OVStyle;
using Field = Quarn::FieldLayoutObject;

namespace {

// The text numbers below are looked up in this one string table by ResourceText.
constexpr int32_t kFieldTextTable = 129;
constexpr int32_t kNoAccessText = 55;
constexpr int32_t kNoValueListText = 64;
constexpr int32_t kOtherValueText = 68;
constexpr int32_t kNoValuesText = 69;
constexpr int32_t kCheckBoxSetText = 1278;
constexpr int32_t kRadioButtonSetText = 1279;
/// "chosen: ^1", the chosen value or the number of boxes checked.
constexpr int32_t kChosenValueText = 1281;
/// The value list cannot be read because the account may not see it.
constexpr int32_t kNoAccessStatus = 9;
/// Between an item's box and its text.
constexpr Coord kBoxTextGap = 4;

Quarn::unistring ResourceText(int32_t number) {
    return Quarn::DBResource::GetResourceString(kFieldTextTable, number);
}

/// An item's text as shown: control characters dropped, tabs as blanks.
Quarn::unistring CleanItemText(const Quarn::unistring& text) {
    Quarn::unistring clean;
    for (char16_t c : text) {
        if (c == u'\t')
            clean += u' ';
        else if (c >= 0x20 && c != 0x7F)
            clean += c;
    }
    return clean;
}

// An empty entry counts as a divider just as the separator name does; RebuildItems gives both a
// blank row and no item.
bool IsDivider(const Quarn::unistring& text) {
    return text.empty() || text == SharedConstants::kSeparatorName;
}

/// A length of the style in points, when it gives one.
std::optional<Coord> StyleLength(const Quarn::IStyle* style, OVStyle::Component component,
                                 OVStyle::Property property) {
    // Only a positive, non-auto length in pixels is accepted. A missing style, another unit or a
    // zero gives nothing, so the caller's own default applies.
    if (!style) return std::nullopt;
    const OVStyle::Value* value = style->FindValue(component, OVStyle::kNormal, property);
    if (!value || !std::holds_alternative<OVStyle::Length>(*value)) return std::nullopt;
    const auto& length = std::get<OVStyle::Length>(*value);
    if (length.IsAuto() || length.unit != OVStyle::kUnitPixels || length.value <= 0) return std::nullopt;
    return Coord(length.value);
}

} // namespace

// The item ---------------------------------------------------------------------

OptionItemController::OptionItemController(OptionFieldLayoutObjectView& field, int16_t index,
                                           Quarn::unistring text, bool fixedText)
    : mField(field.ID()), mIndex(index), mText(std::move(text)), mFixedText(fixedText) {}

// The item keeps the field's id instead of a pointer, so once the field is gone this returns null;
// the handlers below test for that before using it.
OptionFieldLayoutObjectView* OptionItemController::GetField() const {
    return ViewCast<OptionFieldLayoutObjectView>(ViewByIDIfExists(mField));
}

void OptionItemController::DrawView(IGraphics& graphics, const CoordRect&) {
    OptionFieldLayoutObjectView* field = GetField();
    if (!field) return;
    const CoordRect bounds = GetBounds();
    const Coord side = field->GetBoxSide();
    const Coord row = field->GetRowHeight();
    // The box is centred in the row and rounded down to whole units: a row of 18 and a side of 13
    // give floor(2.5), so it starts 2 below the item's top.
    const CoordRect box{bounds.x + 1, bounds.y + std::floor((row - side) / 2), side, side};
    const int32_t display = field->GetDisplayType();
    const bool radio = display == Field::kRadioButtonSet;

    // The box in the field's border colour, and its mark in the icon's colour.
    const StyleImagedBox* self = field->GetStyleBox(field->GetBlockRect(), OVStyle::kSelf, OVStyle::kNormal);
    // Black is the fallback when the left border has no width or is fully transparent, so the box
    // still has an outline on a field without a border.
    igColor frame = igColor::kBlack;
    if (self && self->borders.LeftWidth() > 0 && self->borders.left.color.alpha > 0) frame = self->borders.left.color;
    graphics.SaveState();
    graphics.SetFillColor(igColor::kWhite);
    graphics.SetStrokeColor(frame);
    graphics.SetStrokeWidth(field->IsItemFocused(mIndex) ? 2 : 1);
    // A stroke straddles its path, so the outline is inset by half a unit: a box 13 wide gets a
    // path 12 wide, and a stroke of width 1 ends exactly at the box's edges. The focused item's
    // stroke of 2 reaches half a unit beyond them.
    const CoordRect stroke{box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1};
    const Coord radius = radio ? stroke.width / 2 : 0;
    graphics.BeginPath();
    graphics.EmitRoundedRectPath(stroke, {radius, radius}, {radius, radius}, {radius, radius}, {radius, radius});
    graphics.FillPath();
    graphics.BeginPath();
    graphics.EmitRoundedRectPath(stroke, {radius, radius}, {radius, radius}, {radius, radius}, {radius, radius});
    graphics.StrokePath();
    graphics.RestoreState();

    // Fixed text explains why there are no entries and is no choice, so it never gets a mark.
    if (!mFixedText && field->IsItemChecked(mIndex)) {
        const StyleImagedBox* icon = field->GetStyleBox(box, OVStyle::kIcon, OVStyle::kNormal);
        igColor color = icon ? icon->iconColor : igColor::kBlack;
        igColor override;
        if (field->GetIconColorOverride(OVStyle::kIcon, OVStyle::kNormal, override)) color = override;
        // An icon type of 0 falls back to the classic check box. The kind matters for check boxes
        // only, since a radio button has one picture.
        const int32_t kind = icon && icon->iconType ? icon->iconType : IconBlockView::kClassicCheckBox;
        const char* picture = radio ? Field::kRadioSVG
                              : kind == IconBlockView::kModernCheck ? Field::kModernCheckSVG
                                                                     : Field::kClassicXSVG;
        if (icon) DrawFieldIconSVG(graphics, picture, box, *icon, &color);
    }

    const XCharStyle style = field->GetTextStyle(OVStyle::kNormal).characters;
    const igFontSpec font{style.fontName, style.size, style.bold, style.italic};
    // The text line is centred in the row, then lowered by the ascent to reach its baseline: a row
    // of 20, a line height of 15 and an ascent of 12 give round(2.5) = 3, plus 12, so 15 below the
    // item's top.
    const Coord baseline = bounds.y + std::round((row - XDefaultTextMetrics().GetLineHeight(style)) / 2) +
                           field->GetAscent();
    graphics.DrawStyledText(mText, {box.Right() + kBoxTextGap, baseline}, font, style.color);
}

bool OptionItemController::OnMouseDown(const ViewEvent& event) {
    OptionFieldLayoutObjectView* field = GetField();
    // In layout mode, or for a button other than the left one, the press belongs to the field as a
    // whole. It is passed on only while the item still has a parent.
    if (!field || event.button != ViewEvent::kLeftButton || field->IsLayoutModeWindow())
        return field && GetParent() && PassEventToView(field, event);
    // Shift is remembered from the press, so releasing the key before the mouse button does not
    // change what the click means. The mouse is captured only when the field could be entered.
    mPressed = field->PressItem(*this, event);
    mShift = (event.modifiers & ViewEvent::kShift) != 0;
    if (mPressed) SetMouseCapture();
    return true;
}

bool OptionItemController::OnMouseDrag(const ViewEvent&) {
    return mPressed;
}

bool OptionItemController::OnMouseUp(const ViewEvent& event) {
    OptionFieldLayoutObjectView* field = GetField();
    // The flag is copied and cleared before any early return, so a press can toggle an item once
    // at most and leaves nothing behind for the next release.
    const bool pressed = mPressed;
    mPressed = false;
    ReleaseMouseCapture();
    if (!field) return false;
    if (field->IsLayoutModeWindow()) return PassEventToView(field, event);
    // A press let go outside its item chooses nothing.
    const Quarn::CoordPoint at = event.location;
    const CoordRect bounds = GetBounds();
    // The right and bottom edges are outside, so a point on the border between two stacked items
    // belongs to the lower one only.
    const bool inside = at.x >= bounds.x && at.y >= bounds.y && at.x < bounds.Right() && at.y < bounds.Bottom();
    // The field is tested again because it may have been left between press and release.
    if (pressed && inside && field->IsEntered()) field->ToggleItem(mIndex, mShift);
    return true;
}

// The field --------------------------------------------------------------------

OptionFieldLayoutObjectView::~OptionFieldLayoutObjectView() {
    DestroyItems();
}

int32_t OptionFieldLayoutObjectView::GetDisplayType() const {
    const Quarn::LayoutObject* object = GetLayoutObject();
    // Without an object the answer is the edit box type, which matches neither kind of set in the
    // comparisons made here.
    return object ? Field::DisplayTypeOf(*object) : Field::kEditBox;
}

// Null is a normal answer: a divider's index has no entry in the map, and a recorded id may belong
// to a view that no longer exists.
OptionItemController* OptionFieldLayoutObjectView::GetItem(int16_t index) const {
    const auto found = mItems.find(index);
    return found == mItems.end() ? nullptr : ViewCast<OptionItemController>(ViewByIDIfExists(found->second));
}

CSSBlockView* OptionFieldLayoutObjectView::BuildSubviews() {
    CSSBlockView* block = LayoutObjectView::BuildSubviews();
    // The items are not made here, only asked for; the next layout pass or view message builds
    // them.
    mNeedsRebuild = true;
    return block;
}

void OptionFieldLayoutObjectView::DestroyItems() {
    // Ids are resolved one by one because a view may already have gone. The map is emptied
    // afterwards, so calling this again does nothing.
    for (const auto& [index, id] : mItems)
        if (IView* item = ViewByIDIfExists(id)) item->RemoveFromParent();
    mItems.clear();
}

void OptionFieldLayoutObjectView::RedisplayItems() {
    NeedsDisplay(true);
    for (const auto& [index, id] : mItems)
        if (IView* item = ViewByIDIfExists(id)) item->NeedsDisplay(true);
}

void OptionFieldLayoutObjectView::LayoutIfNeeded(bool force) {
    // The base lays out first, so the block rectangle compared below is the one that results from
    // this pass.
    LayoutObjectView::LayoutIfNeeded(force);
    const CoordRect rect = GetBlockRect();
    if (mNeedsRebuild || force || !(rect == mBuiltRect)) RebuildItems(rect);
}

void OptionFieldLayoutObjectView::HandleViewMessage(uint64_t message) {
    LayoutObjectView::HandleViewMessage(message);
    using Manager = LayoutObjectRenderProxyManager;
    // A changed list (the user edited its values) makes the items again; a
    // changed value or focus only redraws them, since they read both as they draw.
    if (message == Manager::kDataChangedMessage || message == Manager::kRecordDataChangedMessage) {
        const Quarn::LayoutObject* object = GetLayoutObject();
        const auto* field = dynamic_cast<const Field*>(object);
        DSDocWindow* window = GetWindow();
        if (field && window) {
            Quarn::DBValueListIter iter;
            // This iterator serves only to compare serials; the items keep using mIter until they
            // are rebuilt. A list that fails to load here does not ask for a rebuild.
            if (!iter.Load(window->GetFileUser(), field->GetValueListKey()).IsError() &&
                iter.GetDataSerial() != mListSerial)
                mNeedsRebuild = true;
        }
    }
    if (mNeedsRebuild) RebuildItems(GetBlockRect());
    RedisplayItems();
}

Quarn::unistring OptionFieldLayoutObjectView::ShownValues() {
    // While the field is entered, the active object's text is used, so a choice shows before it
    // reaches the record. IsEntered already implies a window, which is why it is not tested again.
    if (IsEntered())
        if (const Quarn::ActiveObjectBase* active = GetWindow()->GetActiveObject()) return active->GetTextObj();
    LayoutObjectRenderProxy* proxy = GetRenderProxy();
    return proxy ? proxy->GetDisplayData().GetAsText() : Quarn::unistring();
}

bool OptionFieldLayoutObjectView::IsEntered() {
    DSDocWindow* window = GetWindow();
    const Quarn::ActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
    // The object key alone is not enough: another repetition of the field, or the same object
    // shown for another record, must not take the entry for its own.
    return active && active->IsActive() && active->GetObjKey() == GetObjectKey() &&
           active->GetRepetition() == GetRepetition() && active->GetEntryRecordKey() == GetRecordKey();
}

bool OptionFieldLayoutObjectView::IsItemChecked(int16_t index) {
    // Layout mode shows the set as it is made, nothing chosen.
    if (IsLayoutModeWindow()) return false;
    const auto* field = dynamic_cast<const Field*>(GetLayoutObject());
    DSDocWindow* window = GetWindow();
    OptionItemController* item = GetItem(index);
    if (!field || !window || !item || item->IsFixedText()) return false;
    Quarn::DBData held;
    (void)held.SetAsText(ShownValues());
    // The list as the items were built from it: drawing never reads it again.
    if (!mIter) return false;
    const Quarn::DBValueListIter& iter = *mIter;
    // The item after the list's values stands for any value the list lacks.
    if (size_t(index) >= iter.GetCount()) return !held.IsEmpty();
    Quarn::DBData value;
    // Whether case matters is the value list's decision, so the same held text can check an item
    // in one list and not in another.
    return iter.GetEntryValue(size_t(index), value) && held.FindValueInList(value, iter.IsCaseSensitive());
}

bool OptionFieldLayoutObjectView::IsItemFocused(int16_t index) {
    if (!IsEntered()) return false;
    const Quarn::ActiveObjectBase* active = GetWindow()->GetActiveObject();
    // The active object counts focus items from 1, and 0 means none, so the item at index 2 has
    // focus when the stored number is 3.
    return active && active->GetOptionFocusItem() == index + 1;
}

bool OptionFieldLayoutObjectView::PressItem(const OptionItemController& item, const ViewEvent& event) {
    if (!IsEntered()) {
        // The press enters the field as a press on the field does.
        PassEventToView(this, event);
        // Entry can fail; then nothing is focused, and the false result keeps the item from
        // capturing the mouse or toggling on release.
        if (!IsEntered()) return false;
    }
    if (Quarn::ActiveObjectBase* active = GetWindow()->GetActiveObject()) {
        active->SetOptionFocusItem(item.GetIndex() + 1);
        // The active object is given the current rows and columns along with the focus, because
        // entry may have begun after the last rebuild.
        active->SetOptionLayout(mRowsPerColumn, mColumnCount);
    }
    RedisplayItems();
    return true;
}

void OptionFieldLayoutObjectView::ToggleItem(int16_t index, bool shift) {
    DSDocWindow* window = GetWindow();
    Quarn::ActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
    OptionItemController* item = GetItem(index);
    if (!active || !item || !IsEntered()) return;
    // A click on the explanatory text chooses nothing; it only takes back the focus that the press
    // gave it.
    if (item->IsFixedText()) {
        active->SetOptionFocusItem(0);
        RedisplayItems();
        return;
    }
    Quarn::DBData value;
    bool isOther = false, isEdit = false;
    if (active->GetValueListItem(size_t(index), value, isOther, isEdit).IsError()) return;
    // The "other value" and "edit" entries carry no value to store, so the active object handles
    // them by index.
    if (isOther || isEdit) {
        (void)active->HandleSpecialValueListEntry(size_t(index));
    } else {
        // The state is read before the write. A check box passes the opposite of it as the third
        // argument. A plain radio click passes true and true even when already checked, so it
        // stays chosen; a shift click passes false first, then true for an unchecked item and
        // false for a checked one.
        const bool checked = IsItemChecked(index);
        if (GetDisplayType() == Field::kCheckBoxSet)
            (void)active->PutValueListEntry(value, false, !checked, false);
        else
            (void)active->PutValueListEntry(value, !shift, !checked || !shift, false);
    }
    // The proxy data is refreshed before the redraw, since items outside an entered field draw
    // from it.
    if (LayoutObjectRenderProxyManager* manager = GetRenderProxyManager())
        manager->RefreshObjectData(GetObjectKey());
    RedisplayItems();
}

bool OptionFieldLayoutObjectView::IsPrintTextAdjustable() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || object->HasFlag(BrowseLayoutObjectBehavior::kNonPrintingObjectFlag) || object->GetRotation() != 0)
        return false;
    const auto& behavior = GetBehavior();
    // Being invisible does not by itself rule out the adjustment, because AdjustForPageBreak may
    // have hidden the field. It is refused only when the hide condition hides the field too.
    return !(behavior && !IsVisible() && !behavior->IsVisibleByHideCondition(false));
}

void OptionFieldLayoutObjectView::AdjustForPageBreak(Coord y) {
    if (double(y) <= 0 || !IsPrintTextAdjustable()) return;
    IView* layout = FindEnclosingLayoutView(this);
    if (!layout) return;
    const double top = double(ConvertPointToView({0, 0}, layout).y);
    // Both values are in the layout view's coordinates. A field that starts at or below the break
    // is left as it is.
    if (double(y) <= top) return;
    // If not even one row fits above the break, the whole field is hidden: with its top at 100 and
    // rows of 18, a break at 110 hides it.
    if (double(y) < top + double(mRowHeight)) {
        SetVisible(false);
        return;
    }
    for (const auto& [index, id] : mItems)
        if (IView* item = ViewByIDIfExists(id)) {
            const CoordRect frame = item->GetBoundingRectOfRectInTermsOfView(item->GetBounds(), layout);
            // Items are judged by their bottom edge, so none is cut in half: with bottoms at 118,
            // 136 and 154, a break at 140 keeps the first two. Visibility is set both ways, so a
            // later, lower break shows items again.
            item->SetVisible(double(frame.Bottom()) <= double(y));
        }
}

int32_t OptionFieldLayoutObjectView::Automation_GetViewType() const {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object) return kNoObjectViewType;
    return Field::DisplayTypeOf(*object) == Field::kCheckBoxSet ? kCheckBoxSetViewType : kRadioButtonSetViewType;
}

std::string OptionFieldLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object) return {};
    const char* kind = Field::DisplayTypeOf(*object) == Field::kCheckBoxSet ? "Check Box Set: " : "Radio Button Set: ";
    return kind + LayoutObjectAutomation::GetIdentification(*this);
}

std::string OptionFieldLayoutObjectView::GetValueDescription() {
    const bool checkBoxes = GetDisplayType() == Field::kCheckBoxSet;
    Quarn::unistring text = ResourceText(checkBoxes ? kCheckBoxSetText : kRadioButtonSetText);
    if (IsLayoutModeWindow()) return text.ToUTF8();
    Quarn::unistring held;
    size_t checked = 0;
    for (const auto& [index, id] : mItems) {
        if (!IsItemChecked(index)) continue;
        ++checked;
        // Only the first checked item met lends its text, though shift clicks can leave several
        // radio buttons checked. Check boxes report the count instead.
        if (held.empty())
            if (OptionItemController* item = GetItem(index)) held = item->GetText();
    }
    // A radio set with nothing chosen is described by its kind alone, while a check box set still
    // reports a count of 0.
    if (!checkBoxes && held.empty()) return text.ToUTF8();
    Quarn::unistring value = ResourceText(kChosenValueText);
    Quarn::DBResource::SetParamText(value, std::vector<Quarn::unistring>{
                                               checkBoxes ? Quarn::unistring::FromNumber(static_cast<long long>(checked))
                                                          : held});
    return Quarn::unistring(text + u" " + value).ToUTF8();
}

std::string OptionFieldLayoutObjectView::Automation_GetAutomationDescriptionAsUTF8String() {
    const std::string base = LayoutObjectAutomation::GetDescription(*this);
    const std::string value = GetValueDescription();
    return base.empty() ? value : base + " " + value;
}

void OptionFieldLayoutObjectView::RebuildItems(const CoordRect& rect) {
    // The request is cleared and the rectangle recorded even if the next test returns early; in
    // that case the old items stay.
    mNeedsRebuild = false;
    mBuiltRect = rect;
    const auto* field = dynamic_cast<const Field*>(GetLayoutObject());
    DSDocWindow* window = GetWindow();
    if (!field || !window) return;
    DestroyItems();

    // The list's entries, or one fixed text that says why there are none.
    mIter = std::make_unique<Quarn::DBValueListIter>();
    // The iterator is kept as a member because IsItemChecked reads values from it at every draw,
    // so item indexes must keep matching this very load.
    Quarn::DBValueListIter& iter = *mIter;
    std::optional<Quarn::unistring> fixedText;
    const bool extra = field->HasFieldFlag(Field::kOtherValueFlag);
    // The tests run in order: no list assigned, list unreadable, list empty. An empty list is no
    // problem when the field offers the "other value" item, which then stands alone.
    if (field->GetValueListKey() == Quarn::KTKey<5>(Quarn::KUnknown)) {
        fixedText = ResourceText(kNoValueListText);
    } else if (const Quarn::DBError status = iter.Load(window->GetFileUser(), field->GetValueListKey());
               status.IsError()) {
        fixedText = status.GetError() == kNoAccessStatus ? ResourceText(kNoAccessText)
                                                         : Quarn::unistring(status.GetErrorString());
    } else if (iter.GetCount() == 0 && !extra) {
        fixedText = ResourceText(kNoValuesText);
    }
    // The "other value" item takes the index just past the list: 3 list values give entries 0 to
    // 3, and textOf turns 3 into its label.
    const size_t entries = fixedText ? 1 : iter.GetCount() + (extra ? 1 : 0);
    const auto textOf = [&](size_t i) {
        if (fixedText) return *fixedText;
        if (i >= iter.GetCount()) return ResourceText(kOtherValueText);
        Quarn::unistring text;
        (void)iter.GetEntryText(i, text);
        return text;
    };

    // The content rect: the block inside the field's borders and padding.
    const StyleImagedBox* self = GetStyleBox(rect, OVStyle::kSelf, OVStyle::kNormal);
    const CoordRect content = self ? self->contentRect : rect;
    const XCharStyle style = GetTextStyle(OVStyle::kNormal).characters;
    const IXTextMetrics& metrics = XDefaultTextMetrics();
    mAscent = Coord(std::ceil(metrics.GetAscent(style)));
    const Coord line = Coord(std::ceil(metrics.GetLineHeight(style)));
    // The icon's width in the style sets the box size; without a usable one the box is as high as
    // the font's ascent.
    mBoxSide = StyleLength(GetObjectStyle(), OVStyle::kIcon, OVStyle::kWidth).value_or(mAscent);
    // A row must hold the text line and the box with a unit above and below: a line of 15 and a
    // box of 16 give a row of 18.
    mRowHeight = std::max<double>(line, mBoxSide + 2);

    // Texts are measured once for a list and a font: a new box size or a
    // redraw of the same list reuses the widths.
    const bool sameMeasure = !fixedText && iter.GetDataSerial() == mListSerial && mMeasuredStyle == style;
    if (!sameMeasure) mMeasured.clear();
    mListSerial = fixedText ? 0 : iter.GetDataSerial();
    mMeasuredStyle = style;
    const auto widthOf = [&](size_t i, const Quarn::unistring& text) {
        if (fixedText) return Coord(std::ceil(metrics.MeasureWidth(text, style)));
        // A width of -1 marks an entry not yet measured. Entries are measured only when reached,
        // so those beyond the last column that fits cost nothing.
        if (i >= mMeasured.size()) mMeasured.resize(i + 1, -1);
        if (mMeasured[i] < 0) mMeasured[i] = Coord(std::ceil(metrics.MeasureWidth(text, style)));
        return mMeasured[i];
    };

    // Items go down a column until the next would stick out below the box by
    // a unit or more, then on at the top of a new column; none is made that
    // would start beyond the box's right side.
    Coord x = content.x, y = content.y, columnWidth = 0;
    int32_t rows = 0, mostRows = 0, columns = 1;
    for (size_t i = 0; i < entries; ++i) {
        // With a content height of 40 and rows of 18, the third row would end at 54, 14 too low,
        // so it opens a new column. The test on rows puts at least one row in each column, even in
        // a box lower than a row; otherwise no item could ever be placed.
        if (rows > 0 && y + mRowHeight - content.Bottom() >= 1) {
            x += columnWidth + kBoxTextGap * 2;
            y = content.y;
            rows = 0;
            columnWidth = 0;
            ++columns;
        }
        if (x >= content.Right()) {
            // The column was counted when it was opened but stays empty, so it is taken back.
            --columns;
            break;
        }
        const Quarn::unistring raw = textOf(i);
        // The raw text is tested, before cleaning, so an entry made only of control characters is
        // still an item and not a divider.
        if (!fixedText && IsDivider(raw)) {
            // A divider keeps its row but has no item.
            y += mRowHeight;
            mostRows = std::max(mostRows, ++rows);
            continue;
        }
        const Quarn::unistring text = CleanItemText(raw);
        const Coord width = 1 + mBoxSide + kBoxTextGap + widthOf(i, text) + 1;
        // The index is the entry's place in the list, not among the items, so a divider leaves a
        // gap: entries A, divider, B give items 0 and 2.
        auto* item = new OptionItemController(*this, int16_t(i), text, fixedText.has_value());
        Viewkit::AutoReleaseView(item);
        // The frame is clipped at the content's right side, but columnWidth keeps the full width.
        // With the right side at 100, an item at 60 that needs 70 is shown 40 wide, and the next
        // column would start at 138, so the loop ends there.
        item->SetFrame(CoordRect{x, y, std::min<double>(width, content.Right() - x), mRowHeight});
        AddChild(item);
        mItems[int16_t(i)] = item->ID();
        columnWidth = std::max(columnWidth, width);
        y += mRowHeight;
        mostRows = std::max(mostRows, ++rows);
    }
    // Both numbers are at least 1, even if no item fitted. Rows are those of the fullest column,
    // dividers included.
    mRowsPerColumn = std::max(mostRows, 1);
    mColumnCount = std::max(columns, 1);
    // An entry in progress survives the rebuild, so the active object must learn the new
    // arrangement at once.
    if (IsEntered())
        if (Quarn::ActiveObjectBase* active = window->GetActiveObject())
            active->SetOptionLayout(mRowsPerColumn, mColumnCount);
    NeedsDisplay(true);
}
