/*
 * Keeps an open file's catalogs, stored options, window list and export choices, and carries
 * changes in its data to its windows. The options and the window triggers are versioned records at
 * the root of the main file; each getter reads its fields in the order in which the matching
 * setter writes them, so the two change together. The window list is derived from the session's
 * lists and holds plain pointers. Work that may close windows therefore runs over a copy, with
 * counted references where a window must outlive its own closing.
 */
#include "ovengine/OVFileUser.h"
#include "ovengine/OVExportManager.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/WindowForEachFunctor.h"

namespace Quarn {

namespace {

constexpr uint8_t kFileOptionsVersion = 1;
const KTKey<255> kFileOptionsEntry = KTAbstractKey::Concat(KProfileExtended, KDefaults);
constexpr uint8_t kWindowTriggersVersion = 1;
const KTKey<255> kWindowTriggersEntry = KTAbstractKey::Concat(KProfileExtended, KScriptTriggers);
// The least a stored trigger takes: its flag, its event and three empty texts.
constexpr size_t kMinWindowTriggerBytes = 1 + 4 + 3 * 4;

} // namespace

OVFileUser::OVFileUser(OVSession& session, DBFile& file, KTFile& tempFile)
    : DBFileUser(session, file, tempFile), mSession(session),
      mLayouts(std::make_unique<OVLayoutCatalog>(file)), mScripts(std::make_unique<OVScriptCatalog>(file)),
      mThemes(std::make_unique<OVThemeCatalog>(file)) {
    // The callback holds a bare pointer to this object. That works because the catalogs belong to
    // it and go when it goes.
    auto report = [this](const KTAbstractKey& catalogKey, const KTAbstractKey& memberKey) {
        OnCatalogChange(catalogKey, memberKey);
    };
    // The three pointers have different types, and a braced list in a range loop needs a single
    // one, hence the casts to the base.
    for (DBCatalog* catalog : {static_cast<DBCatalog*>(mLayouts.get()), static_cast<DBCatalog*>(mScripts.get()),
                               static_cast<DBCatalog*>(mThemes.get())}) {
        catalog->SetChangeCallback(report);
        catalog->SetFileUser(this);
    }
}

// Defined here because the header only declares the catalog and export classes, and a unique_ptr
// needs the complete type to delete its object.
OVFileUser::~OVFileUser() = default;

OVExportOptions& OVFileUser::GetExportOptions(const KTSerialKey<9>& occurrence) {
    // Indexing inserts a null pointer for an occurrence not seen before, which the next line
    // fills. Entries are never removed, so the returned reference lasts as long as this object,
    // and what a caller changes through it is there on the next call.
    std::unique_ptr<OVExportOptions>& options = mExportOptions[occurrence.GetValue()];
    if (!options) options = std::make_unique<OVExportOptions>();
    return *options;
}

OVFileUser::FileOptions OVFileUser::GetFileOptions() const {
    FileOptions options;
    DBFile* file = GetMainFile();
    KTPosition root;
    NodeRecordReader reader;
    if (!file || root.SetAnchorToRoot(*file).IsError() || !reader.ReadFrom(root, kFileOptionsEntry))
        return options;
    uint8_t version = 0;
    // The fields go into a second object, so that a record that breaks off halfway leaves the
    // defaults in options untouched.
    FileOptions stored;
    double rect[4]{};
    reader.Stream().Get(version);
    reader.Stream().Get(stored.flags);
    reader.GetKey(stored.startLayoutKey);
    // The sides are read as doubles within the limits of Coord, because they become coordinates
    // below. Their order is x, y, width, height, as SetFileOptions writes them.
    for (double& value : rect)
        reader.Stream().GetInRange(value, -Coord::kMaximum, Coord::kMaximum);
    // Options that cannot be read are no options: the file opens with the defaults.
    if (!reader.IsGood() || version != kFileOptionsVersion) return options;
    stored.windowRect = {rect[0], rect[1], rect[2], rect[3]};
    return stored;
}

// Writes the whole record. A caller that wants to alter one flag starts from GetFileOptions, or
// the start layout and the rectangle are replaced as well.
DBError OVFileUser::SetFileOptions(const FileOptions& options) {
    DBFile* file = GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    NodeRecordWriter writer;
    writer.Stream().Put(kFileOptionsVersion);
    writer.Stream().Put(options.flags);
    writer.PutKey(options.startLayoutKey);
    for (Coord value :
         {options.windowRect.x, options.windowRect.y, options.windowRect.width, options.windowRect.height})
        writer.Stream().Put(value.Value());
    KTPosition root = file->GetRootPosition();
    return writer.PutAt(root, kFileOptionsEntry);
}

std::vector<OVFileUser::FileTrigger> OVFileUser::GetWindowTriggers() const {
    DBFile* file = GetMainFile();
    KTPosition root;
    NodeRecordReader reader;
    if (!file || root.SetAnchorToRoot(*file).IsError() || !reader.ReadFrom(root, kWindowTriggersEntry))
        return {};
    uint8_t version = 0;
    uint16_t count = 0;
    reader.Stream().Get(version);
    reader.Stream().GetCount(count, kMinWindowTriggerBytes);
    // The count has 16 bits, so at most 65535 entries are made before the stream's state is looked
    // at. A failed read in the loop is noticed only after it, and then the whole list is dropped
    // rather than cut short.
    std::vector<FileTrigger> triggers(count);
    for (FileTrigger& entry : triggers) {
        uint8_t enabled = 0;
        reader.Stream().Get(enabled);
        reader.Stream().Get(entry.trigger.event);
        reader.Stream().Get(entry.trigger.scriptName);
        reader.Stream().Get(entry.trigger.fileReference);
        reader.Stream().Get(entry.trigger.parameter);
        // Any byte but zero counts as on; the setter writes 1 or 0.
        entry.enabled = enabled != 0;
    }
    // Triggers that cannot be read run nothing.
    if (!reader.IsGood() || version != kWindowTriggersVersion) return {};
    return triggers;
}

// Replaces the stored list as a whole. An empty list still writes a record, with count 0, which
// reads back as no triggers.
DBError OVFileUser::SetWindowTriggers(const std::vector<FileTrigger>& triggers) {
    DBFile* file = GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    // The count is stored in 16 bits. Without this test 65537 triggers would be written with a
    // count of 1, and all but the first would be lost on reading.
    if (triggers.size() > UINT16_MAX) return DBError(DBError::kInvalidRequest);
    NodeRecordWriter writer;
    writer.Stream().Put(kWindowTriggersVersion);
    writer.Stream().Put(static_cast<uint16_t>(triggers.size()));
    for (const FileTrigger& entry : triggers) {
        writer.Stream().Put(static_cast<uint8_t>(entry.enabled ? 1 : 0));
        writer.Stream().Put(entry.trigger.event);
        writer.Stream().Put(entry.trigger.scriptName);
        writer.Stream().Put(entry.trigger.fileReference);
        writer.Stream().Put(entry.trigger.parameter);
    }
    KTPosition root = file->GetRootPosition();
    return writer.PutAt(root, kWindowTriggersEntry);
}

KTSerialKey<9> OVFileUser::GetDefaultLayoutKey() {
    const std::vector<KTSerialKey<9>> layouts = mLayouts->GetLayoutKeys();
    if (layouts.empty()) return KTSerialKey<9>();
    // The stored key is looked up among the layouts rather than returned as it is, since the
    // options may name a layout that is gone. With layouts 3, 5 and 8, a start of 5 gives 5 and a
    // start of 7 gives 3.
    const KTSerialKey<9> start = GetFileOptions().startLayoutKey;
    for (const auto& key : layouts) {
        if (key == start) return key;
    }
    return layouts.front();
}

void OVFileUser::RebuildWindowList() {
    std::vector<OVWindowModel*> visible;
    std::vector<OVWindowModel*> hidden;
    mSession.CopyWindowLists(visible, hidden);
    mWindows.clear();
    for (OVWindowModel* window : visible) {
        if (&window->GetFileUser() == this) mWindows.push_back(window);
    }
    // Taken between the two loops, this count is the border in the list: with two visible windows
    // and one hidden, it is 2 and the hidden one stands at index 2.
    mVisibleCount = mWindows.size();
    for (OVWindowModel* window : hidden) {
        if (&window->GetFileUser() == this) mWindows.push_back(window);
    }
}

OVWindowModel* OVFileUser::GetTopWindow(bool visibleOnly) const {
    if (mWindows.empty() || (visibleOnly && mVisibleCount == 0)) return nullptr;
    // Visible windows come first, so the front one is visible whenever the count is above zero.
    // Without visibleOnly it may be a hidden one.
    return mWindows.front();
}

void OVFileUser::ForEachWindowDo(WindowForEachFunctor& functor) const {
    // A copy: the work may open or close windows.
    const std::vector<OVWindowModel*> windows = mWindows;
    for (OVWindowModel* window : windows)
        functor(*window);
}

// Walks the list itself, not a copy, so the test must not open or close windows.
OVWindowModel* OVFileUser::FindWindowIf(const std::function<bool(OVWindowModel&)>& test) const {
    for (OVWindowModel* window : mWindows) {
        if (test(*window)) return window;
    }
    return nullptr;
}

DBError OVFileUser::CloseAllWindows(uint32_t) {
    // The session rebuilds the list with each close, so take the windows first.
    std::vector<RefCountedObjPtr<OVWindowModel>> windows(mWindows.begin(), mWindows.end());
    for (const auto& window : windows) {
        // Windows closed before a refusal stay closed, and those after it are not tried.
        DBError error = mSession.CloseWindow(*window, true);
        if (error.IsError()) return error;
    }
    return DBError();
}

// Commits in list order. Records committed before the first failure stay committed, and the
// windows behind the failing one are not asked.
DBError OVFileUser::CommitAllWindows(bool) {
    for (OVWindowModel* window : mWindows) {
        DBError error = window->CommitRecord();
        if (error.IsError()) return error;
    }
    return DBError();
}

void OVFileUser::NotifyFieldChange(const KTAbstractKey& tableKey, const KTAbstractKey& recordKey,
                                   const DBFieldSpec& field) {
    // A window may close another while it listens, so the list is taken first.
    std::vector<RefCountedObjPtr<OVWindowModel>> windows;
    // Counted references keep a window alive to the end of the loop even when an earlier one
    // closes it.
    for (size_t index = 0; index < GetWindowCount(); ++index)
        if (OVWindowModel* window = GetWindow(index)) windows.emplace_back(window);
    const KTSerialKey<9> record(recordKey);
    for (const RefCountedObjPtr<OVWindowModel>& window : windows) {
        // Only a set of the same table that contains the record is marked. A window showing other
        // records or another table keeps its summaries as they are.
        if (DBRowSet* rows = window->GetRowSet();
            rows && rows->GetTableKey() == KTSerialKey<9>(tableKey) && rows->FindRow(record)) {
            // The set's summaries counted the old value; a sorted set may no
            // longer be in its order.
            rows->SetSummariesTouched(true);
            if (rows->GetRowOrder() == 1) rows->NoteRecordChange();
        }
        // Every window is told, whether or not its set was marked. The marks come first, so that a
        // listener already finds the summaries out of date, and sorting comes last, after the
        // window has dealt with the new value.
        window->OnFieldDataChange(0, tableKey, recordKey, field);
        window->KeepRowsSorted();
    }
}

void OVFileUser::NotifyRecordsChange(const KTAbstractKey& tableKey) {
    std::vector<RefCountedObjPtr<OVWindowModel>> windows;
    for (size_t index = 0; index < GetWindowCount(); ++index)
        if (OVWindowModel* window = GetWindow(index)) windows.emplace_back(window);
    for (const RefCountedObjPtr<OVWindowModel>& window : windows) {
        // No single record is known here, so each set of the table is marked without looking for a
        // row in it.
        if (DBRowSet* rows = window->GetRowSet(); rows && rows->GetTableKey() == KTSerialKey<9>(tableKey)) {
            rows->SetSummariesTouched(true);
            if (rows->GetRowOrder() == 1) rows->NoteRecordChange();
        }
        // The empty key list goes with the flag for many records: the change names the table and
        // no record. The call reaches every window, also those showing another table.
        window->OnDataChange(kManyRecordsChanged, tableKey, std::vector<KTSerialKey<9>>());
    }
}

} // namespace Quarn
