/*
 * Keeps the program's own data for one open file and connects it with the engine's file object,
 * whose overrides end in a call to DSFileUser where the engine has work of its own. Page format,
 * print settings and print type are read from the main file on first request, cached, and written
 * back by SaveState once something has marked them changed. Catalog changes fan out from
 * OnCatalogChange to menus, finds, windows and registered listeners. Small window functors carry
 * redraws, layout rebuilds and preference changes to the windows. Turning sharing on or off takes
 * one path for hosted files and another for local ones.
 */
#include "app/OVAppFileUser.h"

#include "app/ForceSingle.h"
#include "dbcore/KTHost.h"
#include "files/remote/NetworkSharing.h"

#include "app/COVProApp.h"
#include "basekit/SwapStream.h"
#include "commands/CustomMenuManager.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "definitions/CDocPrefSheet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "find/FindsMenuCache.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/WindowForEachFunctor.h"
#include "platkit/XRegistry.h"
#include "platkit/XResource.h"
#include "print/PageFormat.h"
#include "print/PrintSettings.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/CatalogChangeListenerRegistry.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/LockConflictHandler.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

constexpr int32_t kFileNotSavedError = 801;
// The update bit of the document view's pass that rebuilds the layout's views.
constexpr uint8_t kLayoutViewUpdate = 1;
constexpr int32_t kLostConnectionError = 821;
constexpr int32_t kGuestsConnectedError = 823;
constexpr int32_t kHostedSharingError = 3;
constexpr uint32_t kMainFileNoNetworkFlag = 4;

// Each stored item has a key of its own under KStatus, so one can be rewritten without touching
// the other two.
const Quarn::KTKey<255> kPageFormatEntry = Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KPageFormat);
const Quarn::KTKey<255> kPrintSettingsEntry =
    Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KPrintSettings);
const Quarn::KTKey<255> kPrintTypeEntry = Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KType);
constexpr int16_t kFirstPrintType = 1, kLastPrintType = 6;

class InvalWindows : public Quarn::WindowForEachFunctor {
public:
    void operator()(Quarn::OVWindowModel& window) override { OVDocWindow::InvalidateWindowContent(&window); }
};

// Asks the window's document view for its update pass, which rebuilds the
// layout's views before the next drawing.
void MarkDocumentViewForUpdate(Quarn::OVWindowModel& window) {
    // The file's window list holds engine window models, so the cast filters: a window that is not
    // a document window, or one without a view controller yet, is passed over silently.
    auto* document = dynamic_cast<OVDocWindow*>(&window);
    if (DocViewController* controller = document ? document->GetDocViewController() : nullptr)
        controller->SetNeedsUpdate(kLayoutViewUpdate);
}

class LayoutViewNeedsUpdates : public Quarn::WindowForEachFunctor {
public:
    void operator()(Quarn::OVWindowModel& window) override { MarkDocumentViewForUpdate(window); }
};

// The theme's styles are read again by the window before its views are rebuilt.
class ClearStyleCacheAndUpdateLayoutView : public Quarn::WindowForEachFunctor {
public:
    void operator()(Quarn::OVWindowModel& window) override {
        window.OnThemeChange();
        MarkDocumentViewForUpdate(window);
    }
};

class ResetPreferences : public Quarn::WindowForEachFunctor {
public:
    void operator()(Quarn::OVWindowModel& window) override { window.OnPreferencesChange(); }
};

// Null while there is no application object. Callers test the result, because a file user can be
// asked to load or save its finds at such a time.
FindsMenuCache* GetFindsMenuCache() {
    COVProApp* app = COVProApp::GetApp();
    return app ? &app->GetFindsMenuCache() : nullptr;
}

/// Builds the stored object from the node's bytes; an object of defaults when
/// the node is missing or cannot be read.
template <typename Stored>
std::unique_ptr<Stored> ReadStored(Quarn::DBFile* file, const Quarn::KTAbstractKey& key) {
    // The bytes stay empty when there is no file or the node yields nothing, and the constructor
    // then reads from an empty stream. Stored types must therefore accept a stream that ends at
    // once.
    std::vector<uint8_t> bytes;
    if (file) {
        Quarn::KTPosition root = file->GetRootPosition();
        root.Get(key, bytes);
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    Quarn::SwapIStream stream(in);
    return std::make_unique<Stored>(stream);
}

template <typename Stored>
Quarn::DBError WriteStored(Quarn::KTPosition& root, const Quarn::KTAbstractKey& key, Stored& stored) {
    std::ostringstream out;
    Quarn::SwapOStream stream(out);
    stored.Write(stream);
    // Checked before Put, so a form that could not be serialized completely never replaces the
    // node already in the file.
    if (out.fail()) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    const std::string bytes = out.str();
    Quarn::DBError error = root.Put(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The modified mark is cleared only after a successful Put; SaveState relies on it to decide
    // what still has to be written.
    if (!error.IsError()) stored.SetModified(false);
    return error;
}

} // namespace

OVAppFileUser::OVAppFileUser(Quarn::OVSession& session, Quarn::DBFile& file, Quarn::KTFile& storage,
                             bool explicitOpen)
    : DSFileUser(session, file, storage), mExplicitOpen(explicitOpen) {
    // The saved finds keep a pointer to the recent finds. mRecentFinds is declared before
    // mSavedFinds and so is destroyed after it, which keeps the pointer valid; keep that order of
    // the members.
    mSavedFinds.SetRecentFinds(&mRecentFinds);
}

OVAppFileUser::~OVAppFileUser() {
    // Runs in the destructor's body, while the finds managers are still alive; members are
    // destroyed only after it.
    if (FindsMenuCache* finds = GetFindsMenuCache()) finds->SaveForFile(*this, *this);
}

void OVAppFileUser::LoadFinds() {
    if (FindsMenuCache* finds = GetFindsMenuCache()) finds->LoadForFile(*this, *this);
}

PageFormat& OVAppFileUser::GetPageFormat() {
    if (!mPageFormat) mPageFormat = ReadStored<PageFormat>(GetMainFile(), kPageFormatEntry);
    return *mPageFormat;
}

PrintSettings& OVAppFileUser::GetPrintSettings() {
    if (!mPrintSettings) mPrintSettings = ReadStored<PrintSettings>(GetMainFile(), kPrintSettingsEntry);
    return *mPrintSettings;
}

int16_t OVAppFileUser::GetPrintType() const {
    // Zero means not read yet and is outside the valid range, so it cannot be confused with a real
    // type. A stored 6 is kept, while a stored 0 or 9, or a missing node, gives 1. The result is
    // cached even in this const method, so later calls do not go to the file.
    if (mPrintType == 0) {
        int16_t stored = 0;
        if (Quarn::DBFile* file = GetMainFile()) file->GetRootPosition().GetSwapped(kPrintTypeEntry, stored);
        mPrintType = stored >= kFirstPrintType && stored <= kLastPrintType ? stored : kFirstPrintType;
    }
    return mPrintType;
}

void OVAppFileUser::SetPrintType(int16_t type) {
    // Setting the type changes only the cached value. SaveState writes it after
    // MarkPrintTypeChanged has been called.
    if (type >= kFirstPrintType && type <= kLastPrintType) mPrintType = type;
}

Quarn::DBError OVAppFileUser::SaveState() {
    // The recent finds go into the file while it is still open.
    if (FindsMenuCache* finds = GetFindsMenuCache()) finds->SaveForFile(*this, *this);
    Quarn::DBFile* file = GetMainFile();
    Quarn::DBError stored;
    // A read-only or hosted file skips this block: nothing is written, the modified marks stay as
    // they are, and the base class's result alone is returned.
    if (file && !IsReadOnly() && IsLocal()) {
        Quarn::KTPosition root = file->GetRootPosition();
        // What cannot be written stays modified, so that the next save tries again;
        // the user learns that it was not kept.
        if (mPageFormat && mPageFormat->IsModified())
            stored = WriteStored(root, kPageFormatEntry, *mPageFormat);
        if (mPrintSettings && mPrintSettings->IsModified()) {
            // A failure of one item does not stop the others from being written. Only the first
            // error is kept: if the page format and the print settings both fail, the page
            // format's error is the one attached to the alert.
            const Quarn::DBError error = WriteStored(root, kPrintSettingsEntry, *mPrintSettings);
            if (!stored.IsError()) stored = error;
        }
        if (mPrintTypeChanged) {
            const Quarn::DBError error = root.PutSwapped(kPrintTypeEntry, GetPrintType());
            if (!error.IsError()) mPrintTypeChanged = false;
            if (!stored.IsError()) stored = error;
        }
        if (OVDocWindow* window = GetDirtyWindow()) window->SaveWindowState();
    }
    if (stored.IsError()) {
        // Whatever kept the write from happening, the user learns what was not saved.
        Quarn::DBError notSaved(kFileNotSavedError);
        // The user sees error 801 with the file's name; the code of the failed write travels along
        // as the file error.
        notSaved.AttachFileName(GetPath().GetName());
        notSaved.AttachFileError(stored.GetError());
        ReportError(notSaved);
        stored = notSaved;
    }
    // The engine's part of the save runs even after a failed write above, but that earlier failure
    // takes precedence in the result.
    const Quarn::DBError result = DSFileUser::SaveState();
    return stored.IsError() ? stored : result;
}

namespace {

// A hosted file is shared with the server's other roles by their right to
// connect to it. Turning that off while others use the file asks them to
// close it first (823 from the file, then the dialog).
Quarn::DBError SetHostedSharing(OVAppFileUser& fileUser, bool on) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    Quarn::HostConnection* connection = file ? file->GetHostConnection() : nullptr;
    Quarn::HostAddress host;
    std::string name;
    if (!connection || !Quarn::SplitHostedPath(fileUser.GetPath(), host, name))
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    // Revoking the right to connect does not end connections that already exist, so guests are
    // dealt with first. Any dialog result but 1 returns a cancel before a statement is sent,
    // leaving sharing as it was.
    if (!on && !CForceSingleDlog::Guests(fileUser).empty()) {
        CForceSingleDlog dialog(fileUser);
        if (dialog.DoModal() != 1) return Quarn::DBError(Quarn::Error::kUserCancel);
    }
    // A database name cannot be passed as a statement parameter, so it goes into the text and must
    // be quoted as an identifier. An empty result means no usable name, and nothing is executed.
    const std::string database = connection->QuoteIdentifier(name);
    if (database.empty()) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    const std::string statement = on ? "GRANT CONNECT ON DATABASE " + database + " TO PUBLIC"
                                     : "REVOKE CONNECT ON DATABASE " + database + " FROM PUBLIC";
    return connection->Exec(statement.c_str());
}

} // namespace

Quarn::DBError OVAppFileUser::SetShareable(bool on) {
    if (IsRemote()) return SetHostedSharing(*this, on);
    Quarn::DBFile* file = GetMainFile();
    if (!file) return Quarn::DBError(Quarn::DBError::kInvalidRequest);

    const bool sharingEnabled = IsNetworkSharingEnabled();
    const uint32_t flags = file->GetFlags();
    // Only bit 4 changes, whichever way `on` points: flags 9 become 13 while network sharing is
    // disabled, and 13 becomes 9 again once it is enabled. This comes before the base class call,
    // so that call sees the current setting.
    file->SetFlags(sharingEnabled ? flags & ~kMainFileNoNetworkFlag : flags | kMainFileNoNetworkFlag);

    Quarn::DBError result = DSFileUser::SetShareable(on);
    if (!on) {
        // Success and every error except 823 are final here.
        if (result.GetError() != kGuestsConnectedError) return result;
        // No host serves files here, so there are no guests to ask to close:
        // the second attempt decides.
        result = DSFileUser::SetShareable(on);
        return result;
    }
    if (!sharingEnabled && !HasShownSharingAlert() && !result.IsError() && mExplicitOpen &&
        UsesNetworkPrivilege())
        return Quarn::DBError(kSharingDisabledError);
    return result;
}

bool OVAppFileUser::UsesNetworkPrivilege() const {
    // The privilege sets here carry no extended privileges, so none grants
    // network access.
    return false;
}

void OVAppFileUser::OnCatalogChange(const Quarn::KTAbstractKey& catalogKey,
                                    const Quarn::KTAbstractKey& memberKey) {
    // Only a change of the whole script catalog, with an empty member key, makes the menu stale.
    // Without a menu there is nothing to mark, since GetScriptsMenu sets the flag itself when it
    // creates one.
    if (catalogKey == GetScriptCatalog().GetRootKey() && mScriptsMenu && memberKey.IsEmpty())
        SetStateFlags(kScriptsMenuChanged);

    if (CustomMenuManager::IsCustomMenuCatalog(*this, catalogKey)) {
        CustomMenuManager& menus = CustomMenuManager::Instance();
        // The shown menus are invalidated only if they come from this file; the dirty mark is set
        // for a change in any file's custom menus.
        if (menus.GetMenuBarFile() == this) menus.InvalidateMenus();
        menus.SetDirty(true);
    }
    if (FindsMenuCache* finds = GetFindsMenuCache()) finds->OnCatalogChange(*this, *this);

    // An empty catalog key names no particular catalog, so the visible windows of the whole
    // session are redrawn, not just this file's. A value list change stays within this file but
    // also rebuilds its layout views.
    if (catalogKey.IsEmpty()) {
        InvalWindows inval;
        GetSession().ForEachVisibleWindowDo(inval);
    } else if (catalogKey == GetValueListCatalog().GetRootKey()) {
        InvalidateWindows();
        MarkLayoutViewsForUpdate();
    }
    GetCatalogChangeListenerRegistry().Broadcast(*this, catalogKey, memberKey);
    DSFileUser::OnCatalogChange(catalogKey, memberKey);
}

void OVAppFileUser::OnDisconnect(int32_t kind, const Quarn::unistring& notification) {
    // A further notification for this file that arrives while the first is being handled, for
    // instance while its alert is open, is dropped, so alerts do not stack up.
    if (mHandlingDisconnect) return;
    mHandlingDisconnect = true;
    ShowDisconnectAlert(notification);
    DSFileUser::OnDisconnect(kind, notification);
    // Reconnection finds the name of a lost file by looking for this flag.
    SetStateFlags(kConnectionLost);
    mHandlingDisconnect = false;
}

void OVAppFileUser::ShowDisconnectAlert(const Quarn::unistring& notification) {
    SetAlertParams(notification);
    ReportError(Quarn::DBError(kLostConnectionError));
}

const OVAppFileUser::ScriptsMenu& OVAppFileUser::GetScriptsMenu(bool shortcutsWanted, bool withFixedItems) {
    if (!mScriptsMenu) {
        mScriptsMenu = std::make_unique<ScriptsMenu>();
        SetStateFlags(kScriptsMenuChanged);
    }
    mScriptsMenu->hasFixedItems = withFixedItems;
    // With shortcuts wanted, the first call finds the changed flag set and raises buildCount to 1;
    // the same call again returns here with 1; a call without shortcuts raises it to 2. The
    // fixed-items setting is recorded before this test, so it is current even on an early return.
    if (!HasStateFlag(kScriptsMenuChanged) && shortcutsWanted == HasStateFlag(kScriptsMenuShortcuts))
        return *mScriptsMenu;
    ClearStateFlags(kScriptsMenuChanged);
    if (shortcutsWanted)
        SetStateFlags(kScriptsMenuShortcuts);
    else
        ClearStateFlags(kScriptsMenuShortcuts);
    mScriptsMenu->showsShortcuts = shortcutsWanted;
    ++mScriptsMenu->buildCount;
    return *mScriptsMenu;
}

void OVAppFileUser::AddRecentQuickFind(const Quarn::unistring& text) {
    // Erasing a repeated text already frees its place, so the oldest is dropped only for a new
    // one. With ten texts held, entering the third again moves it to the end and keeps all ten; an
    // eleventh text pushes out the first.
    if (auto found = std::find(mRecentQuickFinds.begin(), mRecentQuickFinds.end(), text);
        found != mRecentQuickFinds.end())
        mRecentQuickFinds.erase(found);
    else if (mRecentQuickFinds.size() >= kMaxRecentQuickFinds)
        mRecentQuickFinds.pop_front();
    mRecentQuickFinds.push_back(text);
    InvalidateWindows();
}

void OVAppFileUser::ClearRecentQuickFinds() {
    mRecentQuickFinds.clear();
    InvalidateWindows();
}

Quarn::DBError OVAppFileUser::PrepareToClose(bool) {
    return Quarn::DBError();
}

void OVAppFileUser::MarkLayoutViewsForUpdate() {
    LayoutViewNeedsUpdates update;
    ForEachWindowDo(update);
}

void OVAppFileUser::ClearStyleCaches() {
    ClearStyleCacheAndUpdateLayoutView update;
    ForEachWindowDo(update);
}

void OVAppFileUser::ShowFileOptions() {
    CDocPrefModel model(*this);
    model.SetSpellingSignal(mSpellManager.GetSignal());
    const Quarn::unistring title = XGetResString(329, 1001) + XGetResString(129, 1009) +
                                   GetPath().GetBaseName() + XGetResString(129, 1010);
    // Every page: opening, spelling, text, the window's triggers and the icon.
    CDocPrefSheet sheet(title, model,
                        CDocPrefSheet::kOpenPageBit | CDocPrefSheet::kIconPageBit | CDocPrefSheet::kSpellingPageBit |
                            CDocPrefSheet::kTextPageBit | CDocPrefSheet::kTriggersPageBit,
                        0);
    {
        // The claim covers only the time the sheet is open. It is released at the end of the
        // block, on cancel too, and so before CommitSchemaChange starts.
        const Quarn::DBSchemaClaim claim(*this);
        if (sheet.DoModal() != 1) return;
    }
    const Quarn::DBError error = CommitSchemaChange(this, Quarn::KTKey<255>(), [&model] { return model.Apply(); });
    // Given up while another user held the file's definitions: nothing is stored.
    if (error.IsCancel()) return;
    if (error.IsError()) {
        ReportError(error);
        return;
    }
    // Settings held in memory follow only after the commit has succeeded, so a cancelled or failed
    // change leaves them matching the file. The underlining choice and the signal are set before
    // the spelling settings are applied, and the windows are told last.
    SetVisualSpelling(model.IsVisualSpellingOn());
    if (model.GetSpellingSignal() != mSpellManager.GetSignal()) {
        mSpellManager.SetSignal(model.GetSpellingSignal());
        // A failure to save the spelling options is reported but does not undo the rest; the new
        // signal stays in effect for the open file.
        if (!mSpellManager.SaveOptions(*this)) ReportError(Quarn::DBError(27));
    }
    ApplyFileSpellingSettings(*this);
    ResetWindowPreferences();
}

void OVAppFileUser::ApplyDocumentThumbnails() {
    for (size_t i = 0; i < GetWindowCount(); ++i)
        if (auto* window = dynamic_cast<OVDocWindow*>(GetWindow(i))) window->ShowFileIcon();
}

void OVAppFileUser::ResetWindowPreferences() {
    ResetPreferences reset;
    ForEachWindowDo(reset);
}

OVDocWindow* OVAppFileUser::GetDirtyWindow() const {
    for (size_t i = 0; i < GetWindowCount(); ++i) {
        auto* window = dynamic_cast<OVDocWindow*>(GetWindow(i));
        if (window && window->HasUnsavedPlacement()) return window;
    }
    return nullptr;
}

void OVAppFileUser::InvalidateWindows() {
    InvalWindows inval;
    ForEachWindowDo(inval);
}
