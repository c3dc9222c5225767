/*
 * Fetches what a layout object shows and puts it into the text proxy of its render proxy. Run
 * calls Fetch, which picks a path by object type: fields read a record, a portal row or a
 * placeholder, while text, buttons, panels and popover titles use their own text, a calculation or
 * merge fields. The results are the text with its drawing options and, on most paths, the data
 * behind it. The buffer may be shared between proxies, so the paths reset the text before filling
 * it, and Fetch notes the new owner afterwards.
 */
#include "layout/render/TextDataFetchRequest.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBResource.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/TabLayoutObject.h"

namespace {

using Quarn::FieldLayoutObject;
using Quarn::LayoutObject;

/// Browse mode reads with this access flag on the cursor.
constexpr uint32_t kBrowseReadAccess = 0x4000;

struct LineBreakEntry {
    uint32_t bits;
    int32_t option;
};
// The four rows cover every value of the two low bits. The option is not the number itself: both
// bits set give 0 and no bits give 3.
constexpr LineBreakEntry kLineBreakOptions[] = {{0x3, 0}, {0x2, 2}, {0x1, 1}, {0x0, 3}};

bool ShowsChoices(int32_t displayType) {
    return displayType == FieldLayoutObject::kCheckBoxSet ||
           displayType == FieldLayoutObject::kRadioButtonSet;
}

/// Window flag: layout mode shows what merge fields and calculated labels
/// work out to for the current record, as browse mode does.
constexpr uint32_t kLayoutShowsDataFlag = 64;

/// What layout mode shows for a calculated label that has no text yet.
Quarn::unistring EmptyCalculatedLabel() {
    return Quarn::DBResource::GetResourceString(129, 1331);
}

/// The text of a calculation as written, without its quotation marks.
Quarn::unistring WithoutQuotes(const Quarn::unistring& calculation) {
    // Every quotation mark goes, also one inside the calculation: "Total: " & Sum reads Total:  &
    // Sum.
    Quarn::unistring text;
    for (char16_t c : calculation)
        if (c != u'"') text.push_back(c);
    return text;
}

} // namespace

TextDataFetchRequest::TextDataFetchRequest(Quarn::OVWindowModel& window, LayoutObjectRenderProxy& proxy)
    : mWindow(window), mProxy(proxy), mParams(window) {}

int32_t TextDataFetchRequest::LineBreakOption(uint32_t textPreferences) {
    for (const LineBreakEntry& entry : kLineBreakOptions)
        if ((textPreferences & 0x3) == entry.bits) return entry.option;
    return 3;
}

bool TextDataFetchRequest::InLayoutMode() const {
    return mWindow.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

// True in every mode but layout mode, where the window's flag decides.
bool TextDataFetchRequest::ShowsData() const {
    return !InLayoutMode() || mWindow.HasFlag(kLayoutShowsDataFlag);
}

bool TextDataFetchRequest::FetchCalculatedLabel(const Quarn::unistring& calculation, ProxyText& text) {
    Quarn::DBData& data = mProxy.GetTextProxy().GetData();
    // Nothing is evaluated on this path, so it cannot fail. The data gets the same text as the
    // proxy, so the two agree.
    if (!ShowsData()) {
        text.text = calculation.empty() ? EmptyCalculatedLabel() : WithoutQuotes(calculation);
        (void)data.SetAsText(text.text);
        return true;
    }
    // The text is taken from the data even when the evaluation fails; only the return value tells
    // the caller.
    const Quarn::DBError error = Quarn::EvaluateCalc(mWindow, &mProxy.GetRecordCursor(), calculation, data);
    text.text = data.GetAsText();
    return !error.IsError();
}

// Works on a copy, so the row's request does not stay in mParams for later reads. In find mode
// each row stands for a request, and its offset replaces the one from the window; without a view,
// parts view or row of its own the window's stays.
Quarn::DrawParams TextDataFetchRequest::RowParams() const {
    Quarn::DrawParams params = mParams;
    if (mWindow.GetUserMode() == Quarn::DataEntryView::kFindMode) {
        const LayoutObjectView* view = mProxy.GetView();
        const PartsView* parts = view ? view->GetPartsView() : nullptr;
        if (const RowContext* row = parts ? parts->GetOwnRow() : nullptr) params.request = row->offset;
    }
    return params;
}

// The proxy counts as fetched even when Fetch returns false, as the result is not looked at.
void TextDataFetchRequest::Run() {
    Fetch();
    mProxy.SetFetched(true);
}

bool TextDataFetchRequest::Fetch() {
    const LayoutObject* object = mProxy.GetLayoutObject();
    if (!object) return false;
    ProxyText& text = mProxy.GetTextProxy().GetText();
    // Cleared before the type is known, because a shared list may still hold the formats of the
    // proxy that used it before.
    mProxy.GetTextProxy().GetConditionalFormats().clear();
    bool ok = false;
    switch (object->GetType()) {
    case LayoutObject::kFieldObject:
        ok = FetchField(*object, text);
        break;
    case LayoutObject::kTextObject:
    case LayoutObject::kButtonObject:
    case LayoutObject::kPopoverButtonObject:
    case LayoutObject::kTabPanelObject:
        ok = FetchText(*object, text);
        break;
    case LayoutObject::kPopoverObject:
        ok = FetchCalculatedTitle(*object, text);
        break;
    case LayoutObject::kExternalObject:
    case LayoutObject::kSlidePanelObject:
        // There is no text to fetch, but a shared buffer may hold another object's, so it is
        // emptied.
        text = ProxyText{};
        ok = true;
        break;
    default:
        return false;
    }
    // Done after the writing and also when the fetch failed, because the shared text has been
    // replaced either way. The early returns above skip it and leave the owner as it was.
    if (!mProxy.OwnsTextBuffer()) mProxy.GetManager().SetSharedBufferOwner(mProxy.GetSerial());
    return ok;
}

// Reads a field for one portal row through a cursor made for that row, not the proxy's record
// cursor. The row key is compared because a record number only says where a record stands in the
// related set: if the third record is deleted, number 3 finds the next one.
Quarn::DBError TextDataFetchRequest::FetchPortalRowField(const PortalRowView& row, const Quarn::DBFieldSpec& field,
                                                        Quarn::DBData& data) {
    data.Clear();
    // The add row and the rows past the related records show nothing.
    if (row.GetRecordNumber() == 0) return Quarn::DBError(Quarn::kDrawNoRecord);
    PortalLayoutObjectView* portal = const_cast<PortalRowView&>(row).GetPortalView();
    Quarn::DBRelatedSet* set = portal ? portal->GetRelatedSet() : nullptr;
    const Quarn::RefCountedObjPtr<Quarn::DBCursor> cursor =
        set ? set->MakeCursor(row.GetRecordNumber(), portal->GetRowHint()) : nullptr;
    // A related record gone meanwhile, or another one in its place, shows
    // nothing rather than another record's values.
    if (!cursor || !cursor->IsValid() || !(cursor->GetRowKey() == row.GetRowKey()))
        return Quarn::DBError(Quarn::kDrawNoRecord);
    const Quarn::DBError error = mWindow.GetFileUser().GetFieldData(field, *cursor, data);
    if (error.IsError()) data.Clear();
    // The row being edited shows what its edit holds for the field.
    if (const Quarn::ActiveObjectBase* active = error.IsError() ? nullptr : mWindow.GetActiveObject())
        if (const Quarn::DBData* held = active->FindHeldField(*cursor, field)) data = *held;
    // Every failure is reported as "no record", which FetchField turns into an empty field and a
    // successful fetch.
    return error.IsError() ? Quarn::DBError(Quarn::kDrawNoRecord) : error;
}

// The steps build on each other: read the value, settle errors, decide on the placeholder, then
// format. Field names and placeholders return early, so neither goes through the data format or
// takes styles from the value.
bool TextDataFetchRequest::FetchField(const LayoutObject& object, ProxyText& text) {
    Quarn::DBData& data = mProxy.GetTextProxy().GetData();
    const LayoutObjectView* view = mProxy.GetView();
    // Without a view the first repetition is read, as repetitions count from 1.
    const int16_t repetition = view ? view->GetRepetition() : 1;
    text = ProxyText{};
    text.lineBreakOption = view ? LineBreakOption(mWindow.GetFileUser().GetTextPreferences()) : 0;
    mProxy.SetShowsPlaceholder(false);

    const bool placeholderAllowed = Quarn::AllowPlaceholderText(mWindow, object);
    // Showing field names needs no record, so this returns before any cursor is touched. Where
    // placeholder text is allowed, the flag is passed over and the value is read as usual.
    if ((mParams.flags & Quarn::DrawParams::kShowFieldNames) && !placeholderAllowed) {
        Quarn::unistring name;
        const Quarn::DBError error = Quarn::GetFieldName(mWindow, object, repetition, name);
        text.text = name;
        (void)data.SetAsText(name);
        return !error.IsError();
    }

    // The repetition is set on a local copy; the object's own field specification stays unchanged.
    Quarn::DBFieldSpec field = object.GetFieldSpec();
    field.SetRepetition(static_cast<uint16_t>(repetition));
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    const int32_t partIndex = layout ? layout->FindPart(object) : -1;

    Quarn::DBError error;
    const PortalRowView* portalRow = view ? view->GetPortalRowView() : nullptr;
    // In find mode a portal's field takes the other branch, where RowParams supplies the request.
    if (portalRow && mWindow.GetUserMode() != Quarn::DataEntryView::kFindMode) {
        error = FetchPortalRowField(*portalRow, field, data);
    } else {
        Quarn::DBRecordCursor& cursor = mProxy.GetRecordCursor();
        // The extra flag is meant for this one read. The cursor belongs to the proxy and serves
        // calculations and merge fields too, so its old flags are put back, also after an error.
        const uint32_t access = cursor.GetAccessFlags();
        if (mWindow.GetUserMode() == Quarn::DataEntryView::kBrowseMode)
            cursor.SetAccessFlags(access | kBrowseReadAccess);
        error = Quarn::GetFieldData(mWindow, RowParams(), &cursor, object, field, partIndex, data);
        cursor.SetAccessFlags(access);
    }

    const int32_t displayType = FieldLayoutObject::DisplayTypeOf(object);
    // No record to read from is no failure: the field shows nothing.
    if (error.GetError() == Quarn::kDrawNoRecord) {
        data.Clear();
        error = Quarn::DBError();
    } else if (error.GetError() == Quarn::kDrawFieldNotRelated && ShowsChoices(displayType)) {
        // Only the data is emptied, so no choice appears as set. The error stays, and the fetch
        // still returns false.
        data.Clear();
    }

    // Asked only now because the answer depends on the data, which must already be cleared if
    // there was no record.
    const bool placeholder = placeholderAllowed && Quarn::ShowPlaceholderText(mWindow, mParams, object, data);
    mProxy.SetShowsPlaceholder(placeholder);
    if (placeholder) {
        text.text = Quarn::GetPlaceholderText(object);
        text.styleState = kPlaceholderState;
        return !error.IsError();
    }

    text.text = data.GetAsText();
    // Pop-up menus, checkbox sets and radio button sets keep the plain value as their text,
    // without a data format or negative colour.
    const bool formats = displayType != FieldLayoutObject::kPopUpMenu && !ShowsChoices(displayType);
    if (!error.IsError() && formats) {
        Quarn::unistring formatted;
        const bool format = (mParams.flags & Quarn::DrawParams::kRawData) == 0;
        // The plain text set above stays when no format was applied, and the negative colour is
        // then left off as well.
        if (Quarn::ApplyDataFormat(mWindow.GetFileUser(), data, object, format, formatted)) {
            text.text = formatted;
            text.negativeColor = Quarn::ApplyNegativeColor(object, data);
        }
    }
    // Styles typed into the value fit its characters only as they are stored.
    // (Only a value with styles is compared: a long one is not copied for nothing.)
    if (!data.GetTextStyles().IsEmpty() && text.text == data.GetAsText()) text.styles = data.GetTextStyles();
    return !error.IsError();
}

// Calculated labels are tried first, for panels and then for button segments. Only the remaining
// objects use their text as it stands, with merge fields filled in.
bool TextDataFetchRequest::FetchText(const LayoutObject& object, ProxyText& text) {
    text = ProxyText{};
    text.lineBreakOption =
        object.IsButton() ? 0 : LineBreakOption(mWindow.GetFileUser().GetTextPreferences());
    // A calculated panel label is worked out for the record; layout mode
    // shows the calculation as written.
    const auto* panel = dynamic_cast<const Quarn::TabLayoutObject::Panel*>(&object);
    // A calculated panel label gets option 3 whatever the file's text preferences say.
    if (panel && panel->HasPanelFlag(Quarn::TabLayoutObject::Panel::kCalculatedLabelFlag)) {
        text.lineBreakOption = 3;
        return FetchCalculatedLabel(object.GetText(), text);
    }
    // So is a segment's calculated label.
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(&object);
    if (button && button->IsSegment() && button->HasCalculatedLabel()) return FetchCalculatedLabel(object.GetText(), text);
    // Merge fields are worked into this copy, and the data is set after that, so it holds the
    // finished text.
    text.text = object.GetText();
    Quarn::DBError error;
    // Layout mode shows the merge fields as they are written, by name.
    if (object.HasTextFlag(LayoutObject::kMergeFieldsTextFlag) && ShowsData())
        error = Quarn::ProcessMergeFields(text.text, mWindow, RowParams(), &mProxy.GetRecordCursor(), object);
    (void)mProxy.GetTextProxy().GetData().SetAsText(text.text);
    return !error.IsError();
}

bool TextDataFetchRequest::FetchCalculatedTitle(const LayoutObject& object, ProxyText& text) {
    text = ProxyText{};
    // Set before the call, since FetchCalculatedLabel fills in the text but leaves the drawing
    // options alone.
    text.lineBreakOption = 3;
    // The line breaks are replaced afterwards and in the shown text only; the data keeps them. A
    // return followed by a line feed becomes two spaces.
    const bool ok = FetchCalculatedLabel(object.GetText(), text);
    // A title stays on one line.
    for (char16_t& c : text.text)
        if (c == u'\r' || c == u'\n') c = u' ';
    return ok;
}
