/*
 * Folds one object after another into the manager's props, the counts and masks of its summary,
 * and its captured attributes. ReadObject is the way in: it reads what objects have in common,
 * then branches on the object type to style, text, field, portal or graphic reading. StyleOf
 * layers an object's style, and AttrsOf boils that down to a record of text style and formats for
 * the capturing methods. The mask of captured groups lives as long as the reader, so one reader
 * has to serve one whole analysis, and the next analysis needs a new one.
 */
#include "layoutmode/inspector/SelectionObjectReader.h"

#include "layoutmode/inspector/FormatReaders.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAnalysis.h"
#include "layoutmode/inspector/StyleReaders.h"

#include "dbcore/DBFieldCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"

#include <algorithm>
#include <variant>

using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

// An object that shows formatted data in its text.
constexpr uint32_t kFormattedDataTextFlag = 0x8;

// Gives 0 when the field's catalog cannot be had or the field no longer exists in it; ReadObject
// then sets bit 0 of the data type mask. The existence test has to come before a DBField is built
// on the key.
int32_t DataTypeOf(Quarn::OVFileUser& file, const LayoutObject& object) {
    const Quarn::DBFieldSpec& fieldSpec = object.GetFieldSpec();
    Quarn::DBFieldCatalog* fields = fieldSpec.GetFieldCatalog(file);
    if (!fields || !fields->MemberExists(fieldSpec.GetFieldKey())) return 0;
    return Quarn::DBField(*fields, fieldSpec.GetFieldKey()).GetDataType();
}

} // namespace

// The attributes are held by reference, so captured groups are written straight into the manager's
// own record and no copying back is needed. Manager, layout and theme have to outlive the reader.
SelectionObjectReader::SelectionObjectReader(SelectionPropMgr& manager, const Quarn::OVLayout& layout,
                                             const Quarn::ThemeDef& theme)
    : mManager(manager), mLayout(layout), mTheme(theme), mAttrs(manager.GetDefaultAttrs()) {}

// Builds up to three layers: the theme's style for the object type, a named style over it, and the
// object's own values on top. The result refers to the theme's style or to an entry of
// mNamedStyles, so use it only while the theme and this reader exist.
Quarn::ObjectStyle SelectionObjectReader::StyleOf(const LayoutObject& object) const {
    // The theme keeps its styles by the object types, which the renderer draws with too.
    const OVStyle* themeStyle = mTheme.GetStyle(object.GetType());
    const Quarn::unistring& name = object.GetStyleName();
    const int32_t namedType = Quarn::ThemeDef::StyleTypeOf(object);
    // An empty name, or one the theme does not hold, falls back to the theme's plain style, and
    // the result then carries no name.
    const bool named = !name.empty() && mTheme.HasCustomStyle(namedType, name);
    if (named) {
        // The named style lies over the kind's, as the renderer lays it.
        const auto [made, fresh] = mNamedStyles.try_emplace({object.GetType(), name});
        // The layering is done once per object type and name; later objects reuse the entry. The
        // theme style has to be copied in before the custom style goes over it, since the other
        // order would overwrite the named values. Without a theme style the named one lies over an
        // empty style.
        if (fresh) {
            if (themeStyle) made->second = *themeStyle;
            mTheme.LayerCustomStyle(namedType, name, made->second);
        }
        // A std::map leaves its nodes in place when others are inserted, so pointers handed out
        // for earlier objects stay valid.
        themeStyle = &made->second;
    }
    Quarn::ObjectStyle style(StyleTypeOfObject(object, mLayout), themeStyle);
    if (named) style.SetName(name);
    style.GetOwnStyle() = object.GetOwnStyle();
    return style;
}

// Number, date and time formats are filled for field objects; for other types they keep the values
// of a newly made record. The text of the requested state is filed under kNormal, so callers fetch
// it with GetTextStyle(kNormal) whichever state they passed in.
Quarn::TLayoutObjectAttrs SelectionObjectReader::AttrsOf(const LayoutObject& object, OVStyle::State state) const {
    Quarn::TLayoutObjectAttrs record;
    if (object.GetType() == LayoutObject::kFieldObject) {
        const Quarn::TLayoutBaseObjectAttrs own = FieldFormatRecord(static_cast<const Quarn::FieldLayoutObject&>(object));
        record.SetNumberFormat(own.GetNumberFormat());
        record.SetDateFormat(own.GetDateFormat());
        record.SetTimeFormat(own.GetTimeFormat());
    }
    record.SetTextStyle(CharacterStyleOfStyle(StyleOf(object), state), OVStyle::kNormal, false);
    return record;
}

// Falls back to kNormal when the window has no selection view manager.
OVStyle::State SelectionObjectReader::StateOf(const LayoutObject& object) const {
    const SelectionViewManager* views = mManager.GetWindow().GetSelectionViewManager();
    return views ? views->GetEffectiveStyleState(&object) : OVStyle::kNormal;
}

// Tests and sets the bit in one step. From an empty mask, Capture(1 << 22) stores 0x400000 and
// returns true; a second call returns false. A caller that gets true has to copy the attributes
// then, as no later object of this analysis will be asked to.
bool SelectionObjectReader::Capture(uint32_t group) {
    if ((mCapturedGroups & group) != 0) return false;
    mCapturedGroups |= group;
    return true;
}

// Bits are added and not taken back here, so a group stays mixed even if the objects that follow
// match the first one again.
void SelectionObjectReader::MarkMixed(uint32_t group) {
    mManager.GetSummary().mixedGroups |= group;
}

// The kind mask and flag sums at the top take in selected objects alone, while the props and the
// reading by type run for whichever object is passed in.
void SelectionObjectReader::ReadObject(const LayoutObject& object, bool inGroup) {
    SelectionSummary& summary = mManager.GetSummary();
    const bool segment = IsSegmentObject(object, mLayout);
    // The two sums together tell shared flags from differing ones. Flags 0x30 and 0x10 give an OR
    // of 0x30 and an AND of 0x10, so 0x20 is set on just some objects. This needs flagAnd to start
    // with its bits set. A segment's lock bit is kept out of the OR.
    if (object.IsSelected()) {
        summary.objectKindMask |= 1u << object.GetType();
        summary.flagOr |= segment ? (object.GetFlags() & ~LayoutObject::kLockedFlag) : object.GetFlags();
        summary.flagAnd &= object.GetFlags();
    }
    ReadCommonObjectProps(object, inGroup);
    const OVStyle::State state = StateOf(object);
    switch (object.GetType()) {
    case LayoutObject::kFieldObject: {
        const int32_t dataType = DataTypeOf(mManager.GetWindow().GetFileUser(), object);
        ++summary.fieldCount;
        // One bit per data type, cut to 16 bits: type 2 adds 0x4, and a type from 16 to 31 adds
        // nothing.
        summary.fieldDataTypeMask |= (1u << dataType) & 0xFFFF;
        const Quarn::TLayoutObjectAttrs record = AttrsOf(object, state);
        ReadField(object, dataType, record);
        if (object.SupportsQuickFind())
            mManager.GetProp(PropKeys::FieldQuickFind)->MergeBool(object.IsQuickFindEnabled());
        break;
    }
    case LayoutObject::kTextObject: {
        ReadStyle(object);
        const Quarn::TLayoutObjectAttrs record = AttrsOf(object, state);
        ReadTextAttributes(object, record);
        if (object.SupportsQuickFind())
            mManager.GetProp(PropKeys::FieldQuickFind)->MergeBool(object.IsQuickFindEnabled());
        summary.textAttributeFlags |= object.GetTextFlags() & 0xFFFF;
        // A plain label stops here, so it neither supplies the format that a group captures nor
        // marks the group mixed.
        if (object.HasTextFlag(kFormattedDataTextFlag)) {
            CaptureNumberFormat(record, false);
            CaptureDateFormat(record);
            CaptureTimeFormat(record);
        }
        break;
    }
    case LayoutObject::kGraphicObject:
        ReadGraphic(object);
        break;
    case LayoutObject::kLineObject:
    case LayoutObject::kRectangleObject:
    case LayoutObject::kRoundedRectangleObject:
    case LayoutObject::kOvalObject:
    case LayoutObject::kButtonBarObject:
        ReadStyle(object);
        break;
    case LayoutObject::kPortalObject:
        // Portals are never compared: a second one always makes the settings mixed.
        if (!Capture(kPortalGroup)) {
            MarkMixed(kPortalGroup);
        } else {
            ReadStyle(object);
            // The settings go into a new portal whose ownership passes to the attributes, where it
            // replaces the default portal. If the object turns out not to be a PortalLayoutObject,
            // the bounds are still taken over and the other settings keep their defaults.
            auto portal = std::make_unique<Quarn::PortalLayoutObject>();
            portal->SetBounds(object.GetBounds());
            if (const auto* source = dynamic_cast<const Quarn::PortalLayoutObject*>(&object)) {
                portal->SetTableAliasKey(source->GetTableAliasKey());
                portal->SetInitialRow(source->GetInitialRow());
                portal->SetRawRowCount(source->GetRawRowCount());
                portal->SetPortalFlag(source->GetPortalFlags(), true);
            }
            mAttrs.SetPortalObject(std::move(portal));
        }
        break;
    case LayoutObject::kButtonObject:
    case LayoutObject::kPopoverButtonObject: {
        ReadStyle(object);
        const SelectionViewManager* views = mManager.GetWindow().GetSelectionViewManager();
        const bool barChosen = views && views->GetSelectedObjectTypeID() == OVStyle::kButtonBar;
        // Text is left out when the chosen part is the button's icon, or when a button bar is
        // chosen without its segment part. The break leaves the switch, so the style props read
        // above stay and the text props are not touched.
        if (mManager.IsSelectedSubType(OVStyle::SubObjectTypes::kButtonIcon) ||
            (barChosen && !mManager.IsSelectedSubType(OVStyle::SubObjectTypes::kBarSegment)))
            break;
        const Quarn::TLayoutObjectAttrs record = AttrsOf(object, state);
        ReadTextAttributes(object, record);
        summary.textAttributeFlags |= object.GetTextFlags() & 0xFFFF;
        if (object.HasTextFlag(kFormattedDataTextFlag)) {
            CaptureNumberFormat(record, false);
            CaptureDateFormat(record);
            CaptureTimeFormat(record);
        }
        break;
    }
    case LayoutObject::kTabPanelObject:
    case LayoutObject::kPopoverObject:
        // Without a parent key a tab panel or popover adds no more than its common properties.
        if (object.GetParentKey().GetValue()) {
            ReadStyle(object);
            ReadTextAttributes(object, AttrsOf(object, state));
        }
        break;
    case LayoutObject::kExternalObject:
        // The engine tells web viewers and charts apart by the object's kind.
        if (const auto* external = dynamic_cast<const Quarn::ExternalLayoutObject*>(&object)) {
            if (external->IsWebViewer()) ++summary.webViewerCount;
            if (external->IsChart()) ++summary.chartCount;
        }
        ReadStyle(object);
        break;
    case LayoutObject::kSlideControlObject:
        ++summary.slideControlCount;
        if (object.GetParentKey().GetValue()) ReadStyle(object);
        break;
    default:
        // A group, for one, has no case above and lands here; it is read further only when it acts
        // as a button.
        if (object.IsButton()) ReadButtonGroup(object);
        break;
    }
}

// What is merged depends on the kind of object: panel containers leave out name, hide condition
// and tooltip, and groups leave out the tooltip and the sliding and printing flags. Anchors and
// the lock are merged for either.
void SelectionObjectReader::ReadCommonObjectProps(const LayoutObject& object, bool inGroup) {
    const auto prop = [this](const Quarn::unistring& key) { return mManager.GetProp(key); };
    const bool panelContainer = IsPanelContainer(object);
    if (!inGroup && !panelContainer) {
        prop(PropKeys::ObjectName)->MergeUnistring(object.GetObjectName());
        prop(PropKeys::HideCondition)->MergeUnistring(object.GetHideCondition());
        prop(PropKeys::EvaluateHideConditionInFindMode)->MergeBool(object.HasEvaluateHideConditionInFindMode());
        prop(PropKeys::EvaluateHideConditionInFindMode)->SetEnabled(true);
    }
    const bool group = object.GetType() == LayoutObject::kGroupObject;
    if (!group && !panelContainer) prop(PropKeys::ObjectTooltip)->MergeUnistring(object.GetTooltipCalcText());

    // A segment answers with its bar's anchors, sliding flags and lock. If the bar is not in the
    // store, the segment's own values are used.
    const LayoutObject* source = &object;
    if (IsSegmentObject(object, mLayout))
        if (const LayoutObject* bar = mLayout.GetObjectStore().Get(object.GetParentKey())) source = bar;
    // Anchors stay disabled while only locked objects were read.
    const bool lockedFirst = object.IsLocked() && !prop(PropKeys::AnchorTop)->IsEnabled();
    const uint32_t anchors = source->GetConstrainedAutoresizingFlags();
    const std::pair<const Quarn::unistring*, uint32_t> anchorBits[] = {
        {&PropKeys::AnchorTop, LayoutObject::kAnchorTop},
        {&PropKeys::AnchorLeft, LayoutObject::kAnchorLeft},
        {&PropKeys::AnchorBottom, LayoutObject::kAnchorBottom},
        {&PropKeys::AnchorRight, LayoutObject::kAnchorRight},
    };
    // lockedFirst has to be worked out before this loop, which changes the AnchorTop prop it is
    // read from. Starting from disabled props, a locked object leaves the four disabled, an
    // unlocked one enables them, and a locked third finds AnchorTop enabled and leaves them so.
    for (const auto& [key, bit] : anchorBits) {
        prop(*key)->MergeBool((anchors & bit) != 0);
        prop(*key)->SetEnabled(!lockedFirst);
    }
    if (!group) {
        prop(PropKeys::SlideLeft)->MergeBool(source->HasFlag(32));
        prop(PropKeys::SlideUp)->MergeBool(source->HasFlag(16));
        // This flag works the other way round from its neighbours: an object with 0x8000 clear
        // reads as true.
        prop(PropKeys::SlideUpCheckAllAbove)->MergeBool(!source->HasFlag(0x8000));
        prop(PropKeys::SlideShrinkEnclosing)->MergeBool(source->HasFlag(64));
        prop(PropKeys::NonPrinting)->MergeBool(source->HasFlag(512));
    }
    prop(PropKeys::LockedInLayout)->MergeBool(source->HasFlag(LayoutObject::kLockedFlag));
}

void SelectionObjectReader::ReadStyle(const LayoutObject& object) {
    const Quarn::ObjectStyle style = StyleOf(object);
    ReadObjectStyleProps(mManager, &object, style, object.GetBounds(), StateOf(object));
}

void SelectionObjectReader::ReadField(const LayoutObject& object, int32_t dataType,
                                      const Quarn::TLayoutObjectAttrs& record) {
    using Sub = OVStyle::SubObjectTypes;
    // With an icon part chosen the text props stay as they are; style, settings and formats are
    // still read below.
    if (!mManager.IsSelectedSubType(Sub::kButtonIcon) && !mManager.IsSelectedSubType(Sub::kDropDownIcon) &&
        !mManager.IsSelectedSubType(Sub::kSegmentIcon))
        ReadTextAttributes(object, record);
    ReadStyle(object);

    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(&object);
    if (field) {
        Quarn::FieldLayoutObject& kept = mAttrs.GetFieldObject();
        // The first field copies its settings into the default field object, and later ones are
        // compared with that copy. Of the field spec the repetition alone is compared, so two
        // different fields do not count as mixed just for being different fields.
        if (Capture(kFieldSettingsGroup)) {
            kept.SetRepetitionsShown(field->GetRepetitionsShown());
            kept.SetDisplayType(field->GetDisplayType());
            kept.SetFieldFlags(field->GetFieldFlags());
            kept.SetValueListKey(field->GetValueListKey());
            kept.SetInputMethodMode(field->GetInputMethodMode());
            kept.SetFieldSpec(field->GetFieldSpec());
        } else if (kept.GetRepetitionsShown() != field->GetRepetitionsShown() ||
                   kept.GetDisplayType() != field->GetDisplayType() ||
                   kept.GetFieldFlags() != field->GetFieldFlags() ||
                   !(kept.GetValueListKey() == field->GetValueListKey()) ||
                   kept.GetInputMethodMode() != field->GetInputMethodMode() ||
                   kept.GetFieldSpec().GetRepetition() != field->GetFieldSpec().GetRepetition()) {
            MarkMixed(kFieldSettingsGroup);
        }
    }
    ReadFieldProps(mManager, object, false);
    if (dataType == Quarn::DBField::kDataContainer) ReadGraphicFormatProps(mManager, object, record.GetPictureFormat());
    // Times and timestamps carry a number format too, passed on as time-like. It shares a group
    // with that of plain number fields, so a number field and a time field with unlike number
    // formats mark the group mixed.
    switch (dataType) {
    case Quarn::DBField::kDataNumber:
        CaptureNumberFormat(record, false);
        break;
    case Quarn::DBField::kDataDate:
        CaptureDateFormat(record);
        break;
    case Quarn::DBField::kDataTime:
        CaptureTimeFormat(record);
        CaptureNumberFormat(record, true);
        break;
    case Quarn::DBField::kDataTimestamp:
        CaptureDateFormat(record);
        CaptureTimeFormat(record);
        CaptureNumberFormat(record, true);
        break;
    default:
        break;
    }
}

void SelectionObjectReader::ReadGraphic(const LayoutObject& object) {
    ReadStyle(object);
    ReadGraphicFormatProps(mManager, object, 0);
}

// Draws on three sources: the character style comes from the record, the alignments from the
// object's own style in its current state, and the paragraph values from the object itself.
void SelectionObjectReader::ReadTextAttributes(const LayoutObject& object, const Quarn::TLayoutObjectAttrs& record) {
    const OVStyle::State state = StateOf(object);
    const Quarn::CharacterStyle text = record.GetTextStyle(OVStyle::kNormal);
    ReadCharacterStyleProps(mManager.GetGroup(), text);
    // Where the lines sit: the object's own choice, else the text engine's
    // (left and top).
    const auto own = [&](OVStyle::Property property, int32_t otherwise) {
        // A value held as something other than int32_t counts as unset, because std::get_if then
        // gives null.
        const OVStyle::Value* value = object.GetOwnStyle().Find(OVStyle::kSelf, state, property);
        const int32_t* number = value ? std::get_if<int32_t>(value) : nullptr;
        return number ? *number : otherwise;
    };
    mManager.GetProp(PropKeys::PgfAlignment)->MergeInt(own(OVStyle::kTextAlign, OVStyle::kAlignLeft));
    ReadParagraphStyleProps(mManager, object.GetParagraphStyle(), false, state);
    // The clamp comes before the cast to unsigned: a stored 5 reads as 2, and a negative number
    // reads as 0 instead of a huge one.
    mManager.GetProp(PropKeys::TextVertAlign)
        ->MergeUInt(uint32_t(std::clamp(own(OVStyle::kVerticalAlign, 0), 0, 2)));
    // Texts here run only horizontally.
    mManager.GetProp(PropKeys::TextOrientation)->MergeBool(false);
    SelectionSummary& summary = mManager.GetSummary();
    if ((summary.mixedGroups & kTextOrientationGroup) == 0) summary.orientationBits |= 1;
    // Unlike the other groups, text is not marked mixed as a whole. Later objects narrow the kept
    // style through StripDifferences, so attributes that agree can survive next to ones that
    // differ.
    if (Capture(kTextAttributesGroup)) {
        mAttrs.SetTextStyle(text, OVStyle::kNormal, false);
    } else {
        Quarn::CharacterStyle kept = mAttrs.GetTextStyle(OVStyle::kNormal);
        kept.StripDifferences(text);
        mAttrs.SetTextStyle(kept, OVStyle::kNormal, false);
    }
}

// The props are merged for each object, while the record keeps the first format alone. Later
// formats are compared with that first one and not with the previous object's, so formats A, B, A
// are mixed from B on.
void SelectionObjectReader::CaptureNumberFormat(const Quarn::TLayoutObjectAttrs& record, bool timeLike) {
    const Quarn::TLayoutBaseObjectAttrs::NumberFormat& format = record.GetNumberFormat();
    ReadNumberFormatProps(mManager, format, timeLike);
    if (Capture(kNumberFormatGroup))
        mAttrs.SetNumberFormat(format);
    else if (!(mAttrs.GetNumberFormat() == format))
        MarkMixed(kNumberFormatGroup);
}

// Works like the number formats but under its own bit, so a timestamp field can differ in its date
// format and still agree in time and number.
void SelectionObjectReader::CaptureDateFormat(const Quarn::TLayoutObjectAttrs& record) {
    const Quarn::TLayoutBaseObjectAttrs::DateFormat& format = record.GetDateFormat();
    ReadDateFormatProps(mManager, format);
    if (Capture(kDateFormatGroup))
        mAttrs.SetDateFormat(format);
    else if (!(mAttrs.GetDateFormat() == format))
        MarkMixed(kDateFormatGroup);
}

void SelectionObjectReader::CaptureTimeFormat(const Quarn::TLayoutObjectAttrs& record) {
    const Quarn::TLayoutBaseObjectAttrs::TimeFormat& format = record.GetTimeFormat();
    ReadTimeFormatProps(mManager, format);
    if (Capture(kTimeFormatGroup))
        mAttrs.SetTimeFormat(format);
    else if (!(mAttrs.GetTimeFormat() == format))
        MarkMixed(kTimeFormatGroup);
}

// Sets the kind bit without the IsSelected test of ReadObject, so a button that is read without
// being selected itself is counted among the kinds as well.
void SelectionObjectReader::ReadButtonGroup(const LayoutObject& object) {
    mManager.GetSummary().objectKindMask |= 1u << object.GetType();
    mManager.GetProp(PropKeys::HandCursor)->MergeBool(object.HasFlag(0x10000));
}
