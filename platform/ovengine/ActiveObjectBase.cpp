#include "ovengine/ActiveObjectBase.h"
#include "ovengine/CursorFieldData.h"

#include "ovengine/DotLayoutObject.h"
#include "ovengine/PopoverLayoutObject.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/TabLayoutObject.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTHost.h"
#include "ovengine/DataEntryValidationHandler.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XScrap.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Quarn {

namespace {
/// The operation would change a file that is open read-only.
constexpr int32_t kFileReadOnlyError = 205;

/// Why a change to a read-only file is refused: a hosted file the host lets
/// this role only read is a matter of the account's privileges.
DBError ReadOnlyError(const DBFileUser& fileUser) {
    const DBFile* file = fileUser.GetMainFile();
    if (file && file->IsHosted() && file->GetHostRights() == kHostMayRead)
        return DBError(DBError::kAccessDenied);
    return DBError(kFileReadOnlyError);
}
} // namespace

namespace {

struct KindOfType {
    int32_t objectType;
    int32_t kind;
};
constexpr KindOfType kKindOfType[] = {
    {LayoutObject::kPortalObject, ActiveObjectBase::kPortalRowKind},
    {LayoutObject::kButtonObject, ActiveObjectBase::kButtonKind},
    {LayoutObject::kPopoverButtonObject, ActiveObjectBase::kButtonKind},
    {LayoutObject::kButtonBarObject, ActiveObjectBase::kButtonKind},
    {LayoutObject::kTabPanelObject, ActiveObjectBase::kPanelTabKind},
    {LayoutObject::kSlidePanelObject, ActiveObjectBase::kPanelTabKind},
    {LayoutObject::kExternalObject, ActiveObjectBase::kExternalKind},
    {LayoutObject::kPopoverObject, ActiveObjectBase::kPopoverKind},
};

struct KindOfDisplay {
    int32_t displayType;
    int32_t kind;
};
constexpr KindOfDisplay kKindOfDisplay[] = {
    {FieldLayoutObject::kPopUpMenu, ActiveObjectBase::kPopupMenuKind},
    {FieldLayoutObject::kCheckBoxSet, ActiveObjectBase::kOptionSetKind},
    {FieldLayoutObject::kRadioButtonSet, ActiveObjectBase::kOptionSetKind},
};

// The engine's texts, and its sentences for a text that is not a value of
// the field's type (^1 the field, ^2 the text).
constexpr int32_t kEngineTexts = 129;
constexpr int32_t kNotADateText = 1601;
constexpr int32_t kNotATimeText = 1602;
constexpr int32_t kNotATimestampText = 1603;

int32_t NotAValueText(int32_t dataType) {
    if (dataType == DBField::kDataDate) return kNotADateText;
    return dataType == DBField::kDataTime ? kNotATimeText : kNotATimestampText;
}

/// The entry is changed or written by the program, not by the user: a
/// script's value for the entered field, or the commit of what the entry
/// holds. A field whose changes are prohibited to the user takes them.
thread_local bool sProgramWrite = false;

bool IsFieldKind(int32_t kind) {
    return kind == ActiveObjectBase::kTextKind || kind == ActiveObjectBase::kContainerKind ||
           kind == ActiveObjectBase::kOptionSetKind || kind == ActiveObjectBase::kPopupMenuKind ||
           kind == ActiveObjectBase::kInteractiveContainerKind;
}

} // namespace

ActiveObjectBase::~ActiveObjectBase() = default;

int32_t ActiveObjectBase::KindOfObject(const LayoutObject& object, int32_t dataType) {
    if (object.GetType() == LayoutObject::kFieldObject) {
        if (dataType == DBField::kDataContainer) return kContainerKind;
        const int32_t display = FieldLayoutObject::DisplayTypeOf(object);
        for (const KindOfDisplay& entry : kKindOfDisplay)
            if (entry.displayType == display) return entry.kind;
        return kTextKind;
    }
    // A group that acts as one button is entered as a button; other groups never.
    if (object.GetType() == LayoutObject::kGroupObject) return object.IsButton() ? kButtonKind : kNoObject;
    for (const KindOfType& entry : kKindOfType)
        if (entry.objectType == object.GetType()) return entry.kind;
    return kNoObject;
}

namespace {

/// A portal's field entered without a related record is in its add row.
bool IsInPortalAddRow(const ActiveObjectBase& active) {
    return active.GetPortalObjKey().GetValue() != 0 && active.GetPortalRow().GetValue() == 0 &&
           IsFieldKind(active.GetKind()) && active.GetWindow().GetUserMode() != OVWindowModel::kFindMode;
}

/// Makes the related record of a portal's add row for the window's record,
/// which must still be the record the row was entered for.
DBError CreateRelatedRecord(OVWindowModel& window, const LayoutObject* portalObject, const KTAbstractKey& recordKey,
                            KTSerialKey<9>& made) {
    const auto* portal = dynamic_cast<const PortalLayoutObject*>(portalObject);
    const DBRecordCursor* cursor = window.GetCursor();
    if (!portal || !cursor || !cursor->IsValid() || !(cursor->GetRowKey() == recordKey))
        return DBError(DBError::kInvalidRequest);
    std::unique_ptr<DBRelatedSet> related;
    if (DBError error = portal->SetupRelatedSet(window.GetFileUser(), *cursor, related); error.IsError())
        return error;
    if (!related->CanCreateRelated()) return DBError(DBError::kAccessDenied);
    return related->CreateRelated(made);
}

} // namespace

DBError ActiveObjectBase::EnterObject(const KTAbstractKey& objectKey, int16_t repetition,
                                      const KTAbstractKey& rowKey, uint32_t flags, const ViewEvent* event,
                                      bool& entered, int32_t styleState) {
    entered = false;
    OVWindowModel& window = GetWindow();
    // Find mode types into the current find request, never into a record.
    const bool findMode = window.GetUserMode() == OVWindowModel::kFindMode;
    if (window.GetUserMode() != OVWindowModel::kBrowseMode && !findMode) return DBError(DBError::kInvalidRequest);
    OVLayout* layout = window.GetLayout();
    LayoutObject* object = layout ? layout->GetObjectStore().Get(objectKey) : nullptr;
    if (!object || repetition < 1) return DBError(DBError::kDataMissing);
    // Nothing of a layout the account may not see can be entered, by a click or otherwise.
    if (layout->GetLayoutAccess() == kNoAccess) return DBError(DBError::kAccessDenied);

    if (IsActive() && mObjKey == objectKey && mRepetition == repetition && mRowKey == rowKey) {
        entered = true;
        return RefocusObject(event);
    }
    if (IsActive()) {
        if (DBError error = ExitObject(true); error.IsError()) return error;
    }

    const int32_t dataType = object->GetType() == LayoutObject::kFieldObject
                                 ? object->GetFieldSpec().GetDataType(window.GetFileUser())
                                 : 0;
    int32_t kind = KindOfObject(*object, dataType);
    // A criterion is typed text whatever the field shows, a picture or choices.
    if (findMode && IsFieldKind(kind)) kind = kTextKind;
    // Only fields take criteria: buttons, panels and portals do nothing in find mode.
    if (findMode && kind != kTextKind) return DBError();
    if (kind == kNoObject) return DBError();

    mKind = kind;
    mOwnerKind = kDataEntryOwner;
    mToldProhibited = false;
    mObjKey = objectKey;
    mRepetition = repetition;
    mRowKey = rowKey;
    // The entry belongs to the record current as it is entered: its value is
    // written back there even if the window's cursor moves meanwhile.
    const DBRecordCursor* cursor = GetCursor();
    mRecordKey = cursor && cursor->IsValid() ? cursor->GetRowKey() : KTSerialKey<9>();
    mSelectAllOnEntry = (flags & kSelectAllOnEntry) != 0;
    mPortalKey = KTSerialKey<9>();
    for (LayoutObject* parent : layout->GetObjectStore().GetAncestors(*object)) {
        if (parent->GetType() == LayoutObject::kPortalObject) {
            mPortalKey = parent->GetKey();
            break;
        }
    }
    const bool byEvent = event != nullptr;
    if (HasActiveRow()) OnEnterRow();

    switch (kind) {
    case kTextKind:
    case kContainerKind:
    case kInteractiveContainerKind:
    case kOptionSetKind:
    case kPopupMenuKind: {
        // Every field kind reports its field: drops, exports and formats go by it.
        mFieldSpec = object->GetFieldSpec();
        mFieldSpec.SetRepetition(static_cast<uint16_t>(repetition));
        KTSerialKey<9> tableKey;
        int32_t type = 0;
        mReadOnly = !findMode && (window.GetFileUser().IsReadOnly() || ResolveField(tableKey, type).IsError());
        mHasText = kind != kContainerKind && kind != kInteractiveContainerKind;
        // Typing completes from the value list in edit boxes and drop-down
        // lists that ask for it; criteria are typed freely.
        mValueListIter = nullptr;
        const auto* field = dynamic_cast<const FieldLayoutObject*>(object);
        const int32_t display = FieldLayoutObject::DisplayTypeOf(*object);
        SetFlag(kAutoCompleteFlag | kValueListIterFlag, false);
        SetFlag(kAutoCompleteFlag, !findMode && kind == kTextKind && field &&
                                       field->HasFieldFlag(FieldLayoutObject::kAutoCompleteFlag) &&
                                       (display == FieldLayoutObject::kEditBox ||
                                        display == FieldLayoutObject::kDropDownList));
        OnSetupField(byEvent, event, styleState);
        if (DBError error = LoadField(); error.IsError()) {
            ResetState();
            return error;
        }
        OnEnterField(byEvent, event);
        break;
    }
    case kPortalRowKind:
        OnSetupPortal(window.GetScaleFactor());
        OnEnterPortal();
        break;
    case kButtonKind:
        if (!OnEnterButton(byEvent, event)) {
            ResetState();
            return DBError();
        }
        break;
    case kPanelTabKind:
        mPanelKey = objectKey;
        OnEnterPanelContainer();
        OnSelectPanel();
        if (DBError error = SelectPanel(objectKey); error.IsError()) {
            ResetState();
            return error;
        }
        break;
    case kPopoverKind:
        OnOpenPopover();
        break;
    case kExternalKind:
        OnEnterExternal(event);
        break;
    default:
        break;
    }
    entered = IsActive();
    return DBError();
}

DBError ActiveObjectBase::SelectPanel(const KTAbstractKey& panelKey) {
    OVLayout* layout = mWindow->GetLayout();
    LayoutObject* object = layout ? layout->GetObjectStore().Get(panelKey) : nullptr;
    const auto* tab = dynamic_cast<const TabLayoutObject::Panel*>(object);
    const auto* slide = dynamic_cast<const DotLayoutObject::Panel*>(object);
    if (!tab && !slide) return DBError(DBError::kDataMissing);
    LayoutObjectStore& store = layout->GetObjectStore();
    // A panel on no control has nothing to come in front of.
    if (tab ? !tab->GetControl(store) : !slide->GetControl(store)) return DBError();
    if (tab ? tab->IsActivePanel(store) : slide->IsActivePanel(store)) return DBError();
    if (!(tab ? tab->MakePanelActive(store) : slide->MakePanelActive(store))) return DBError(DBError::kInvalidRequest);
    // The panel that came forward is the one selected now, and the one the
    // switch is reported for.
    if (mKind == kPanelTabKind) mPanelKey = panelKey;
    OnSwitchPanel();
    return DBError();
}

DBError ActiveObjectBase::OpenPopover(const LayoutObject& popover, uint64_t row) {
    OVLayout* layout = mWindow->GetLayout();
    if (!layout || layout->GetObjectStore().Get(popover.GetKey()) != &popover ||
        !dynamic_cast<const PopoverLayoutObject*>(&popover))
        return DBError(DBError::kDataMissing);
    // A trigger's script is under way: opening now would act under it.
    if (const ScriptRuntimeBase* runtime = mWindow->GetScriptRuntime(); runtime && runtime->IsTriggerActive())
        return DBError(kTriggerTookEvent);
    if (DBError error = ExitObject(true); error.IsError()) return error;
    const KTSerialKey<9> popoverKey = popover.GetKey();
    bool entered = false;
    if (DBError error = EnterObject(popoverKey, 1, KTSerialKey<9>(), 0, nullptr, entered, 0); error.IsError())
        return error;
    mPopoverRow = row;
    layout->GetObjectStore().SetActivePopover(popoverKey);
    return DBError();
}

DBError ActiveObjectBase::ExitPopover(bool save) {
    OVLayout* layout = mWindow->GetLayout();
    LayoutObject* open = layout ? layout->GetObjectStore().GetActivePopover() : nullptr;
    if (!open) return DBError();
    LayoutObjectStore& store = layout->GetObjectStore();
    const LayoutObject* entered = IsActive() ? store.Get(mObjKey) : nullptr;
    bool inside = entered == open;
    if (entered && !inside)
        for (const LayoutObject* parent : store.GetAncestors(*entered))
            inside = inside || parent == open;
    if (inside)
        if (DBError error = ExitObject(save); error.IsError()) return error;
    store.SetActivePopover(KTSerialKey<9>());
    mPopoverRow = 0;
    return DBError();
}

DBError ActiveObjectBase::ExitObject(bool save) {
    if (!IsActive()) return DBError();
    if (save && IsDirty()) {
        if (DBError error = SaveField(); error.IsError()) {
            HandleError(error);
            // Kept: the user goes on with the edit.
            if (IsActive() && IsDirty()) return error;
        }
    }
    if (!IsActive()) return DBError();
    ExitByKind(mKind);
    if (HasActiveRow()) OnExitRow();
    ResetState();
    return DBError();
}

void ActiveObjectBase::ExitByKind(int32_t kind) {
    if (IsFieldKind(kind)) {
        OnExitField();
        return;
    }
    switch (kind) {
    case kPortalRowKind:
        OnExitPortal();
        break;
    case kButtonKind:
        OnExitButton();
        break;
    case kPanelTabKind:
        OnExitPanelContainer();
        break;
    case kPopoverKind:
        OnExitPopover();
        break;
    case kExternalKind:
        OnExitExternal();
        break;
    default:
        break;
    }
}

DBError ActiveObjectBase::RefocusObject(const ViewEvent* event) {
    OnRefocusObject(event);
    return DBError();
}

void ActiveObjectBase::ReleaseRecordLock() {
    if (!mHoldsRecordLock) return;
    mHoldsRecordLock = false;
    DBLockMgr::sLockMgr.UnlockRecord(mWindow->GetFileUser(), mLockedTable, mLockedRecord);
}

void ActiveObjectBase::ResetState(int32_t kind) {
    ReleaseRecordLock();
    mKind = kind;
    if (kind != kNoObject) return;
    mOwnerKind = kNoOwner;
    mObjKey = KTSerialKey<9>();
    mRepetition = 1;
    mRowKey = KTSerialKey<9>();
    mRecordKey = KTSerialKey<9>();
    mPortalKey = KTSerialKey<9>();
    mFieldSpec = DBFieldSpec();
    mData.Clear();
    mText.clear();
    mSelStart = mSelEnd = 0;
    mOptionFocusItem = 0;
    mReadOnly = mHasText = mDirty = mSelectAllOnEntry = mToldProhibited = false;
    // Left without saving, the values held with the edit go with it.
    mHeldFields.clear();
    mValueListIter = nullptr;
    SetFlag(kAutoCompleteFlag | kValueListIterFlag, false);
    ResetUndo();
}

KTSerialKey<9> ActiveObjectBase::GetValueList() const {
    const FieldLayoutObject* field = GetFieldLayoutObj();
    if (!field || !IsActive()) return KTSerialKey<9>(KUnknown);
    return KTSerialKey<9>(field->GetValueListKey());
}

DBValueListIter* ActiveObjectBase::GetValueListIter() {
    if (mValueListIter) return mValueListIter.get();
    const KTSerialKey<9> listKey = GetValueList();
    if (listKey == KTSerialKey<9>(KUnknown)) return nullptr;
    // A list that cannot be read is held too: its status says why.
    mValueListIter = new DBValueListIter();
    (void)mValueListIter->Load(mWindow->GetFileUser(), listKey);
    return mValueListIter.get();
}

DBError ActiveObjectBase::GetValueListItem(size_t n, DBData& value, bool& isOther, bool& isEdit) {
    value.Clear();
    isOther = isEdit = false;
    DBValueListIter* iter = GetValueListIter();
    if (!iter) return DBError(DBError::kDataMissing);
    if (iter->GetStatus().IsError()) return iter->GetStatus();
    const size_t count = iter->GetCount();
    if (n < count) {
        iter->GetEntryValue(n, value);
        return DBError();
    }
    const FieldLayoutObject* field = GetFieldLayoutObj();
    size_t next = count;
    if (field && field->HasFieldFlag(FieldLayoutObject::kOtherValueFlag) && n == next++) {
        isOther = true;
        return DBError();
    }
    if (field && field->HasFieldFlag(FieldLayoutObject::kEditValuesFlag) && CanEditValueList() && n == next) {
        isEdit = true;
        return DBError();
    }
    return DBError(DBError::kDataMissing);
}

namespace {

/// The values a field's text holds, one a line.
std::vector<unistring> ChosenValues(const unistring& text) {
    std::vector<unistring> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == unistring::npos) end = text.size();
        if (end > start) values.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

/// The values held in the order of the list that offers them, each once;
/// values the list lacks follow in the order they were held.
std::vector<unistring> InListOrder(std::vector<unistring> values, const DBValueListIter* iter, bool caseSensitive) {
    const auto same = [&](const unistring& a, const unistring& b) {
        return caseSensitive ? a == b : FoldCase(a) == FoldCase(b);
    };
    std::vector<unistring> ordered;
    const auto take = [&](const unistring& value) {
        if (std::none_of(ordered.begin(), ordered.end(), [&](const unistring& kept) { return same(kept, value); }))
            ordered.push_back(value);
    };
    if (iter && !iter->GetStatus().IsError()) {
        DBData entry;
        for (size_t row = 0; row < iter->GetCount(); ++row) {
            if (!iter->GetEntryValue(row, entry)) continue;
            const unistring text = entry.GetAsText();
            if (std::any_of(values.begin(), values.end(), [&](const unistring& held) { return same(held, text); }))
                take(text);
        }
    }
    for (const unistring& value : values) take(value);
    return ordered;
}

} // namespace

void ActiveObjectBase::SetOptionLayout(int32_t rows, int32_t columns) {
    mOptionRows = std::max(rows, 1);
    mOptionColumns = std::max(columns, 1);
}

DBError ActiveObjectBase::PutValueListEntry(const DBData& value, bool exclusive, bool select, bool saveNow) {
    if (!IsFieldKind(mKind) || mKind == kContainerKind || mKind == kInteractiveContainerKind)
        return DBError(DBError::kInvalidRequest);
    if (DBError error = GrabWriteAccess(); error.IsError()) return error;
    const DBValueListIter* iter = GetValueListIter();
    const bool caseSensitive = !iter || iter->IsCaseSensitive();
    const unistring chosen = value.GetAsText();
    std::vector<unistring> values;
    if (!exclusive) {
        values = ChosenValues(mText);
        const unistring folded = FoldCase(chosen);
        std::erase_if(values, [&](const unistring& held) {
            return caseSensitive ? held == chosen : FoldCase(held) == folded;
        });
    }
    if ((select || exclusive) && !chosen.empty()) values.push_back(chosen);
    // Several values in a radio-button set come only from Shift-clicks: they
    // are kept in the list's order, each once, as the set shows them.
    const FieldLayoutObject* field = GetFieldLayoutObj();
    if (!exclusive && field && field->GetDisplayType() == FieldLayoutObject::kRadioButtonSet)
        values = InListOrder(std::move(values), iter, caseSensitive);
    unistring text;
    for (const unistring& held : values) {
        if (!text.empty()) text += u'\r';
        text += held;
    }
    if (text != mText) {
        ++mModifyDepth;
        BeginUndoStep(false);
        mText = std::move(text);
        ++mTextSequence;
        mSelStart = mSelEnd = static_cast<int32_t>(mText.size());
        mDirty = true;
        MakeUndoDirty();
        (void)EndModify();
    }
    return saveNow ? SaveField() : DBError();
}

std::vector<size_t> ActiveObjectBase::FindValueListSelection() {
    std::vector<size_t> rows;
    const DBValueListIter* iter = GetValueListIter();
    if (!iter || iter->GetStatus().IsError()) return rows;
    DBData held;
    held.SetAsText(mText);
    DBData entry;
    for (size_t row = 0; row < iter->GetCount(); ++row) {
        if (!iter->GetEntryValue(row, entry) || DBValueListIter::IsSeparator(iter->GetValue(row))) continue;
        if (held.FindValueInList(entry, iter->IsCaseSensitive())) rows.push_back(row);
    }
    return rows;
}

bool ActiveObjectBase::CanEditValueList() {
    const DBValueListIter* iter = GetValueListIter();
    return iter && !iter->GetStatus().IsError() && iter->CanEditValueList() && !mWindow->GetFileUser().IsReadOnly();
}

DBError ActiveObjectBase::Enter(int32_t kind, const KTAbstractKey& objectKey) {
    mKind = kind;
    mObjKey = objectKey;
    return DBError();
}

bool ActiveObjectBase::IsFieldObject() const {
    const LayoutObject* object = GetLayoutObj();
    return object && object->GetType() == LayoutObject::kFieldObject;
}

bool ActiveObjectBase::HasActiveRow() const {
    const DBRecordCursor* cursor = GetCursor();
    return cursor && cursor->IsValid();
}

LayoutObject* ActiveObjectBase::GetLayoutObj() const {
    const OVLayout* layout = mWindow->GetLayout();
    return layout && IsActive() ? layout->GetObjectStore().Get(mObjKey) : nullptr;
}

CoordRect ActiveObjectBase::GetLayoutObjBounds() const {
    const LayoutObject* object = GetLayoutObj();
    return object ? mWindow->GetLayout()->GetAutoresizedBounds(*object) : CoordRect();
}

FieldLayoutObject* ActiveObjectBase::GetFieldLayoutObj() const {
    return dynamic_cast<FieldLayoutObject*>(GetLayoutObj());
}

uint32_t ActiveObjectBase::GetLayoutObjAttrs() const {
    const LayoutObject* object = GetLayoutObj();
    return object ? object->GetFlags() : 0;
}

DBRecordCursor* ActiveObjectBase::GetCursor() const {
    return mWindow->GetCursor();
}

LayoutObject* ActiveObjectBase::GetPortalObj() const {
    const OVLayout* layout = mWindow->GetLayout();
    return layout && mPortalKey.GetValue() ? layout->GetObjectStore().Get(mPortalKey) : nullptr;
}

DBError ActiveObjectBase::LocateField(KTSerialKey<9>& tableKey, int32_t& dataType, bool& computed) const {
    OVFileUser& file = mWindow->GetFileUser();
    DBFieldCatalog* fields = mFieldSpec.GetFieldCatalog(file);
    if (!fields) return DBError(DBError::kDataMissing);
    const DBField field(*fields, mFieldSpec.GetFieldKey());
    dataType = field.GetDataType();
    if (dataType == 0) return DBError(DBError::kDataMissing);
    computed = field.GetFieldType() != DBField::kFieldTypeData;
    tableKey = fields->GetBaseTableKey();
    // Outside a portal the field must be one of the window's own records;
    // in the add row, one of the portal's related records.
    const DBRecordCursor* cursor = GetCursor();
    if (IsInPortalAddRow(*this)) {
        const auto* portal = dynamic_cast<const PortalLayoutObject*>(GetPortalObj());
        DBTableAliasCatalog& aliases = mWindow->GetFileUser().GetTableAliasCatalog();
        if (!portal || !(aliases.GetBaseTableKey(portal->GetTableAliasKey()) == tableKey))
            return DBError(DBError::kInvalidRequest);
        return DBError();
    }
    if (mRowKey.GetValue() == 0 && (!cursor || !cursor->IsValid() || !cursor->GetRowSet() ||
                                    !(cursor->GetRowSet()->GetTableKey() == tableKey)))
        return DBError(DBError::kInvalidRequest);
    return DBError();
}

DBError ActiveObjectBase::ResolveField(KTSerialKey<9>& tableKey, int32_t& dataType) const {
    bool computed = false;
    if (DBError error = LocateField(tableKey, dataType, computed); error.IsError()) return error;
    // A calculation or a summary is shown and may be selected and copied,
    // but its value is the engine's to compute, never the user's to type.
    if (computed) return DBError(DBError::kFieldNotModifiable);
    return DBError();
}

int32_t ActiveObjectBase::GetFieldDataType() const {
    KTSerialKey<9> tableKey;
    int32_t dataType = 0;
    bool computed = false;
    return LocateField(tableKey, dataType, computed).IsError() ? 0 : dataType;
}

void ActiveObjectBase::SetTextStyles(DBTextStyles styles) {
    if (styles == mTextStyles) return;
    mTextStyles = std::move(styles);
    mDirty = true;
}

DBError ActiveObjectBase::LoadField() {
    mData.Clear();
    mText.clear();
    mTextStyles = {};
    KTSerialKey<9> tableKey;
    int32_t dataType = 0;
    if (mWindow->GetUserMode() == OVWindowModel::kFindMode) {
        mText = mWindow->GetCriterion(mFieldSpec);
    } else if (IsInPortalAddRow(*this)) {
        // No record yet: the add row starts empty.
    } else if (bool computed = false; !LocateField(tableKey, dataType, computed).IsError()) {
        // A field the window cannot reach shows empty and takes no entry.
        DBError error;
        const DBRecordCursor* cursor = GetCursor();
        if (computed && mRowKey.GetValue() == 0 && cursor && cursor->IsValid() &&
            cursor->GetRowKey() == mRecordKey) {
            // Read as the window's fields read it: a summary is computed
            // over the found set, a calculation from the record.
            error = mWindow->GetFileUser().GetFieldData(mFieldSpec, *cursor, mData);
        } else {
            error = DBRecord(mWindow->GetFileUser(), tableKey, GetEntryRecordKey())
                        .GetFieldData(mFieldSpec.GetFieldKey(), mData, mFieldSpec.GetRepetition());
        }
        if (error.IsError()) return error;
        if (dataType != DBField::kDataContainer) mText = mData.GetAsText();
        mTextStyles = mData.GetTextStyles();
    }
    mDirty = false;
    mSelStart = 0;
    mSelEnd = mSelectAllOnEntry ? static_cast<int32_t>(mText.size()) : 0;
    ResetUndo();
    OnLoadField();
    return DBError();
}

DBError ActiveObjectBase::SaveField() {
    if (!IsDirty()) return DBError();
    if (mWindow->GetUserMode() == OVWindowModel::kFindMode) {
        if (DBError error = mWindow->SetCriterion(mFieldSpec, mText); error.IsError()) return error;
        mDirty = false;
        OnSaveField();
        return DBError();
    }
    sProgramWrite = true;
    const DBError access = GrabWriteAccess();
    sProgramWrite = false;
    if (access.IsError()) return access;
    KTSerialKey<9> tableKey;
    int32_t dataType = 0;
    if (DBError error = ResolveField(tableKey, dataType); error.IsError()) return error;
    HostedSave hosted;
    if (DBError error = hosted.Begin(*this, tableKey); error.IsError()) return error;
    DBData value;
    if (!mDirty) {
        // Only values held for other fields of the record: they are written below.
    } else if (dataType == DBField::kDataContainer) {
        value = mData;
    } else if (DBError error = value.SetAsText(mText, dataType); error.IsError()) {
        const bool converted = dataType == DBField::kDataDate || dataType == DBField::kDataTime ||
                               dataType == DBField::kDataTimestamp;
        return converted ? RefuseValue(dataType) : error;
    }
    if (mDirty) {
        bool accepted = true;
        if (DBError error = CheckFieldRules(tableKey, value, accepted); error.IsError() || !accepted)
            return error;
    }
    if (mDirty && dataType == DBField::kDataText && !mTextStyles.IsEmpty()) {
        // A look typed over text changed since is kept where it still fits.
        DBTextStyles kept = mTextStyles;
        std::erase_if(kept.runs, [&](const DBTextStyleRun& run) { return run.start >= mText.size(); });
        for (DBTextStyleRun& run : kept.runs)
            run.length = std::min<uint32_t>(run.length, uint32_t(mText.size()) - run.start);
        (void)value.SetTextStyles(std::move(kept));
    }
    if (IsInPortalAddRow(*this)) {
        // Nothing typed makes no record.
        if (value.GetAsText().empty() && dataType != DBField::kDataContainer) {
            mDirty = false;
            OnSaveField();
            return DBError();
        }
        KTSerialKey<9> made;
        if (DBError error = CreateRelatedRecord(*mWindow, GetPortalObj(), mRecordKey, made); error.IsError())
            return error;
        // The entry goes on in the record made, as in any other row.
        mRowKey = made;
    }
    const KTSerialKey<9> recordKey = GetEntryRecordKey();
    DBRecord record(mWindow->GetFileUser(), tableKey, recordKey);
    // The record's edit is written whole: what was held with it, then the entry's own value.
    for (const HeldField& held : mHeldFields)
        if (DBError error = record.SetFieldData(held.field.GetFieldKey(), held.value, held.field.GetRepetition());
            error.IsError())
            return error;
    std::vector<KTSerialKey<9>> lookedUp;
    if (mDirty) {
        if (DBError error = record.SetFieldData(mFieldSpec.GetFieldKey(), value, mFieldSpec.GetRepetition());
            error.IsError())
            return error;
        // A new match value brings the values its lookups take, written with it.
        if (DBError error = mWindow->LookUpFromMatchField(mFieldSpec, value, record, lookedUp); error.IsError())
            return error;
    }
    DBError committed = record.Commit();
    if (!committed.IsError()) committed = hosted.Commit();
    if (committed.IsError()) {
        // Another client committed the record meanwhile: the file reads the
        // host again, so that a revert shows that change; the entry keeps
        // what the user typed, to be saved again or given up.
        if (committed.GetError() == kHostChangedMeanwhile)
            if (DBFile* file = mWindow->GetFileUser().GetMainFile(); file && file->GetTransactionDepth() == 0)
                (void)file->Refresh();
        return committed;
    }
    const std::vector<HeldField> written = std::move(mHeldFields);
    mHeldFields.clear();
    if (mDirty) {
        mData = value;
        mDirty = false;
        mWindow->GetFileUser().NotifyFieldChange(tableKey, recordKey, mFieldSpec);
    }
    for (const HeldField& held : written) mWindow->GetFileUser().NotifyFieldChange(tableKey, recordKey, held.field);
    for (const KTSerialKey<9>& field : lookedUp)
        mWindow->GetFileUser().NotifyFieldChange(tableKey, recordKey, DBFieldSpec(mFieldSpec.GetTableAliasKey(), field));
    OnSaveField();
    return DBError();
}

bool ActiveObjectBase::IsEditingRecord(const KTAbstractKey& tableKey, const KTAbstractKey& recordKey) const {
    if (!IsActive() || !IsFieldKind(mKind) || mReadOnly || IsInPortalAddRow(*this)) return false;
    if (mWindow->GetUserMode() != OVWindowModel::kBrowseMode || mWindow->GetFileUser().IsReadOnly()) return false;
    KTSerialKey<9> entryTable;
    int32_t dataType = 0;
    if (ResolveField(entryTable, dataType).IsError()) return false;
    const KTSerialKey<9>& entryRecord = GetEntryRecordKey();
    return entryRecord.GetValue() != 0 && entryTable == tableKey && entryRecord == recordKey;
}

DBError ActiveObjectBase::HoldRecordField(const DBFieldSpec& field, const DBData& value) {
    KTSerialKey<9> tableKey;
    int32_t dataType = 0;
    if (ResolveField(tableKey, dataType).IsError() || !IsEditingRecord(tableKey, GetEntryRecordKey()))
        return DBError(DBError::kInvalidRequest);
    // A field of the record's own table: a related one lies in another record.
    DBFieldCatalog* fields = field.GetFieldCatalog(mWindow->GetFileUser());
    if (!fields || !(fields->GetBaseTableKey() == tableKey) || !fields->MemberExists(field.GetFieldKey()))
        return DBError(DBError::kInvalidRequest);
    const uint16_t repetition = std::max<uint16_t>(field.GetRepetition(), 1);
    const auto same = [&](const DBFieldSpec& other) {
        return other.GetFieldKey() == field.GetFieldKey() && std::max<uint16_t>(other.GetRepetition(), 1) == repetition;
    };
    // The entered field itself: the value goes into the entry.
    if (same(mFieldSpec)) {
        sProgramWrite = true;
        const DBError error = mKind == kContainerKind || mKind == kInteractiveContainerKind
                                  ? SetContainerData(value)
                                  : SetText(value.GetAsText());
        sProgramWrite = false;
        return error;
    }
    const DBFieldSpec held(field.GetTableAliasKey(), field.GetFieldKey(), repetition);
    const auto found = std::find_if(mHeldFields.begin(), mHeldFields.end(),
                                    [&](const HeldField& entry) { return same(entry.field); });
    if (found != mHeldFields.end())
        found->value = value;
    else
        mHeldFields.push_back({held, value});
    return DBError();
}

const DBData* ActiveObjectBase::FindHeldField(const DBCursor& cursor, const DBFieldSpec& field) const {
    if (mHeldFields.empty() || !cursor.IsValid() || !cursor.GetRowSet()) return nullptr;
    DBFieldCatalog* fields = field.GetFieldCatalog(mWindow->GetFileUser());
    // Only a field of the cursor's own record: a related one lies in another.
    if (!fields || !(fields->GetBaseTableKey() == cursor.GetRowSet()->GetTableKey()) ||
        !IsEditingRecord(fields->GetBaseTableKey(), cursor.GetRowKey()))
        return nullptr;
    const uint16_t repetition = std::max<uint16_t>(field.GetRepetition(), 1);
    for (const HeldField& held : mHeldFields)
        if (held.field.GetFieldKey() == field.GetFieldKey() && held.field.GetRepetition() == repetition)
            return &held.value;
    return nullptr;
}

DBError ActiveObjectBase::RefuseValue(int32_t dataType) {
    OVFileUser& file = mWindow->GetFileUser();
    const unistring fieldName = mFieldSpec.GetName(file);
    DBError refusal(DBError::kFieldValueNotValid);
    refusal.AttachDetail(new DBFieldError(fieldName, mFieldSpec, file));
    unistring message = DBResource::GetResourceString(kEngineTexts, NotAValueText(dataType));
    DBResource::SetParamText(message, {fieldName, mText});
    refusal.AttachDetail(new ErrorString(message));

    DataEntryValidationHandler* handler = GetValidationHandler(DataEntryValidationHandler::kFieldLevel, 0);
    if (!handler) return refusal;
    // A text that is no date or time cannot be stored whatever the user
    // answers: the handler's copy may be settled, the refusal stands.
    DBError asked = refusal;
    handler->Process(asked);
    if (handler->GetAnswer() == DataEntryValidationHandler::kRevertField) return LoadField();
    return refusal;
}

DBError ActiveObjectBase::CheckFieldRules(const KTAbstractKey& tableKey, const DBData& value,
                                          bool& accepted) {
    accepted = true;
    OVFileUser& file = mWindow->GetFileUser();
    // The record as the save would write it: a rule's calculation reads the
    // values held with the entry too. The add row's record is not made yet.
    DBRecord record(file, tableKey, IsInPortalAddRow(*this) ? KTSerialKey<9>(KUnknown) : GetEntryRecordKey());
    for (const HeldField& held : mHeldFields)
        (void)record.SetFieldData(held.field.GetFieldKey(), held.value, held.field.GetRepetition());
    bool revert = false;
    DBError refusal =
        CheckEnteredValue(file, record, mFieldSpec, value,
                          GetValidationHandler(DataEntryValidationHandler::kFieldLevel, 0), revert);
    if (!refusal.IsError()) return DBError();
    accepted = false;
    return revert ? LoadField() : refusal;
}

DBError SetCursorFieldData(OVWindowModel& window, const DBCursor& cursor, const DBFieldSpec& fieldSpec,
                           const DBData& value, DataEntryValidationHandler* handler) {
    OVFileUser& file = window.GetFileUser();
    if (file.IsReadOnly()) return ReadOnlyError(file);
    if (!cursor.IsValid() || !cursor.GetRowSet()) return DBError(DBError::kDataMissing);
    DBFieldCatalog* fields = fieldSpec.GetFieldCatalog(file);
    if (!fields || !fields->MemberExists(fieldSpec.GetFieldKey())) return DBError(DBError::kDataMissing);
    const DBField field(*fields, fieldSpec.GetFieldKey());
    const int32_t dataType = field.GetDataType();
    if (field.GetFieldType() != DBField::kFieldTypeData) return DBError(DBError::kInvalidRequest);
    const KTSerialKey<9> tableKey = fields->GetBaseTableKey();
    // The cursor's row is a record of its own table: a field of another
    // table would land in a record that happens to share the key.
    const bool global = field.HasAnyOfOptions(DBField::kOptionGlobal);
    if (!global && !(cursor.GetRowSet()->GetTableKey() == tableKey)) return DBError(DBError::kInvalidRequest);

    DBData stored = value;
    if (!value.IsEmpty() && value.GetDataType() != dataType && dataType != DBField::kDataContainer &&
        stored.SetAsText(value.GetAsText(), dataType).IsError()) {
        const bool converted = dataType == DBField::kDataDate || dataType == DBField::kDataTime ||
                               dataType == DBField::kDataTimestamp;
        if (!converted) return DBError(DBError::kInvalidRequest);
        const unistring fieldName = fieldSpec.GetName(file);
        DBError refusal(DBError::kFieldValueNotValid);
        refusal.AttachDetail(new DBFieldError(fieldName, fieldSpec, file));
        unistring message = DBResource::GetResourceString(kEngineTexts, NotAValueText(dataType));
        DBResource::SetParamText(message, {fieldName, value.GetAsText()});
        refusal.AttachDetail(new ErrorString(message));
        // Whatever the user answers, a text that is no value of the type is not stored.
        if (handler) {
            DBError asked = refusal;
            handler->Process(asked);
        }
        return refusal;
    }
    // A value dropped is entered as a typed one is: it meets the field's
    // rules or the user keeps it; put back, nothing is stored.
    bool revert = false;
    if (DBError refusal = CheckEnteredValue(file, DBRecord(file, tableKey, cursor.GetRowKey()), fieldSpec,
                                            stored, handler, revert);
        refusal.IsError())
        return revert ? DBError(DBError::kUserCancel) : refusal;
    // The record being edited keeps the value with its edit: committed or
    // reverted with the rest. A global value belongs to no record.
    if (ActiveObjectBase* active = window.GetActiveObject();
        !global && active && active->IsEditingRecord(tableKey, cursor.GetRowKey()))
        return active->HoldRecordField(fieldSpec, stored);
    // Another client editing the record keeps it: the value waits, refused.
    if (!global)
        if (DBError error = DBLockMgr::sLockMgr.LockRecord(file, tableKey, cursor.GetRowKey());
            error.IsError())
            return error;
    DBRecord record(file, tableKey, cursor.GetRowKey());
    DBError error = record.SetFieldData(fieldSpec.GetFieldKey(), stored, fieldSpec.GetRepetition());
    if (!error.IsError()) error = record.Commit();
    if (!global) DBLockMgr::sLockMgr.UnlockRecord(file, tableKey, cursor.GetRowKey());
    if (error.IsError()) return error;
    file.NotifyFieldChange(tableKey, cursor.GetRowKey(), fieldSpec);
    return DBError();
}

DBError ActiveObjectBase::GrabWriteAccess() {
    // A criterion is written into the window's request, never into the file.
    if (mWindow->GetUserMode() == OVWindowModel::kFindMode) return DBError();
    if (mWindow->GetFileUser().IsReadOnly()) return ReadOnlyError(mWindow->GetFileUser());
    if (mReadOnly) return DBError(DBError::kFieldNotModifiable);
    // The field's own options may keep the user from changing it; scripts
    // and imports set it through the record.
    if (DBFieldCatalog* fields = mFieldSpec.GetFieldCatalog(mWindow->GetFileUser());
        fields && !sProgramWrite && IsFieldKind(mKind) && fields->MemberExists(mFieldSpec.GetFieldKey()) &&
        DBField(*fields, mFieldSpec.GetFieldKey()).HasAnyOfOptions(DBField::kOptionProhibitModify))
        return DBError(std::exchange(mToldProhibited, true) ? DBError::kUserCancel
                                                            : DBError::kFieldNotModifiable);
    if (mHoldsRecordLock) return DBError();
    // Another client of a hosted file may be editing the same record: the
    // first change of the entry takes the record's lock, or names who holds it.
    KTSerialKey<9> tableKey;
    int32_t dataType = 0;
    const KTSerialKey<9> recordKey = GetEntryRecordKey();
    if (!recordKey.GetValue() || ResolveField(tableKey, dataType).IsError()) return DBError();
    if (DBError error = DBLockMgr::sLockMgr.LockRecord(mWindow->GetFileUser(), tableKey, recordKey); error.IsError())
        return error;
    mHoldsRecordLock = true;
    mLockedTable = tableKey;
    mLockedRecord = recordKey;
    // The change starts from what the host holds now: another client may
    // have committed the record since the entry read it.
    if (DBError error = ReloadFromHost(); error.IsError()) {
        ReleaseRecordLock();
        return error;
    }
    return DBError();
}

DBError ActiveObjectBase::HostedSave::Begin(ActiveObjectBase& entry, const KTAbstractKey& tableKey) {
    DBFile* file = entry.mWindow->GetFileUser().GetMainFile();
    if (!entry.mDirty || !file || !file->IsHosted() || file->GetTransactionDepth() > 0 ||
        IsInPortalAddRow(entry) || !entry.HasActiveText())
        return DBError();
    // The transaction reads what other clients committed, and its commit is
    // refused when one commits the record before it.
    if (DBError error = file->BeginTransaction(); error.IsError()) return error;
    mFile = file;
    DBData stored;
    if (DBError error =
            DBRecord(entry.mWindow->GetFileUser(), tableKey, entry.GetEntryRecordKey())
                .GetFieldData(entry.mFieldSpec.GetFieldKey(), stored, entry.mFieldSpec.GetRepetition());
        error.IsError())
        return error;
    if (stored.GetAsText() == entry.mData.GetAsText()) return DBError();
    // Another client changed the value since the entry read it: the user is
    // told once, and a save again goes over it knowingly.
    entry.mData = stored;
    return DBError(kHostChangedMeanwhile);
}

ActiveObjectBase::HostedSave::~HostedSave() {
    if (mFile) (void)mFile->AbortTransaction();
}

DBError ActiveObjectBase::HostedSave::Commit() {
    DBFile* file = std::exchange(mFile, nullptr);
    return file ? file->CommitTransaction() : DBError();
}

DBError ActiveObjectBase::ReloadFromHost() {
    DBFile* file = mWindow->GetFileUser().GetMainFile();
    if (!file || !file->IsHosted() || file->GetTransactionDepth() > 0) return DBError();
    if (DBError error = file->Refresh(); error.IsError()) return error;
    // Text typed already, or values held for the record, are the user's own;
    // a find request's criteria are no record's.
    if (mDirty || !mHeldFields.empty() || !HasActiveText() || mWindow->GetUserMode() != OVWindowModel::kBrowseMode)
        return DBError();
    KTSerialKey<9> tableKey;
    int32_t dataType = 0;
    if (ResolveField(tableKey, dataType).IsError()) return DBError();
    DBData stored;
    if (DBRecord(mWindow->GetFileUser(), tableKey, GetEntryRecordKey())
            .GetFieldData(mFieldSpec.GetFieldKey(), stored, mFieldSpec.GetRepetition())
            .IsError() ||
        stored.GetAsText() == mText)
        return DBError();
    // The caret stays where the user put it, as far as the new text reaches.
    const auto size = static_cast<int32_t>(stored.GetAsText().size());
    const int32_t start = std::min(mSelStart, size), end = std::min(mSelEnd, size);
    if (DBError error = LoadField(); error.IsError()) return error;
    mSelStart = start;
    mSelEnd = end;
    OnSelectionChange();
    return DBError();
}

namespace {
/// Option sets and pop-up menus hold their chosen values as text, one a line.
bool HoldsChosenValues(int32_t kind) {
    return kind == ActiveObjectBase::kOptionSetKind || kind == ActiveObjectBase::kPopupMenuKind;
}
} // namespace

DBError ActiveObjectBase::SetText(const unistring& text) {
    if (!HasActiveText() && !HoldsChosenValues(mKind)) return DBError(DBError::kInvalidRequest);
    if (DBError error = BeginModify(); error.IsError()) return error;
    BeginUndoStep(false);
    mText = text;
    // A look typed over the old text does not fit the new one.
    mTextStyles = {};
    ++mTextSequence;
    mSelStart = mSelEnd = static_cast<int32_t>(mText.size());
    mDirty = true;
    MakeUndoDirty();
    OnTextChange();
    return EndModify();
}

DBError ActiveObjectBase::ChangeTextStyles(DBTextStyles styles) {
    if (!HasActiveText()) return DBError(DBError::kInvalidRequest);
    if (styles == mTextStyles) return DBError();
    if (DBError error = BeginModify(); error.IsError()) return error;
    BeginUndoStep(false);
    mTextStyles = std::move(styles);
    // The text shown is laid out again with its new look.
    ++mTextSequence;
    mDirty = true;
    MakeUndoDirty();
    return EndModify();
}

DBError ActiveObjectBase::ReplaceTextRange(size_t start, size_t removed, std::u16string_view replacement) {
    if (!HasActiveText() || start > mText.size() || removed > mText.size() - start)
        return DBError(DBError::kInvalidRequest);
    if (DBError error = BeginModify(); error.IsError()) return error;
    // One copy of the text for the whole step, not one for each keystroke.
    if (!mUndoStepOpen) BeginUndoStep(true);
    mText.replace(start, removed, replacement);
    ++mTextSequence;
    mSelStart = mSelEnd = static_cast<int32_t>(start + replacement.size());
    mDirty = true;
    MakeUndoDirty();
    OnTextChange();
    return EndModify();
}

namespace {
bool IsContainer(int32_t kind) {
    return kind == ActiveObjectBase::kContainerKind || kind == ActiveObjectBase::kInteractiveContainerKind;
}
} // namespace

DBError ActiveObjectBase::BeginModify() {
    if (!HasActiveText() && !IsContainer(mKind) && !HoldsChosenValues(mKind))
        return DBError(DBError::kInvalidRequest);
    if (DBError error = GrabWriteAccess(); error.IsError()) return error;
    ++mModifyDepth;
    return DBError();
}

DBError ActiveObjectBase::EndModify() {
    if (mModifyDepth > 0) --mModifyDepth;
    return DBError();
}

DBError ActiveObjectBase::SetContainerData(const DBData& data) {
    if (!IsContainer(mKind)) return DBError(DBError::kInvalidRequest);
    if (DBError error = BeginModify(); error.IsError()) return error;
    mData = data;
    mDirty = true;
    MakeUndoDirty();
    return EndModify();
}

void ActiveObjectBase::ReplaceSelection(const unistring& text) {
    const int32_t size = static_cast<int32_t>(mText.size());
    const int32_t start = std::clamp(std::min(mSelStart, mSelEnd), 0, size);
    const int32_t end = std::clamp(std::max(mSelStart, mSelEnd), 0, size);
    BeginUndoStep(false);
    mText.replace(size_t(start), size_t(end - start), text);
    ++mTextSequence;
    mSelStart = mSelEnd = start + static_cast<int32_t>(text.size());
    mDirty = true;
    MakeUndoDirty();
    OnTextChange();
}

DBError ActiveObjectBase::InsertData(const unistring& text) {
    if (DBError error = BeginModify(); error.IsError()) return error;
    ReplaceSelection(text);
    return EndModify();
}

DBError ActiveObjectBase::DeleteSelection() {
    if (IsContainer(mKind)) return SetContainerData(DBData());
    // Not through InsertData: an entry that takes no inserted data (a
    // column's name) still deletes.
    if (DBError error = BeginModify(); error.IsError()) return error;
    mUndoOperation = kUndoDeleting;
    ReplaceSelection(unistring());
    return EndModify();
}

DBError ActiveObjectBase::DoUndo() {
    // Without a text from before the step there is nothing to go back to: a
    // caret move alone makes the undo dirty.
    if (!mUndoDirty || !mHasUndoText) return DBError();
    std::swap(mText, mUndoText);
    std::swap(mTextStyles, mUndoStyles);
    ++mTextSequence;
    mUndoStepOpen = false;
    mUndone = !mUndone;
    mSelStart = mSelEnd = static_cast<int32_t>(mText.size());
    mDirty = true;
    OnTextChange();
    return DBError();
}

DBError ActiveObjectBase::DoCopy() {
    if (!HasActiveText()) return DBError(DBError::kInvalidRequest);
    const int32_t size = static_cast<int32_t>(mText.size());
    const int32_t start = std::clamp(std::min(mSelStart, mSelEnd), 0, size);
    const int32_t end = std::clamp(std::max(mSelStart, mSelEnd), 0, size);
    // The copy is the clipboard's whole content, put once it is known; with
    // nothing selected there is nothing to put, and the clipboard stays.
    if (start == end) return DBError();
    const unistring copied = mText.substr(start, end - start);
    XScrap::ClearScrap();
    XScrap::PutText(copied);
    return DBError();
}

DBError ActiveObjectBase::DoCut() {
    if (DBError error = DoCopy(); error.IsError()) return error;
    const DBError error = DeleteSelection();
    if (!error.IsError()) mUndoOperation = kUndoCutting;
    return error;
}

DBError ActiveObjectBase::DoPaste(bool, bool) {
    unistring text;
    if (!XScrap::GetText(text)) return DBError();
    const DBError error = InsertData(text);
    if (!error.IsError()) mUndoOperation = kUndoPasting;
    return error;
}

DBError ActiveObjectBase::DoSetSelection(int32_t start, int32_t end) {
    const int32_t size = static_cast<int32_t>(mText.size());
    mSelStart = std::clamp(start, 0, size);
    mSelEnd = std::clamp(end, 0, size);
    OnSelectionChange();
    return DBError();
}

DBError ActiveObjectBase::DoSelectAll() {
    return DoSetSelection(0, static_cast<int32_t>(mText.size()));
}

bool ActiveObjectBase::CalcFrames(DBRecordCursor*, const KTAbstractKey& objectKey, const KTAbstractKey&,
                                  int16_t, CoordRect& frame, CoordRect& border, int32_t) {
    const OVLayout* layout = mWindow->GetLayout();
    const LayoutObject* object = layout ? layout->GetObjectStore().Get(objectKey) : nullptr;
    if (!object) return false;
    frame = border = object->GetBounds();
    return true;
}

void ActiveObjectBase::SetupBounds() {}

void ActiveObjectBase::HandleError(const DBError& error) {
    mWindow->GetSession().HandleError(error);
}

void ActiveObjectBase::ResetUndo() {
    mUndoText.clear();
    mUndoStyles = {};
    mUndoDirty = mHasUndoText = mUndoStepOpen = mUndone = false;
    ++mTextSequence;
}

void ActiveObjectBase::BeginUndoStep(bool open) {
    mUndoText = mText;
    mUndoStyles = mTextStyles;
    mHasUndoText = true;
    mUndoStepOpen = open;
    mUndone = false;
}

} // namespace Quarn
