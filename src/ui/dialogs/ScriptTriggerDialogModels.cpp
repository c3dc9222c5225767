/*
 * Feeds the list of trigger events: the model holds one row per event, and the list data
 * translates rows into texts and check values and writes changed checks back. Row numbers are the
 * link between the two, so both must keep the same order and count. The description of a script is
 * built on each request by looking its name up in the file that holds it.
 */
#include "ui/dialogs/ScriptTriggerDialogModels.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBResource.h"
#include "ovengine/DataSourceFiles.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"

#include <algorithm>

using Quarn::unistring;

namespace {

constexpr int32_t kTriggerTexts = 329;
enum : int32_t {
    kInFileText = 153,
    kOpenQuoteText = 1009,
    kCloseQuoteText = 1010,
    kUnknownScriptText = 1423,
    kOtherFileText = 1424,
    kNotOpenText = 1425,
    kParameterText = 1426,
};

unistring TriggerText(int32_t number) {
    return Quarn::DBResource::GetResourceString(kTriggerTexts, number);
}

// The quote marks are resource texts, so they follow the program's language and not the code.
unistring QuotedName(const unistring& name) {
    return TriggerText(kOpenQuoteText) + name + TriggerText(kCloseQuoteText);
}

/// The open file of the session the reference names (by its name, with or
/// without its extension); none when no such file is open.
Quarn::OVFileUser* ReferencedOpenFile(Quarn::OVFileUser& fileUser, const unistring& reference) {
    // The file's data source of that name first, then an open file so named.
    if (Quarn::OVFileUser* source = Quarn::FindOpenDataSourceFile(fileUser, reference)) return source;
    // The loop walks a copy of the session's list, so a change to the list itself does not disturb
    // it.
    for (const auto& file : fileUser.GetSession().GetFileUserList().AtomicCopy()) {
        auto* open = dynamic_cast<Quarn::OVFileUser*>(file.get());
        if (!open || !open->IsOpen()) continue;
        const Quarn::UniversalPath& path = open->GetPath();
        // Both sides are case-folded, and either form of the name will do: an open "Orders.db" is
        // found by "orders" as well as by "ORDERS.DB".
        if (Quarn::FoldCase(path.GetBaseName()) == Quarn::FoldCase(reference) ||
            Quarn::FoldCase(path.GetName()) == Quarn::FoldCase(reference))
            return open;
    }
    return nullptr;
}

} // namespace

// The numbers have a gap, as 203 is not among them, so a range test from 201 to 206 would accept
// too much.
bool IsWindowTriggerID(int32_t id) {
    return std::ranges::find(kWindowTriggerIDs, id) != kWindowTriggerIDs.end();
}

// The first row with the event wins; the pointer stays owned by the model.
DialogTriggerEntry* ScriptTriggerDialogModel::FindEvent(int32_t event) const {
    for (const auto& row : mRows)
        if (row->trigger.event == event) return row.get();
    return nullptr;
}

// A mixed row counts as not off. The 0 is also returned for an empty model, where GetRow(0) gives
// null.
int32_t ScriptTriggerDialogModel::FirstEnabledIndex() const {
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i]->state != DialogTriggerEntry::kOff) return int32_t(i);
    return 0;
}

// Rows follow the order of kWindowTriggerIDs, so row 2 is event 204.
WindowTriggerDialogModel::WindowTriggerDialogModel() {
    for (const int32_t event : kWindowTriggerIDs) {
        auto row = std::make_unique<DialogTriggerEntry>();
        row->trigger.event = event;
        AddRow(std::move(row));
    }
}

// The item count is taken once, here, so the model must have its rows already. File and model are
// kept by reference and must outlive this object.
ScriptTriggerListData::ScriptTriggerListData(Quarn::OVFileUser& fileUser, ScriptTriggerDialogModel& model)
    : mFileUser(fileUser), mModel(model) {
    SetItemCount(int32_t(model.GetRowCount()));
}

unistring ScriptTriggerListData::GetItemText(int32_t row, int32_t column) const {
    const DialogTriggerEntry* entry = mModel.GetRow(row);
    if (!entry) return {};
    if (column == kEventColumn) return Quarn::ScriptTrigger::GetEventNameStr(entry->trigger.event);
    unistring text;
    if (column == kDescriptionColumn) GetScriptTriggerDisplayText(mFileUser, entry->trigger, text, true);
    return text;
}

bool ScriptTriggerListData::GetCheck(int32_t row) const {
    const DialogTriggerEntry* entry = mModel.GetRow(row);
    return entry && entry->state == DialogTriggerEntry::kOn;
}

bool ScriptTriggerListData::IsTriStateCheck(int32_t row) const {
    const DialogTriggerEntry* entry = mModel.GetRow(row);
    return entry && entry->triState;
}

void ScriptTriggerListData::SetCheck(int32_t row, bool checked) {
    SetTriCheck(row, checked ? 1 : 0);
}

// The list's values differ from the stored states: kMixed is 2 in the row but -1 here. A row
// outside the model reads as off.
int32_t ScriptTriggerListData::GetTriCheck(int32_t row) const {
    const DialogTriggerEntry* entry = mModel.GetRow(row);
    if (!entry) return 0;
    return entry->state == DialogTriggerEntry::kOn ? 1 : entry->state == DialogTriggerEntry::kMixed ? -1 : 0;
}

// Values other than 1 and -1 switch the row off. Setting the value a row already has still marks
// the model modified, while a row outside the model changes nothing.
void ScriptTriggerListData::SetTriCheck(int32_t row, int32_t value) {
    DialogTriggerEntry* entry = mModel.GetRow(row);
    if (!entry) return;
    entry->state = value == 1    ? DialogTriggerEntry::kOn
                   : value == -1 ? DialogTriggerEntry::kMixed
                                 : DialogTriggerEntry::kOff;
    mModel.SetModified();
    mLastChanged = row;
}

// For a script "Start" in the open file "Orders", the short form is the other-file text, a colon
// and the quoted "Start"; with details it is the quoted "Start", the in-file text, the quoted
// "Orders" and then the parameter if there is one.
void GetScriptTriggerDisplayText(Quarn::OVFileUser& fileUser, const Quarn::ScriptTrigger& trigger,
                                 unistring& text, bool withDetails) {
    text.clear();
    if (trigger.scriptName.empty()) return;
    Quarn::OVFileUser* scriptFile = &fileUser;
    unistring source;
    if (!trigger.fileReference.empty()) {
        // A null file is allowed from here on: the lookup below is skipped, and the description
        // shows the placeholder.
        scriptFile = ReferencedOpenFile(fileUser, trigger.fileReference);
        source = TriggerText(kInFileText) + QuotedName(trigger.fileReference);
        if (!scriptFile) source += u" " + TriggerText(kNotOpenText);
        if (!withDetails) text = TriggerText(kOtherFileText) + u": ";
    }
    Quarn::KTSerialKey<9> key;
    // The name shown is the catalogue's own, fetched by key. When the lookup fails, the
    // placeholder is assigned and not appended, which drops the other-file introduction.
    if (scriptFile && scriptFile->GetScriptCatalog().GetKeyByName(trigger.scriptName, key))
        text += QuotedName(scriptFile->GetScriptCatalog().GetMemberName(key));
    else
        text = TriggerText(kUnknownScriptText);
    if (!withDetails) return;
    text += source;
    if (!trigger.parameter.empty()) text += u"; " + TriggerText(kParameterText) + trigger.parameter;
}
