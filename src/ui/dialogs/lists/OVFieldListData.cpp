/*
 * Supplies the rows of four field lists: the fields of a catalog, a hand-picked set of fields,
 * picked fields paired with a grouping field, and the levels of a sort order. The first reads its
 * texts from the catalog; the others keep one vector element per row, in their own vectors or in
 * the sort spec. Inserting there takes two steps: the value is parked in a pending member, then
 * OnRowInserted stores it at the row's index. The OnRow hooks must keep vectors and rows in step,
 * since texts, images and enabled states are looked up by row number.
 */
#include "ui/dialogs/lists/OVFieldListData.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "basekit/Unicode.h"
#include "platkit/XResource.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/lists/TableAliasPopupModel.h"

#include <algorithm>

using namespace Quarn;

namespace {

constexpr int32_t kClientTexts = 329;
constexpr int32_t kOptionSeparator = 923;

unistring Text(int32_t number) {
    return DBResource::GetResourceString(kClientTexts, number);
}

// The separator goes in only when text already holds something, so a single part stands alone and
// no list begins or ends with one.
void AppendPart(unistring& text, const unistring& part) {
    if (!text.empty()) text += Text(kOptionSeparator);
    text += part;
}

// A part is listed when at least one of its bits is set, so a mask of two bits still gives its
// text once.
struct OptionPart {
    uint32_t bits;
    int32_t text;
};

// The stored-data options in the order the column lists them.
constexpr OptionPart kDataParts[] = {
    {0x2 | 0x200, 900}, {0x4, 901}, {0x8, 902}, {0x10, 903}, {0x20, 904}, {0x100, 905}, {0x400, 907},
};

} // namespace

// ---- the fields of a table occurrence --------------------------------------------

OVFieldListData::OVFieldListData(DBFieldCatalog* catalog, CWinListCtrl* control, bool relatedPrefix,
                                 bool markShadowFields)
    : OVCatalogListData(nullptr, control), mRelatedPrefix(relatedPrefix), mMarkShadowFields(markShadowFields) {
    // The base is built with a null catalog so that this call sees a new pointer; had it been
    // given the catalog already, the equality test in SetCatalog would return early.
    SetCatalog(catalog);
}

// The parameter admits any DBCatalog, but the methods below cast it to DBFieldCatalog without a
// check, so callers must pass a field catalog or null.
void OVFieldListData::SetCatalog(DBCatalog* catalog) {
    if (catalog == GetCatalog()) return;
    OVCatalogListData::SetCatalog(catalog);
}

int32_t OVFieldListData::Sort(int32_t subItem, bool ascending, int32_t flag) {
    // A click on this column does not sort: it flips the column between options and comments and
    // reloads, so that GetSubItem1000Text is asked again under the new setting.
    if (subItem == kOptionsColumn) {
        mShowComments = !mShowComments;
        Reload();
        return 0;
    }
    return OVCatalogListData::Sort(subItem, ascending, flag);
}

unistring OVFieldListData::GetItemText(int32_t row, int32_t subItem) const {
    if (!GetCatalog()) return {};
    const unistring text = OVCatalogListData::GetItemText(row, subItem);
    return mRelatedPrefix ? unistring(u"::" + text) : text;
}

bool OVFieldListData::GetFieldTypeInfo(int32_t row, int32_t& fieldType, int32_t& dataType,
                                       uint32_t& options) const {
    KTSerialKey<9> key;
    // On false the three output values are left as the caller set them.
    if (!GetCatalog() || !GetMemberKey(row, key)) return false;
    const DBField field(static_cast<DBFieldCatalog&>(*GetCatalog()), key);
    fieldType = field.GetFieldType();
    dataType = field.GetDataType();
    options = field.GetOptions();
    return true;
}

// Each exclusion is enough by itself to disable the row, and the base class decides only when none
// applies. An excludedDataType of 0 switches that test off, so it cannot be used to exclude a data
// type numbered 0.
bool OVFieldListData::IsItemEnabled(int32_t row) const {
    int32_t fieldType = 0;
    int32_t dataType = 0;
    uint32_t options = 0;
    if (!GetCatalog() || !GetFieldTypeInfo(row, fieldType, dataType, options)) return false;
    if (std::find(excludedFieldTypes.begin(), excludedFieldTypes.end(), fieldType) != excludedFieldTypes.end())
        return false;
    if (disableOption10000 && (options & kOption10000)) return false;
    if (excludedDataType != 0 && dataType == excludedDataType) return false;
    return XListDataSpec::IsItemEnabled(row);
}

// Data fields take the text numbered 2227 plus their data type, while calculations and summaries
// have one fixed text whatever their data type. A field type or data type outside the known ones
// keeps text 2227. A repetition count is added from 2 up, so 3 repetitions append " [3]".
unistring OVFieldListData::TypeText(const DBField& field) {
    int32_t number = 2227;
    const int32_t dataType = field.GetDataType();
    switch (field.GetFieldType()) {
    case DBField::kFieldTypeData:
        if (dataType >= DBField::kDataText && dataType <= DBField::kDataContainer) number = 2227 + dataType;
        break;
    case DBField::kFieldTypeCalculation:
        number = 2235;
        break;
    case DBField::kFieldTypeSummary:
        number = 2236;
        break;
    default:
        break;
    }
    unistring text = Text(number);
    if (const int32_t repetitions = field.GetMaxRepetitions(); repetitions >= 2)
        text += u" [" + unistring::FromNumber(repetitions) + u"]";
    return text;
}

// The first two bits and the index part are listed for every field type, the kDataParts only for
// data fields. For a data field with options 0x20088 and no index, 0x20000 gives text 898 and 0x8
// gives text 902 with 919 joined directly to it, so the result is 898, the separator, then 902 and
// 919 as one part.
unistring OVFieldListData::OptionsText(uint32_t options, int32_t fieldType, bool indexed) {
    unistring text;
    if (options & 0x10000) AppendPart(text, Text(2237));
    if (options & 0x20000) AppendPart(text, Text(898));
    if (indexed) AppendPart(text, Text(897));
    if (fieldType != DBField::kFieldTypeData) return text;
    for (const OptionPart& part : kDataParts) {
        if (!(options & part.bits)) continue;
        unistring partText = Text(part.text);
        // Bit 0x80 qualifies 0x8 within the same part.
        if (part.bits == 0x8 && (options & 0x80)) partText += Text(919);
        AppendPart(text, partText);
    }
    return text;
}

unistring OVFieldListData::GetSubItem3Text(DBCatalogMember& member) const {
    return TypeText(DBField(static_cast<DBFieldCatalog&>(member.GetParentCatalog()), member.GetKey()));
}

unistring OVFieldListData::GetSubItem1000Text(DBCatalogMember& member) const {
    // Fields keep no comments yet: the comments column stays empty.
    if (mShowComments) return {};
    auto& fields = static_cast<DBFieldCatalog&>(member.GetParentCatalog());
    const DBField field(fields, member.GetKey());
    const int32_t dataType = field.GetDataType();
    // The data type is tested first, so no DBFieldIndex is built for a type that cannot be
    // indexed.
    const bool indexed = DBFieldIndex::Indexes(dataType) &&
                         DBFieldIndex(fields.GetFile(), fields.GetBaseTableKey(), member.GetKey(), 1, dataType,
                                                     field.GetIndexLanguage())
                             .Exists();
    return OptionsText(field.GetOptions(), field.GetFieldType(), indexed);
}

// ---- picked fields --------------------------------------------------------------

OVUserFieldListData::OVUserFieldListData(DBFileUser& fileUser, CWinListCtrl* control,
                                         const KTAbstractKey& tableAliasKey)
    : mFileUser(fileUser), mTableAliasKey(tableAliasKey) {
    if (control) AddListCtrl(control);
}

// A field of the list's own table alias shows its bare name; one from another alias is qualified,
// as the bare name would not tell which table it belongs to.
unistring OVUserFieldListData::GetItemText(int32_t row, int32_t) const {
    if (row < 0 || row >= GetFieldSpecCount()) return {};
    const DBFieldSpec& pick = mPicks[static_cast<size_t>(row)];
    return pick.GetName(mFileUser, pick.GetTableAliasKey() == mTableAliasKey ? DBFieldSpec::kNameField
                                                                              : DBFieldSpec::kNameQualified);
}

bool OVUserFieldListData::GetCheck(int32_t row) const {
    return row >= 0 && row < static_cast<int32_t>(mChecks.size()) && mChecks[static_cast<size_t>(row)];
}

void OVUserFieldListData::SetCheck(int32_t row, bool on) {
    if (row >= 0 && row < static_cast<int32_t>(mChecks.size())) mChecks[static_cast<size_t>(row)] = on;
}

bool OVUserFieldListData::IsItemEnabled(int32_t row) const {
    if (row < 0 || row >= GetFieldSpecCount()) return false;
    const DBFieldSpec& pick = mPicks[static_cast<size_t>(row)];
    DBFieldCatalog* fields = pick.GetFieldCatalog(mFileUser);
    // A pick whose field catalog cannot be reached is shown disabled; the tests below need the
    // catalog to read the field.
    if (!fields) return false;
    const DBField field(*fields, pick.GetFieldKey());
    if (excludedFieldType != 0 && field.GetFieldType() == excludedFieldType) return false;
    if (excludedDataType != 0 && field.GetDataType() == excludedDataType) return false;
    if (disableOption10000 && (field.GetOptions() & OVFieldListData::kOption10000)) return false;
    return XListDataSpec::IsItemEnabled(row);
}

bool OVUserFieldListData::GetFieldSpec(int32_t row, DBFieldSpec& fieldSpec) const {
    if (row < 0 || row >= GetFieldSpecCount()) return false;
    fieldSpec = mPicks[static_cast<size_t>(row)];
    return true;
}

// InsertItem carries only a row number, so the field waits in mPending until OnRowInserted puts it
// into mPicks.
int32_t OVUserFieldListData::InsertField(int32_t row, const DBFieldSpec& fieldSpec) {
    mPending = fieldSpec;
    return InsertItem(row);
}

// A null layout is ignored and the list keeps the one it had. The alias key is set before the
// reload, because GetItemText compares against it to choose between bare and qualified names.
void OVUserFieldListData::SetLayout(OVLayout* layout) {
    if (!layout) return;
    mLayout = layout;
    mTableAliasKey = layout->GetTableAliasKey();
    ReloadLayout();
}

void OVUserFieldListData::ReloadLayout() {
    if (!mLayout) return;
    DeleteAllItems();
    std::vector<DBFieldSpec> specs;
    if (layoutOrder) {
        // Keeps the first appearance of each field: objects showing A, B, A give the rows A, B.
        // Objects that are not fields are passed over.
        for (const auto& object : mLayout->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                std::ranges::find(specs, object->GetFieldSpec()) == specs.end())
                specs.push_back(object->GetFieldSpec());
    } else {
        specs = LayoutFieldSpecs(*mLayout);
    }
    // The count grows with each insertion, so every field lands after the one before it and the
    // order of specs is kept.
    for (const DBFieldSpec& fieldSpec : specs)
        InsertField(GetFieldSpecCount(), fieldSpec);
    NotifyDependents(XListDataNotification::kReloaded);
}

void OVUserFieldListData::RemoveSelected(CWinListCtrl& control) {
    // From the last selected row up, so the rows still to remove keep their numbers.
    std::vector<int32_t> rows;
    // The selection is read to its end before the first deletion, so removing rows cannot disturb
    // the walk.
    for (int32_t row = control.GetNextSelection(-1); row >= 0; row = control.GetNextSelection(row))
        rows.push_back(row);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        DeleteItem(*it);
}

// The target index counts in the list with the row already taken out. Moving row 0 to 2 in A, B,
// C, D leaves B, C, D after the erase and B, C, A, D after the insert. The pick and its check are
// copied first because the erase destroys them, and both vectors take the same steps so that one
// index still names one row.
void OVUserFieldListData::OnRowMoved(int32_t from, int32_t to) {
    const DBFieldSpec pick = mPicks[static_cast<size_t>(from)];
    const bool check = mChecks[static_cast<size_t>(from)];
    mPicks.erase(mPicks.begin() + from);
    mChecks.erase(mChecks.begin() + from);
    mPicks.insert(mPicks.begin() + to, pick);
    mChecks.insert(mChecks.begin() + to, check);
}

void OVUserFieldListData::OnRowDeleted(int32_t row) {
    mPicks.erase(mPicks.begin() + row);
    mChecks.erase(mChecks.begin() + row);
}

void OVUserFieldListData::OnRowInserted(int32_t row) {
    mPicks.insert(mPicks.begin() + row, mPending);
    mChecks.insert(mChecks.begin() + row, false);
    // Cleared so that a later row inserted without InsertField starts with an empty field instead
    // of repeating this one.
    mPending = {};
}

// ---- fields with the field that groups them -------------------------------------

OVFieldListDataBySummary::OVFieldListDataBySummary(DBFileUser& fileUser, CWinListCtrl* control,
                                                   const KTAbstractKey& tableAliasKey)
    : OVUserFieldListData(fileUser, control, tableAliasKey) {}

unistring OVFieldListDataBySummary::GetItemText(int32_t row, int32_t subItem) const {
    const unistring name = OVUserFieldListData::GetItemText(row, subItem);
    const DBFieldSpec by = GetSummaryBySpec(row);
    // Without a grouping field the row shows just the field's name; otherwise both names are set
    // into a resource text, the grouping field qualified by the same rule as the field itself.
    if (by.GetFieldKey() == KTSerialKey<9>()) return name;
    return Unicode::ParamText(XGetResString(329, 1290), name,
                              by.GetName(mFileUser, by.GetTableAliasKey() == mTableAliasKey ? DBFieldSpec::kNameField
                                                                                            : DBFieldSpec::kNameQualified));
}

// Both halves must be parked before the row is inserted: OnRowInserted takes the field from
// mPending and its partner from mPendingBy in the same call.
int32_t OVFieldListDataBySummary::InsertItem(int32_t row, const DBFieldSpec& field, const DBFieldSpec& summaryBy) {
    mPendingBy = summaryBy;
    return InsertField(row, field);
}

DBFieldSpec OVFieldListDataBySummary::GetSummaryBySpec(int32_t row) const {
    if (row < 0 || row >= static_cast<int32_t>(mSummaryBy.size())) return {};
    return mSummaryBy[static_cast<size_t>(row)];
}

// Both halves must match, since one field may be listed several times with different grouping
// fields. The first such row is returned, or -1.
int32_t OVFieldListDataBySummary::FindItem(const DBFieldSpec& field, const DBFieldSpec& summaryBy) const {
    for (int32_t row = 0; row < GetFieldSpecCount(); ++row)
        if (GetFieldSpecAt(row) == field && mSummaryBy[static_cast<size_t>(row)] == summaryBy) return row;
    return -1;
}

// The base moves the pick and the check; mSummaryBy then repeats the same erase and insert,
// without which each grouping field between the two rows would end up beside the wrong field.
void OVFieldListDataBySummary::OnRowMoved(int32_t from, int32_t to) {
    OVUserFieldListData::OnRowMoved(from, to);
    const DBFieldSpec by = mSummaryBy[static_cast<size_t>(from)];
    mSummaryBy.erase(mSummaryBy.begin() + from);
    mSummaryBy.insert(mSummaryBy.begin() + to, by);
}

void OVFieldListDataBySummary::OnRowDeleted(int32_t row) {
    OVUserFieldListData::OnRowDeleted(row);
    mSummaryBy.erase(mSummaryBy.begin() + row);
}

void OVFieldListDataBySummary::OnRowInserted(int32_t row) {
    OVUserFieldListData::OnRowInserted(row);
    mSummaryBy.insert(mSummaryBy.begin() + row, mPendingBy);
    // Emptied after use, so a row that arrives through plain InsertField has no grouping field.
    mPendingBy = {};
}

// ---- the levels of a sort order --------------------------------------------------

OVSortFieldListData::OVSortFieldListData(DBFileUser& fileUser, CWinListCtrl* control, DBSortSpec& sortSpec,
                                         const KTAbstractKey& contextTableAliasKey)
    : mFileUser(fileUser), mSortSpec(sortSpec), mContextKey(contextTableAliasKey) {
    if (control) AddListCtrl(control);
    // The order's levels are there already; the rows only follow them.
    mLoading = true;
    // With mLoading set, OnRowInserted returns at once; otherwise each row added here would put
    // another entry into the sort spec. A refused row ends the loop, and the flag is still cleared
    // after it.
    for (int32_t row = 0; row < sortSpec.GetMaxLevel(); ++row)
        if (InsertItem(row) < 0) break;
    mLoading = false;
}

// Null for a row outside the entries, which the callers use as their range check. The pointer
// leads into the vector, so it must not be kept across an insertion, deletion or move.
DBSortSpec::Entry* OVSortFieldListData::EntryAt(int32_t row) {
    auto& entries = mSortSpec.GetEntryVector();
    return row >= 0 && row < static_cast<int32_t>(entries.size()) ? &entries[static_cast<size_t>(row)] : nullptr;
}

const DBSortSpec::Entry* OVSortFieldListData::EntryAt(int32_t row) const {
    const auto& entries = mSortSpec.GetEntryVector();
    return row >= 0 && row < static_cast<int32_t>(entries.size()) ? &entries[static_cast<size_t>(row)] : nullptr;
}

unistring OVSortFieldListData::GetItemText(int32_t row, int32_t) const {
    const DBSortSpec::Entry* entry = EntryAt(row);
    if (!entry) return {};
    return entry->field.GetName(mFileUser, entry->field.GetTableAliasKey() == mContextKey
                                               ? DBFieldSpec::kNameField
                                               : DBFieldSpec::kNameQualified);
}

int32_t OVSortFieldListData::GetItemImage(int32_t row, int32_t subItem) const {
    // Must come before the entry lookup, which finds nothing for a negative row and would turn the
    // answer into -2.
    if (subItem == 1 && row < 0) return 1;
    const DBSortSpec::Entry* entry = EntryAt(row);
    if (!entry || subItem < 0 || subItem > 1) return -2;
    if (subItem == 0) return entry->IsLocked() ? kImageLocked : kImageField;
    KTSerialKey<9> valueList;
    // The order code is 0 to 2, so the images are 1 to 3 without a summary field and 4 to 6 with
    // one. A descending level with a summary field and no value list gives 1 + 4 = 5.
    return GetOrderCode(row, valueList) + (entry->HasSummaryField() ? 4 : 1);
}

bool OVSortFieldListData::IsItemMoveable(int32_t row) const {
    const DBSortSpec::Entry* entry = EntryAt(row);
    return !entry || !entry->IsLocked();
}

bool OVSortFieldListData::GetFieldSpec(int32_t row, DBFieldSpec& fieldSpec) const {
    const DBSortSpec::Entry* entry = EntryAt(row);
    if (entry) fieldSpec = entry->field;
    return entry != nullptr;
}

// A given entry is copied whole, with its direction, value list and other settings, and fieldSpec
// is then not used; without one, a new entry is made from the field alone.
int32_t OVSortFieldListData::InsertField(int32_t row, const DBFieldSpec& fieldSpec, const DBSortSpec::Entry* entry) {
    mPending = entry ? *entry : DBSortSpec::Entry(fieldSpec);
    return InsertItem(row);
}

void OVSortFieldListData::RemoveSelected(CWinListCtrl& control) {
    std::vector<int32_t> rows;
    for (int32_t row = control.GetNextSelection(-1); row >= 0; row = control.GetNextSelection(row))
        rows.push_back(row);
    // Deleting from the bottom keeps the remaining numbers valid: with rows 1 and 3 selected,
    // removing 1 first would turn 3 into 2. Locked levels stay even when selected.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (IsItemMoveable(*it)) DeleteItem(*it);
}

void OVSortFieldListData::SetEntryOrder(int32_t row, bool descending, const KTSerialKey<9>& valueListKey) {
    if (DBSortSpec::Entry* entry = EntryAt(row)) {
        entry->ascending = !descending;
        entry->valueListKey = valueListKey;
    }
}

// A value list outranks the direction: the answer is 2 when one is set, else 0 for ascending and 1
// for descending. A row without an entry also answers 0, but leaves valueListKey untouched.
int32_t OVSortFieldListData::GetOrderCode(int32_t row, KTSerialKey<9>& valueListKey) const {
    const DBSortSpec::Entry* entry = EntryAt(row);
    if (!entry) return 0;
    valueListKey = entry->valueListKey;
    if (!(entry->valueListKey == KTSerialKey<9>())) return 2;
    return entry->ascending ? 0 : 1;
}

DBFieldSpec OVSortFieldListData::GetSummarySpec(int32_t row) const {
    const DBSortSpec::Entry* entry = EntryAt(row);
    return entry ? entry->summaryField : DBFieldSpec();
}

// A row outside the entries is ignored. The summary field also decides which group of images
// GetItemImage picks for the level.
void OVSortFieldListData::SetSummarySpec(int32_t row, const DBFieldSpec& fieldSpec) {
    if (DBSortSpec::Entry* entry = EntryAt(row)) entry->summaryField = fieldSpec;
}

std::string OVSortFieldListData::GetLocaleOverride(int32_t row) const {
    const DBSortSpec::Entry* entry = EntryAt(row);
    return entry ? entry->locale : std::string();
}

void OVSortFieldListData::SetLocaleOverride(int32_t row, const std::string& locale) {
    if (DBSortSpec::Entry* entry = EntryAt(row)) entry->locale = locale;
}

bool OVSortFieldListData::GetFieldTypes(int32_t row, int32_t& fieldType, int32_t& dataType) const {
    const DBSortSpec::Entry* entry = EntryAt(row);
    DBFieldCatalog* fields = entry ? entry->field.GetFieldCatalog(mFileUser) : nullptr;
    // A missing entry also ends here, because it leaves fields null; past this line entry can be
    // used without a test.
    if (!fields) return false;
    const DBField field(*fields, entry->field.GetFieldKey());
    fieldType = field.GetFieldType();
    dataType = field.GetDataType();
    return true;
}

// Reports the first level that sorts by the field. On failure row is set to -1, so an earlier
// value in it does not survive.
bool OVSortFieldListData::FindField(const DBFieldSpec& fieldSpec, int32_t& row) const {
    const auto& entries = mSortSpec.GetEntryVector();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].field == fieldSpec) {
            row = static_cast<int32_t>(i);
            return true;
        }
    }
    row = -1;
    return false;
}

bool OVSortFieldListData::IsLocked(int32_t row) const {
    const DBSortSpec::Entry* entry = EntryAt(row);
    return entry && entry->IsLocked();
}

// Walks upward from the last row, so a deletion shifts only rows already visited. Locked levels
// keep their order among themselves.
void OVSortFieldListData::ClearUnlocked() {
    for (int32_t row = GetItemCount() - 1; row >= 0; --row)
        if (!IsLocked(row)) DeleteItem(row);
}

void OVSortFieldListData::ClearLockFlags() {
    // Taken by reference so that the stored entries change; the mask clears the lock bit and
    // leaves the other application flags as they are.
    for (DBSortSpec::Entry& entry : mSortSpec.GetEntryVector())
        entry.applicationFlags &= ~DBSortSpec::Entry::kLocked;
}

// As in the picked list, the target index applies after the erase. Here the vector is the sort
// spec's own, so moving a row changes the priority of the sort levels directly.
void OVSortFieldListData::OnRowMoved(int32_t from, int32_t to) {
    auto& entries = mSortSpec.GetEntryVector();
    const DBSortSpec::Entry entry = entries[static_cast<size_t>(from)];
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, entry);
}

void OVSortFieldListData::OnRowDeleted(int32_t row) {
    auto& entries = mSortSpec.GetEntryVector();
    entries.erase(entries.begin() + row);
}

void OVSortFieldListData::OnRowInserted(int32_t row) {
    if (mLoading) return;
    auto& entries = mSortSpec.GetEntryVector();
    entries.insert(entries.begin() + row, mPending);
    mPending = {};
}
