/*
 * Builds the rows of a pop-up of table occurrences from the alias catalog and keeps track of the
 * selected one. Fill produces a flat list, a list filtered to one base table, or two groups,
 * related and unrelated to a context occurrence. SetRelationContext and SetBaseTableFilter store
 * their values first and then call Refresh to have the rows made again. The layout variant puts
 * one more row in front and also holds the sorted list of the fields on the layout.
 */
#include "ui/dialogs/lists/TableAliasPopupModel.h"

#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <memory>

using namespace Quarn;

namespace {

constexpr int32_t kTexts = 329;

unistring Text(int32_t number, const unistring& name = {}) {
    unistring text = XGetResString(kTexts, number, 2);
    const unistring token = u"^1";
    // Only the first ^1 is replaced: "a ^1 b" with the name "T" gives "a T b", and a text without
    // it stays as it is.
    if (const size_t at = text.find(token); at != unistring::npos) text.replace(at, token.size(), name);
    return text;
}

std::unique_ptr<TableAliasUIItem> Row(const unistring& text, bool enabled, const KTAbstractKey& key,
                                      int32_t indent = 0, bool unrelated = false) {
    auto item = std::make_unique<TableAliasUIItem>(false, enabled, key, unrelated);
    item->SetText(text);
    item->SetIndent(indent);
    return item;
}

} // namespace

std::vector<DBFieldSpec> LayoutFieldSpecs(const OVLayout& layout) {
    std::vector<DBFieldSpec> specs;
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject) specs.push_back(object->GetFieldSpec());
    DBFileUser* fileUser = layout.GetParentCatalog().GetFileUser();
    // Names cannot be looked up without the file user, so the specs go back in the order of the
    // object store, repeats included.
    if (!fileUser) return specs;
    const KTSerialKey<9> own = layout.GetTableAliasKey();
    struct CollatorCloser {
        void operator()(UCollator* collator) const { ucol_close(collator); }
    };
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open("", &status));
    const auto before = [&](const unistring& a, const unistring& b) {
        // Without a collator, plain comparison by code unit still gives a consistent order.
        if (U_FAILURE(status)) return a < b;
        return ucol_strcoll(collator.get(), reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                            reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size())) == UCOL_LESS;
    };
    // The layout's own occurrence first, then the others by name; within
    // one occurrence by field name, then repetition.
    std::stable_sort(specs.begin(), specs.end(), [&](const DBFieldSpec& a, const DBFieldSpec& b) {
        const bool aOwn = a.GetTableAliasKey() == own;
        const bool bOwn = b.GetTableAliasKey() == own;
        if (aOwn != bOwn) return aOwn;
        if (!(a.GetTableAliasKey() == b.GetTableAliasKey())) {
            const unistring aName = a.GetName(*fileUser, DBFieldSpec::kNameQualified);
            const unistring bName = b.GetName(*fileUser, DBFieldSpec::kNameQualified);
            return before(aName, bName);
        }
        const unistring aName = a.GetName(*fileUser);
        const unistring bName = b.GetName(*fileUser);
        // Collation may treat two names as equal, so both directions are tried before the
        // repetition decides.
        if (before(aName, bName)) return true;
        if (before(bName, aName)) return false;
        return a.GetRepetition() < b.GetRepetition();
    });
    // std::unique drops only neighbours that are equal, which is why it follows the sort: A, B, A
    // becomes A, A, B and then A, B.
    specs.erase(std::unique(specs.begin(), specs.end()), specs.end());
    return specs;
}

TableAliasPopupModel::TableAliasPopupModel()
    : CatalogUIModel(DBCatalog::kOrderByName, kTexts, kExtraText), mBaseTable(KUnknown), mBaseTableFile(KUnknown),
      mContext(KUnknown) {}

DBTableAliasCatalog* TableAliasPopupModel::GetAliases() const {
    return dynamic_cast<DBTableAliasCatalog*>(mCatalog);
}

bool TableAliasPopupModel::IsChoosable(int32_t index) const {
    const auto* item = dynamic_cast<const TableAliasUIItem*>(GetItem(index));
    // The KNull test matters for the layout row, which is enabled yet stands for no occurrence.
    return item && item->IsEnabled() && !item->IsSeparator() && !(item->GetTableKey() == KTSerialKey<9>(KNull));
}

bool TableAliasPopupModel::GetKeyByIndex(int32_t index, KTSerialKey<9>& key) {
    if (!IsChoosable(index)) return false;
    key = static_cast<const TableAliasUIItem*>(GetItem(index))->GetTableKey();
    return true;
}

int32_t TableAliasPopupModel::IndexOfKey(const KTAbstractKey& key) {
    if (KTSerialKey<9>(key) == KTSerialKey<9>(KNull)) return -1;
    for (int32_t index = 0; index < GetItemCount(); ++index)
        if (IsChoosable(index) && static_cast<const TableAliasUIItem*>(GetItem(index))->GetTableKey() == key)
            return index;
    return -1;
}

bool TableAliasPopupModel::GetSelectedKey(KTSerialKey<9>& key) {
    // Written even when the answer is false; UpdateSelectedTableAlias in the pop-up uses the
    // KUnknown it gets then.
    key = mSelectedKey;
    return !(mSelectedKey == KTSerialKey<9>(KUnknown));
}

void TableAliasPopupModel::SetSelectedKey(const KTAbstractKey& key) {
    mSelectedIndex = IndexOfKey(key);
    mSelectedKey = mSelectedIndex >= 0 ? KTSerialKey<9>(key) : KTSerialKey<9>(KUnknown);
}

// Grouped example: context Orders, Lines related, Staff not. Rows: Orders, separator, related
// heading, Lines, unrelated heading, Staff, at indexes 0 to 5. An empty group gets a disabled
// placeholder row.
void TableAliasPopupModel::Fill() {
    DBTableAliasCatalog* aliases = GetAliases();
    if (!aliases) return;
    mSelectionBase = 0;
    const KTSerialKey<9> null(KNull);
    // The base table filter wins over grouping: with both set, the list is flat.
    const bool grouped = mGrouped && !mFilterByBaseTable;
    if (grouped) AppendItem(Row(Text(kRelatedHeading), false, null));
    MarkPrefixEnd();

    auto iterator = aliases->MakeTableIterator(GetOrdering());
    const auto matchesFilter = [&](const KTSerialKey<9>& key) {
        return aliases->GetBaseTableKey(key) == mBaseTable &&
               DBTableAlias(*aliases, key).GetBaseTableFileKey() == mBaseTableFile;
    };
    const auto isRelated = [&](const KTSerialKey<9>& key) { return aliases->IsRelated(mContext, key); };

    // Related pass: all occurrences, those of the base table, or those
    // joined to the context; the context itself heads the list.
    int32_t taken = 0;
    for (int32_t position = 1; DBCatalogMember* member = iterator->Get(position); ++position) {
        const KTSerialKey<9> key = member->GetKey();
        bool take = true;
        if (mFilterByBaseTable) {
            take = matchesFilter(key);
        } else if (grouped) {
            if (key == mContext) {
                // Inserted at the front at whatever position the iterator meets it, and not
                // counted in `taken`: a context with no relations still gets the placeholder.
                InsertItem(0, Row(Text(kCurrentText, member->GetName()), mAllowContext, key));
                InsertItem(1, std::make_unique<TableAliasUIItem>(true, true, null));
                AddPrefixCount(2);
                continue;
            }
            take = isRelated(key);
        }
        if (!take) continue;
        ++taken;
        AppendItem(Row(XDoubleAmpersands(member->GetName()), true, key, grouped ? 1 : 0));
    }
    if (grouped && taken == 0) AppendItem(Row(Text(kNoneText), false, null, 1));

    if (grouped) {
        AppendItem(Row(Text(kUnrelatedHeading), false, null));
        taken = 0;
        const bool enabled = !mDisableUnrelated || mKeepUnrelatedEnabled;
        // The same iterator is walked again from position 1, now keeping what the first pass left
        // out.
        for (int32_t position = 1; DBCatalogMember* member = iterator->Get(position); ++position) {
            const KTSerialKey<9> key = member->GetKey();
            if (key == mContext || isRelated(key)) continue;
            ++taken;
            AppendItem(Row(XDoubleAmpersands(member->GetName()), enabled, key, 1, true));
        }
        if (taken == 0) AppendItem(Row(Text(kNoneText), false, null, 1));
    }
    AfterFill();
    // The old key is looked up among the new rows; if its row is gone, the choice falls back to
    // none.
    SelectByTableKey(mSelectedKey);
}

void TableAliasPopupModel::SelectByTableKey(const KTAbstractKey& key) {
    // Stands when nothing is found: 0 for no item, 1 for the layout row. A key found at index 3
    // gives number 4.
    int32_t number = mSelectionBase;
    bool found = false;
    // Headings, placeholders and the layout row carry KNull: no key selects them.
    const KTSerialKey<9> wanted(key);
    if (mCatalog && !(wanted == KTSerialKey<9>(KUnknown)) && !(wanted == KTSerialKey<9>(KNull))) {
        for (int32_t index = 0; index < GetItemCount() && !found; ++index) {
            const auto* item = dynamic_cast<const TableAliasUIItem*>(GetItem(index));
            if (!item || item->IsSeparator() || !(item->GetTableKey() == key)) continue;
            // Unrelated occurrences are offered only when they may be used.
            if (item->IsUnrelated() && mDisableUnrelated) break;
            number = index + 1;
            found = true;
        }
    }
    mSelectedKey = found ? KTSerialKey<9>(key) : KTSerialKey<9>(KUnknown);
    mSelectedIndex = found ? number - 1 : -1;
    mSelectionNumber = number;
}

bool TableAliasPopupModel::SetRelationContext(const KTAbstractKey& context, bool disableUnrelated, bool grouped,
                                              bool allowContext, bool keepUnrelatedEnabled) {
    // Unchanged settings answer false without a rebuild; OVTableAliasPopup then leaves the control
    // alone.
    if (mContext == context && mDisableUnrelated == disableUnrelated && mGrouped == grouped &&
        mAllowContext == allowContext)
        return false;
    mContext = context;
    mDisableUnrelated = disableUnrelated;
    mGrouped = grouped;
    mAllowContext = allowContext;
    mKeepUnrelatedEnabled = keepUnrelatedEnabled;
    return Refresh();
}

bool TableAliasPopupModel::SetBaseTableFilter(const KTAbstractKey& baseTable, const KTAbstractKey& baseTableFile) {
    mFilterByBaseTable = true;
    mBaseTable = baseTable;
    mBaseTableFile = baseTableFile;
    return Refresh();
}

// ---- with the layout row ------------------------------------------------------

void TableAliasLayoutPopupModel::Fill() {
    // Has to run first, since the layout row goes in front of its rows and moves each of them down
    // by one.
    TableAliasPopupModel::Fill();
    if (!mLayout || !mCatalog) return;
    InsertItem(0, Row(Text(kLayoutText, mLayout->GetName()), true, KTSerialKey<9>(KNull)));
    AddPrefixCount(1);
    // A refill always comes back to the layout; the owner selects what it wants then.
    mSelectionBase = 1;
    // Number 1 and index 0 name the same row. The unknown key makes GetSelectedKey answer false
    // while the layout is selected.
    mSelectionNumber = 1;
    mSelectedIndex = 0;
    mSelectedKey = KTSerialKey<9>(KUnknown);
}

void TableAliasLayoutPopupModel::SetLayout(OVLayout* layout) {
    // Rows are not rebuilt here; OVTableAliasPopup::SetLayout refills afterwards, when the new
    // context is in place. A null layout gives an unknown context and no fields.
    mLayout = layout;
    mContext = layout ? layout->GetTableAliasKey() : KTSerialKey<9>(KUnknown);
    RebuildFieldList();
}

KTSerialKey<9> TableAliasLayoutPopupModel::GetContextKey() const {
    return mLayout ? mLayout->GetTableAliasKey() : KTSerialKey<9>(KUnknown);
}

void TableAliasLayoutPopupModel::RebuildFieldList() {
    // The list is a snapshot: fields put on the layout later appear only after another call.
    mFieldList.clear();
    if (mLayout) mFieldList = LayoutFieldSpecs(*mLayout);
}

bool TableAliasLayoutPopupModel::GetFieldSpec(DBFieldSpec& fieldSpec, int32_t index) const {
    // An index outside the list leaves `fieldSpec` untouched.
    if (index < 0 || index >= static_cast<int32_t>(mFieldList.size())) return false;
    fieldSpec = mFieldList[static_cast<size_t>(index)];
    return true;
}
