/*
 * Carries tables, their fields and themes from one file's catalog to another's in two passes. A
 * source list holds items built from existing keys; a destination list makes one item per source
 * item in CreateAll, then fills them in the same order in ReadAll. Import runs either pass or
 * both, rolls back from mReadPosition when asked, and commits if it opened the catalog itself. A
 * table's fields go through a nested DBFieldExList, created in one call and read in a later one.
 * ItemImportProgress, shared by the lists, reports each phase and can cancel it.
 */
#include "exchange/schema/ItemExList.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "exchange/schema/ItemImportProgress.h"
#include "exchange/schema/ThemeChooser.h"
#include "files/FileDialogs.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/OVTranslationData.h"

using Quarn::DBError;
using Quarn::KTSerialKey;
namespace TransferText = Quarn::ItemTransferText;

namespace {

Quarn::unistring ItemListKindName(int32_t kind) { return Quarn::DBResource::GetResourceString(TransferText::kGroup, kind); }

/// A catalog opened for the transfer's changes unless an enclosing transfer
/// holds the file's transaction already (the fields of a copied table).
bool OpenListCatalogForTransfer(Quarn::DBCatalog& catalog, DBError& error) {
    // True means that Import opened the catalog and so has to commit it. A catalog already open,
    // or a file already in a transaction, gives false with no error: the transfer goes ahead and
    // the commit is left to whoever opened it.
    if (catalog.GetFile().GetTransactionDepth() > 0 || catalog.IsOpen()) return false;
    if (catalog.PrefersAutoCommit()) {
        (void)catalog.OpenForAutoCommit();
        return false;
    }
    error = catalog.Open();
    return !error.IsError();
}

} // namespace

// The order matters: the logger was built on the file user and the items on its catalogs, so both
// go before the file is closed. A file that was already open when chosen is only released, not
// closed.
DBCatalogMemberExList::~DBCatalogMemberExList() {
    mOwnedLogger.reset();
    if (mFileUser && mOpenedHere) {
        mItems.clear();
        DBError error;
        (void)mFileUser->GetSession().CloseFileUser(error, mFileUser.get());
    }
    mFileUser = Quarn::RefCountedObjPtr<Quarn::DBFileUser>();
    mItems.clear();
}

void DBCatalogMemberExList::SetSourceFile(Quarn::RefCountedObjPtr<Quarn::DBFileUser> file, bool openedHere) {
    mFileUser = std::move(file);
    // Tests the member, not the parameter, which the move above has emptied. A null file is thus
    // never marked for closing.
    mOpenedHere = openedHere && mFileUser;
}

Quarn::DBFileUser* DBCatalogMemberExList::GetListFileUser() const {
    // A file chosen as the source wins over the file of the catalog.
    if (mFileUser) return mFileUser.get();
    return mCatalog ? mCatalog->GetFileUser() : nullptr;
}

// Makes a logger on first use if the constructor got none. Import and NewItem take mLogger as it
// stands, so a list without one logs nothing unless this is called before Import.
Quarn::ItemImportEventLogger* DBCatalogMemberExList::GetImportLogger() {
    if (!mLogger) {
        Quarn::DBFileUser* file = GetListFileUser();
        if (!file) return nullptr;
        mOwnedLogger = std::make_unique<Quarn::ItemImportEventLogger>(*file);
        mLogger = mOwnedLogger.get();
    }
    return mLogger;
}

// An empty source succeeds at once, without opening the catalog or logging a summary. Creation
// finishes for the whole list before reading starts, so an item being filled can count on later
// ones having been attempted already.
DBError DBCatalogMemberExList::Import(ItemExList& source, bool create, bool read, bool rollback) {
    DBError error;
    if (source.GetCount() == 0) return error;
    Quarn::DBCatalog* catalog = GetCatalog();
    if (!catalog) return DBError(DBError::kInvalidRequest);
    bool opened = false;
    if (create) {
        opened = OpenListCatalogForTransfer(*catalog, error);
        if (error.IsError() && mLogger) mLogger->LogError(error, {}, false);
        if (!error.IsError()) error = CreateAll(source);
    }
    // An ignorable creation error still lets the items that were made be filled; an error from
    // reading then replaces it.
    if (read && (!error.IsError() || IsIgnorableError(error))) {
        if (DBError result = ReadAll(source); result.IsError()) error = result;
    }
    // After a create pass, an ignorable error keeps the items; in a call that only reads, any
    // error rolls back. Deletion starts at mReadPosition, so items already filled stay.
    if (error.IsError() && (!create || !IsIgnorableError(error)) && rollback) (void)DeleteCreated();
    if (read) {
        // Counted after the rollback, so the summary covers only items still in the list. Those
        // hidden from the user are left out.
        int64_t visible = 0;
        for (const auto& item : mItems)
            if (item->IsUserVisible()) ++visible;
        Quarn::unistring line = Quarn::DBResource::GetResourceString(TransferText::kGroup, TransferText::kLogSummary);
        Quarn::DBResource::SetParamText(line, {ItemListKindName(GetKind()), Quarn::unistring::FromNumber(visible)});
        if (mLogger) mLogger->Log(line);
        if (mOwnedLogger) mOwnedLogger->imported = visible;
        if (mLogger && mLogger != mOwnedLogger.get()) mLogger->imported = visible;
    }
    // What the transfer kept is committed as one change of the file.
    if (opened) {
        // A failed commit is reported only if nothing failed earlier; the first error is the more
        // useful one.
        if (DBError committed = catalog->Commit(); committed.IsError() && !error.IsError()) error = committed;
    }
    return error;
}

DBError DBCatalogMemberExList::CreateAll(ItemExList& source) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    progress.ReportPhase(GetKind(), 4, int64_t(source.GetCount()), CountsItemsInProgress());
    DBError error;
    for (size_t i = 0; i < source.GetCount(); ++i) {
        if (error.IsError() && !IsIgnorableError(error)) break;
        DBError result = CreateOne(source.GetItem(i));
        // The first error is kept and ignorable ones don't stop the loop, but a cancel overrides
        // whatever was there.
        if (!error.IsError()) error = result;
        if (!progress.Continue(GetKind())) error = DBError(DBError::kUserCancel);
    }
    // Nothing is filled yet, so a rollback straight after this pass deletes every item made.
    mReadPosition = 0;
    return error;
}

DBError DBCatalogMemberExList::CreateOne(Quarn::ItemEx& source) {
    // The item joins the list before Create runs, so a failed creation still takes its place and
    // positions keep matching the source. ReadAll depends on this.
    mItems.push_back(NewItem());
    return mItems.back()->Create(source);
}

DBError DBCatalogMemberExList::ReadAll(ItemExList& source) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    progress.ReportPhase(GetKind(), 5, int64_t(source.GetCount()), CountsItemsInProgress());
    DBError error;
    mReadPosition = 0;
    // Two positions run side by side: s moves on each turn, mReadPosition only past an item that
    // stays. With sources A, B, C where B failed to be created, A is read at 0, B's item is erased
    // at 1, and C's item slides down to 1, where it meets s = 2.
    for (size_t s = 0; s < source.GetCount() && mReadPosition < mItems.size(); ++s) {
        auto* item = dynamic_cast<Quarn::DBCatalogMemberEx*>(mItems[mReadPosition].get());
        if (!item || !item->Exists()) {
            // A creation that failed: nothing to fill, nothing to hand back.
            mItems.erase(mItems.begin() + std::ptrdiff_t(mReadPosition));
            continue;
        }
        DBError result = item->Read(source.GetItem(s));
        if (!error.IsError()) error = result;
        // Leaves before mReadPosition moves, so the half-read item is among those a rollback
        // deletes.
        if (error.IsCancel()) break;
        if (!progress.Continue(GetKind())) {
            error = DBError(DBError::kUserCancel);
            // This item was read before the cancel was noticed, so its key is handed back and the
            // position moves past it; a rollback then spares it.
            if (mKeySink) mKeySink->push_back(item->GetKey());
            ++mReadPosition;
            break;
        }
        if (mKeySink) mKeySink->push_back(item->GetKey());
        ++mReadPosition;
    }
    return error;
}

DBError DBCatalogMemberExList::DeleteCreated() {
    ItemImportProgress& progress = ItemImportProgress::Get();
    // Items before this position were filled and are kept. With five items and mReadPosition 2,
    // those at 2, 3 and 4 are deleted and two remain.
    const size_t from = std::min(mReadPosition, mItems.size());
    progress.ReportPhase(GetKind(), 6, int64_t(mItems.size() - from), false);
    DBError error;
    for (size_t i = from; i < mItems.size(); ++i) {
        DBError result = mItems[i]->Delete();
        if (!error.IsError()) error = result;
        mItems[i].reset();
        // A cancel is recorded but doesn't end the loop, since stopping here would leave unfilled
        // items in the file.
        if (!progress.Continue(GetKind()) && !error.IsError()) error = DBError(DBError::kUserCancel);
    }
    mItems.erase(mItems.begin() + std::ptrdiff_t(from), mItems.end());
    return error;
}

DBError DBCatalogMemberExList::ChooseAndOpenSourceFile() {
    Quarn::UniversalPath path;
    Quarn::QuadChar type = Quarn::OVTranslationData::FTOVPro;
    bool isNew = false;
    if (!ChooseFileToOpen(path, type, isNew, 0x84, 0, {})) return DBError(DBError::kUserCancel);
    mChosenName = path.GetName();
    // The source is opened in the destination's session, which is reached through whichever
    // catalog the list was given.
    Quarn::DBCatalog* through = mCatalog ? mCatalog : mSessionCatalog;
    Quarn::DBFileUser* destination = through ? through->GetFileUser() : nullptr;
    if (!destination) return DBError(DBError::kInvalidRequest);
    Quarn::DBSession& session = destination->GetSession();
    DBError error;
    // A file the session has open already is reused and marked as not opened here, so the
    // destructor won't close it under its other users.
    if (Quarn::RefCountedObjPtr<Quarn::DBFileUser> open = session.FindFileUser(path)) {
        SetSourceFile(open, false);
    } else {
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        (void)session.OpenFileUser(error, opened, path, nullptr, Quarn::DBAuthenticationInfo(), 0);
        if (!error.IsError()) SetSourceFile(opened, true);
    }
    // mFileUser is tested because the access check would otherwise fall back to the catalog's own
    // file. On refusal the file stays set, and the destructor closes it if it was opened here.
    if (!error.IsError() && mFileUser && !SourceHasGlobalAccess()) error = DBError(9);
    return error;
}

bool DBCatalogMemberExList::SourceHasGlobalAccess() const {
    Quarn::DBFileUser* file = GetListFileUser();
    return file && file->HasGlobalAccess();
}

// ------------------------------------------------------------------ fields

DBFieldExList::DBFieldExList(Quarn::DBFieldCatalog& catalog) : DBCatalogMemberExList(&catalog, nullptr) {
    // Fields are taken in custom order, which is therefore the order they are created in. A cancel
    // leaves the list short and sets no error here.
    const std::vector<KTSerialKey<9>> keys = catalog.GetOrder(Quarn::KCustomList);
    ItemImportProgress& progress = ItemImportProgress::Get();
    progress.ReportPhase(GetKind(), 3, int64_t(keys.size()), false);
    for (const KTSerialKey<9>& key : keys) {
        mItems.push_back(std::make_unique<Quarn::DBFieldEx>(catalog, key));
        if (!progress.Continue(GetKind())) break;
    }
}

DBFieldExList::DBFieldExList(Quarn::DBFieldCatalog& catalog, Quarn::DBTableFieldNameRemap* remap,
                             std::vector<KTSerialKey<9>>* keySink, Quarn::ItemImportEventLogger* logger)
    : DBCatalogMemberExList(&catalog, logger) {
    mKeySink = keySink;
    // NewItem dereferences mRemap, so a caller without one gets a remap owned by this list, which
    // must outlive the fields made with it.
    if (!remap) {
        Quarn::DBFileUser* file = catalog.GetFileUser();
        if (file) {
            mOwnRemap = std::make_unique<Quarn::OVFieldNameRemap>(catalog.GetBaseTableKey(), file->GetTableAliasCatalog());
            remap = mOwnRemap.get();
        }
    }
    mRemap = remap;
}

std::unique_ptr<Quarn::ItemEx> DBFieldExList::NewItem() {
    return std::make_unique<Quarn::DBFieldEx>(static_cast<Quarn::DBFieldCatalog&>(*mCatalog), *mRemap, mLogger);
}

// ------------------------------------------------------------------ tables

DBTableExList::DBTableExList(Quarn::DBTableCatalog& catalog, const std::vector<KTSerialKey<9>>& keys)
    : DBCatalogMemberExList(&catalog, nullptr) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    progress.ReportPhase(GetKind(), 3, int64_t(keys.size()), false);
    for (const KTSerialKey<9>& key : keys) {
        mItems.push_back(std::make_unique<DBTableEx>(catalog, key));
        if (!progress.Continue(GetKind())) break;
    }
}

DBTableExList::DBTableExList(Quarn::DBTableCatalog& catalog, std::vector<KTSerialKey<9>>* keySink)
    : DBCatalogMemberExList(&catalog, nullptr) {
    mKeySink = keySink;
}

std::unique_ptr<Quarn::ItemEx> DBTableExList::NewItem() {
    // The tables made by this list are all given the same mRemap.
    return std::make_unique<DBTableEx>(static_cast<Quarn::DBTableCatalog&>(*mCatalog), mRemap, mLogger);
}

// ------------------------------------------------------------------ themes

DBThemeExList::DBThemeExList(Quarn::OVThemeCatalog& catalog, const std::vector<KTSerialKey<9>>& keys)
    : DBCatalogMemberExList(&catalog, nullptr) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    progress.ReportPhase(GetKind(), 3, int64_t(keys.size()), false);
    for (const KTSerialKey<9>& key : keys) {
        mItems.push_back(std::make_unique<Quarn::DBThemeEx>(catalog, key, 0));
        if (!progress.Continue(GetKind())) break;
    }
}

DBThemeExList::DBThemeExList(Quarn::OVThemeCatalog& catalog, std::vector<KTSerialKey<9>>* keySink,
                             Quarn::ItemImportEventLogger* logger)
    : DBCatalogMemberExList(&catalog, logger) {
    mKeySink = keySink;
}

// Starts without a catalog; ChooseItems supplies it once a source file is set, and NewItem must
// not be called before then.
DBThemeExList::DBThemeExList() : DBCatalogMemberExList(nullptr, nullptr) {}

std::unique_ptr<Quarn::ItemEx> DBThemeExList::NewItem() {
    return std::make_unique<Quarn::DBThemeEx>(static_cast<Quarn::OVThemeCatalog&>(*mCatalog), mLogger);
}

// Needs a source file first, as ChooseAndOpenSourceFile sets. Cancelling or choosing nothing
// returns false and leaves the list as it was; a later choice replaces the earlier one.
bool DBThemeExList::ChooseItems() {
    auto* file = dynamic_cast<Quarn::OVFileUser*>(GetListFileUser());
    if (!file) return false;
    Quarn::OVThemeCatalog& themes = file->GetThemeCatalog();
    CChooseThemesDlog chooser(themes, GetChosenFileName());
    if (chooser.DoModal() != IDOK || chooser.GetChosenKeys().empty()) return false;
    // The source list is whole before the first theme is made.
    mCatalog = &themes;
    ClearItems();
    for (const KTSerialKey<9>& key : chooser.GetChosenKeys())
        mItems.push_back(std::make_unique<Quarn::DBThemeEx>(themes, key, 0));
    return true;
}

// ------------------------------------------------------------------ a table's fields

DBFieldExList& DBTableEx::GetSourceFieldList() {
    // Built once and kept, so creating and reading walk the same fields in the same order.
    if (!mFields) mFields = std::make_unique<DBFieldExList>(*GetParentCatalog().GetFileUser()->GetFieldCatalog(GetKey()));
    return *mFields;
}

// Fresh is for creating, which must start from an empty list. Reading passes false to get back the
// list that creation filled, because ReadAll pairs items by position.
DBFieldExList* DBTableEx::GetDestinationFieldList(bool fresh) {
    if (fresh) mFields.reset();
    if (!mFields) {
        Quarn::DBFieldCatalog* fields = GetParentCatalog().GetFileUser()->GetFieldCatalog(GetKey());
        if (!fields) return nullptr;
        mFields = std::make_unique<DBFieldExList>(*fields, GetRemap(), nullptr, GetLogger());
    }
    return mFields.get();
}

DBError DBTableEx::CreateFields(Quarn::DBTableExBase& sourceItem) {
    auto* source = dynamic_cast<DBTableEx*>(&sourceItem);
    DBFieldExList* fields = GetDestinationFieldList(true);
    if (!source || !fields) return DBError(DBError::kInvalidRequest);
    // Creates without filling or rolling back; the list stays in mFields for ReadFields.
    return fields->Import(source->GetSourceFieldList(), true, false, false);
}

DBError DBTableEx::ReadFields(Quarn::DBTableExBase& sourceItem) {
    auto* source = dynamic_cast<DBTableEx*>(&sourceItem);
    DBFieldExList* fields = GetDestinationFieldList(false);
    if (!source || !fields) return DBError(DBError::kInvalidRequest);
    DBError error = fields->Import(source->GetSourceFieldList(), false, true, false);
    // The field list has served both passes and is dropped, whether or not reading succeeded.
    mFields.reset();
    return error;
}
