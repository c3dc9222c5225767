#include "definitions/CDocPrefSheet.h"

#include "basekit/SecureClear.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFileThumbnails.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTTransaction.h"
#include "dbcore/KTPosition.h"
#include "dbcore/DBFile.h"
#include "definitions/ScriptPickerExtended.h"
#include "dbcore/DBFileRefCatalog.h"
#include "ovengine/DataSourceFiles.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "platkit/XDialogLayout.h"
#include "platkit/XFileDialog.h"
#include "platkit/XRegistry.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/PictureBitmap.h"
#include "ui/dialogs/lists/LayoutPicker.h"
#include "ui/dialogs/lists/ScriptPicker.h"

#include "basekit/ResourceModule.h"
#include "viewkit/PictureCodecs.h"
#include "viewkit/RasterGraphics.h"
#include "win/AfxRowImages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using Quarn::unistring;

namespace {
// The Open page: the default login (111 on, 112 guest, 113 account and
// password with their labels 114, 115 and fields 116, 117), the layout the
// file opens on (102 on, 103 chooses, 104 its name) and the file's format
// version (label 118, pop-up 119).
constexpr int kLoginItem = 111, kGuestItem = 112, kAccountItem = 113;
constexpr int kLoginFields[] = {114, 115, 116, 117};
constexpr int kAccountNameItem = 116, kPasswordItem = 117;
constexpr int kSwitchLayoutItem = 102, kChooseLayoutItem = 103, kLayoutNameItem = 104;
constexpr int kVersionLabelItem = 118, kVersionItem = 119;
// The account catalog's flag (105) and preference flag 0x4000 (120).
constexpr int kRememberPasswordItem = 105, kOpenOptionItem = 120;
constexpr int kOpenPageItems[] = {kVersionLabelItem, kVersionItem,     kSwitchLayoutItem,     kChooseLayoutItem,
                                  kLoginItem,        kGuestItem,       kAccountItem,          kAccountNameItem,
                                  kPasswordItem,     kRememberPasswordItem, kOpenOptionItem};
constexpr int32_t kLoginLimit = 100;
/// Stands in the password field for the password the account has.
const unistring kPasswordPlaceholder(20, u'\x7F');
constexpr int32_t kUnknownLayoutText = 1945;
/// Changing File Options needs full access (3551); a changed default login
/// is told once stored (4159).
constexpr int32_t kNeedsFullAccess = 3551, kLoginChanged = 4159;

// The Spelling page: the underline's box, and the signal's radio group, each
// button standing for a signal: none, beep, flash.
constexpr int kVisualSpellingItem = 103;
constexpr int kSignalItems[] = {100, 101, 102};
constexpr uint16_t kSignals[] = {8, 6, 7};
// The Text page.
constexpr int kSmartQuotesItem = 100;
constexpr int kInputMethodWindowItem = 103;

// The Script Triggers page.
constexpr int kTriggerListItem = 100;
constexpr int kTriggerScriptItem = 102;
constexpr int kTriggerParameterItem = 103;
constexpr int kTriggerOnItem = 104;
constexpr int kTriggerChooseItem = 148;
constexpr int kTriggersPageItems[] = {kTriggerListItem, kTriggerScriptItem, kTriggerParameterItem,
                                      kTriggerOnItem, kTriggerChooseItem};
constexpr UINT kTriggerRowPicked = 1;
constexpr int32_t kTriggerNoScriptText = 1427;
// The list's columns: the event (with its box) and the description.
constexpr int32_t kTriggerEventWidth = 150;
/// The sheet's own number.
constexpr int kSheetId = 1702;
} // namespace

namespace {

/// The account that logs in by itself (the first marked so); KUnknown for none.
Quarn::KTSerialKey<9> AutoLoginAccount(Quarn::DBUserAccountCatalog& accounts) {
    for (const Quarn::KTSerialKey<9>& key : accounts.GetOrdered(Quarn::DBCatalog::kOrderByCreation))
        if (Quarn::DBUserAccount(accounts, key).IsAutoLogin()) return key;
    return Quarn::KTSerialKey<9>(Quarn::KUnknown);
}

} // namespace

CDocPrefModel::CDocPrefModel(Quarn::OVFileUser& fileUser)
    : mFileUser(fileUser), mPreferences(fileUser.GetDocumentPreferences()) {
    mOpenLayoutKey = fileUser.GetFileOptions().startLayoutKey;
    // A start layout stored without the switch opens the file on it all the same.
    if (mOpenLayoutKey != Quarn::KUnknown) mPreferences |= kSwitchToLayout;
    Quarn::DBUserAccountCatalog& accounts = fileUser.GetUserAccountCatalog();
    if (const Quarn::KTSerialKey<9> account = AutoLoginAccount(accounts); account != Quarn::KUnknown)
        mDefaultAccount = accounts.GetMemberName(account);
    mRememberPassword = !(accounts.GetDocumentFlags() & Quarn::DBUserAccountCatalog::kNoRememberedPassword);
    for (const Quarn::OVFileUser::FileTrigger& stored : fileUser.GetWindowTriggers()) {
        DialogTriggerEntry* row = mTriggers.FindEvent(stored.trigger.event);
        if (!row) continue; // an event this program does not offer stays out of the page
        row->trigger = stored.trigger;
        row->state = stored.enabled ? DialogTriggerEntry::kOn : DialogTriggerEntry::kOff;
    }
    const Quarn::DBFileUser::IconChoice icon = fileUser.GetIconChoice();
    mIconChoice = icon.icon;
    mIconScaling = icon.scaling;
    LoadThumbnails();
}

const std::vector<uint8_t>& CDocPrefModel::GetThumbnail(int size) const {
    static const std::vector<uint8_t> kNone;
    return size >= Quarn::DBFileUser::kLargeThumbnail && size <= Quarn::DBFileUser::kMiniThumbnail
               ? mThumbnails[size - 1]
               : kNone;
}

void CDocPrefModel::LoadThumbnails() {
    // Nothing chosen: whatever the file holds is not this sheet's to show.
    if (mIconChoice == 100) return;
    std::vector<uint8_t> source;
    if (mFileUser.GetThumbnailSource(source))
        if (IImage::Ptr picture = PictureCodecs::Decode(source, Quarn::QuadChar::kType_PNG)) {
            mSourcePicture = picture;
            mSourceChecksum = Quarn::ThumbnailChecksum(source);
        }
    for (int size : {Quarn::DBFileUser::kLargeThumbnail, Quarn::DBFileUser::kSmallThumbnail,
                     Quarn::DBFileUser::kMiniThumbnail}) {
        std::vector<uint8_t> png;
        if (mFileUser.GetDocumentThumbnail(size, png)) mThumbnails[size - 1] = std::move(png);
    }
}

void CDocPrefModel::SaveThumbnails() {
    for (const std::vector<uint8_t>& thumbnail : mThumbnails)
        if (thumbnail.empty()) return;
    if (mIconChoice != 100) {
        const Quarn::unistring path = mFileUser.GetPath().GetUserEntryFormat();
        XRegistry& registry = XGetAppRegistry();
        const auto record = [&](const char16_t* suffix, const std::vector<uint8_t>& png) {
            registry.Write(u"FileThumbnails", path + suffix, Quarn::unistring::FromUTF8(Quarn::ThumbnailChecksum(png)));
        };
        Quarn::DBError error = mFileUser.SaveDocumentThumbnail(Quarn::DBFileUser::kLargeThumbnail, mThumbnails[0]);
        record(u"_large", mThumbnails[0]);
        if (!error.IsError())
            error = mFileUser.SaveDocumentThumbnail(Quarn::DBFileUser::kSmallThumbnail, mThumbnails[1]);
        if (!error.IsError()) {
            error = mFileUser.SaveDocumentThumbnail(Quarn::DBFileUser::kMiniThumbnail, mThumbnails[2]);
            record(u"_mini", mThumbnails[2]);
        }
        if (!error.IsError() && mSourcePicture) {
            const std::vector<uint8_t> source = mSourcePicture->EncodePNG();
            if (const std::string checksum = Quarn::ThumbnailChecksum(source);
                !source.empty() && checksum != mSourceChecksum && !mFileUser.SaveThumbnailSource(source).IsError())
                mSourceChecksum = checksum;
        }
    }
    mFileUser.ApplyDocumentThumbnails();
}


bool CDocPrefModel::DefaultAccountHasPassword() const {
    Quarn::DBUserAccountCatalog& accounts = mFileUser.GetUserAccountCatalog();
    Quarn::KTSerialKey<9> key;
    return !mDefaultAccount.empty() && accounts.GetKeyByName(mDefaultAccount, key) &&
           Quarn::DBUserAccount(accounts, key).HasPassword();
}

std::vector<CDocPrefModel::FormatVersion> CDocPrefModel::GetFileFormatVersions() {
    // Only the format this program opens without converting: a file stamped
    // with an older one would be refused until converted, a format it was
    // never in.
    return {{Quarn::KTFile::kCurrentFileVersion,
             u"Orvel " + unistring::FromNumber(Quarn::KTFile::kCurrentFileVersion / 100)}};
}

uint16_t CDocPrefModel::GetFileFormatVersion() const {
    Quarn::DBFile* file = mFileUser.GetMainFile();
    return file ? file->GetFormatVersion() : 0;
}

Quarn::DBError CDocPrefModel::StampFileFormatVersion(uint16_t version, const unistring& text) {
    const std::vector<FormatVersion> versions = GetFileFormatVersions();
    if (std::ranges::none_of(versions, [&](const FormatVersion& known) { return known.version == version; }))
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    Quarn::DBFile* file = mFileUser.GetMainFile();
    if (!file) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    const uint16_t stamped = file->GetFormatVersion();
    // The same version stamps nothing.
    if (stamped == version) return Quarn::DBError();
    Quarn::KTTransaction transaction(*file);
    Quarn::DBError error = transaction.GetError();
    if (!error.IsError()) error = file->SetFormatVersion(version);
    if (!error.IsError() && version > stamped) {
        Quarn::KTPosition root = file->GetRootPosition();
        error = root.Put(Quarn::KTAbstractKey::Concat<4>(Quarn::KStatus, Quarn::KDescription),
                         reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size() * sizeof(char16_t)));
    }
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

Quarn::DBError CDocPrefModel::Apply() {
    if (mFileUser.IsReadOnly()) return Quarn::DBError();
    // The layout is kept only while the switch is on and the file has it.
    Quarn::OVFileUser::FileOptions options = mFileUser.GetFileOptions();
    const bool switches = SwitchesToLayout() && mFileUser.GetLayoutCatalog().MemberExists(mOpenLayoutKey);
    const Quarn::KTSerialKey<9> start = switches ? mOpenLayoutKey : Quarn::KTSerialKey<9>(Quarn::KUnknown);
    SetSwitchToLayout(switches);
    if (!(options.startLayoutKey == start)) {
        options.startLayoutKey = start;
        if (Quarn::DBError error = mFileUser.SetFileOptions(options); error.IsError()) return error;
    }
    Quarn::DBUserAccountCatalog& accounts = mFileUser.GetUserAccountCatalog();
    const Quarn::KTSerialKey<9> before = AutoLoginAccount(accounts);
    const Quarn::unistring stored =
        before == Quarn::KUnknown ? Quarn::unistring() : accounts.GetMemberName(before);
    if (stored != mDefaultAccount) {
        Quarn::KTSerialKey<9> chosen(Quarn::KUnknown);
        if (!mDefaultAccount.empty()) accounts.GetKeyByName(mDefaultAccount, chosen);
        for (const Quarn::KTSerialKey<9>& key : accounts.GetOrdered(Quarn::DBCatalog::kOrderByCreation)) {
            Quarn::DBUserAccount account(accounts, key);
            const bool on = key == chosen;
            if (account.IsAutoLogin() == on) continue;
            if (Quarn::DBError error = account.SetAutoLogin(on); error.IsError()) return error;
        }
    }
    {
        const uint32_t flags = accounts.GetDocumentFlags();
        const uint32_t wanted = mRememberPassword ? flags & ~Quarn::DBUserAccountCatalog::kNoRememberedPassword
                                                  : flags | Quarn::DBUserAccountCatalog::kNoRememberedPassword;
        if (wanted != flags)
            if (Quarn::DBError error = accounts.SetDocumentFlags(wanted); error.IsError()) return error;
    }
    if (mPreferences != mFileUser.GetDocumentPreferences()) {
        Quarn::DBError error = mFileUser.SetPreferences(mPreferences);
        if (error.IsError()) return error;
    }
    if (mTriggers.IsModified()) {
        std::vector<Quarn::OVFileUser::FileTrigger> triggers;
        for (size_t i = 0; i < mTriggers.GetRowCount(); ++i) {
            const DialogTriggerEntry* row = mTriggers.GetRow(int32_t(i));
            // A row without a script keeps nothing; an unchecked one with a
            // script keeps its script for the next time it is turned on.
            if (row->trigger.scriptName.empty()) continue;
            triggers.push_back({row->trigger, row->state == DialogTriggerEntry::kOn});
        }
        Quarn::DBError error = mFileUser.SetWindowTriggers(triggers);
        if (error.IsError()) return error;
    }
    const Quarn::DBFileUser::IconChoice icon = mFileUser.GetIconChoice();
    if (icon.icon != mIconChoice || icon.scaling != mIconScaling)
        if (Quarn::DBError error = mFileUser.SetIconChoice({mIconChoice, mIconScaling}); error.IsError()) return error;
    SaveThumbnails();
    return Quarn::DBError();
}

/// What happens when the file opens: the account it logs in with by itself,
/// and the layout it shows first.
class CDocPrefSheet::OpenPage : public COVPropertyPage {
public:
    explicit OpenPage(CDocPrefModel& model) : COVPropertyPage(kOpenPageTemplate), mModel(model) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVPropertyPage::OnInitDialog();
        Quarn::OVFileUser& file = mModel.GetFileUser();
        mFullAccess = file.HasGlobalAccess();
        for (int id : {kAccountNameItem, kPasswordItem})
            if (CWnd* item = GetDlgItem(id)) item->SendMessage(EM_LIMITTEXT, kLoginLimit);
        // The versions a file may be stamped with, the file's own selected.
        mVersions = CDocPrefModel::GetFileFormatVersions();
        mFileVersion = mModel.GetFileFormatVersion();
        int selected = 0;
        for (size_t i = 0; i < mVersions.size(); ++i) {
            AddItemRow(kVersionItem, mVersions[i].text);
            if (mVersions[i].version == mFileVersion) selected = int(i);
        }
        SetItemSelection(kVersionItem, selected);
        if (mFileVersion == 0)
            for (int id : {kVersionLabelItem, kVersionItem})
                EnableCtl(id, false);
        CheckDlgButton(kOpenOptionItem, (mModel.GetPreferences() & CDocPrefModel::kOpenPageOption) ? 1 : 0);
        CheckDlgButton(kRememberPasswordItem, mModel.GetRememberPasswordSwitch() ? 1 : 0);
        // The layout.
        mLayoutKey =
            mModel.SwitchesToLayout() ? mModel.GetOpenLayoutKey() : Quarn::KTSerialKey<9>(Quarn::KUnknown);
        CheckDlgButton(kSwitchLayoutItem, mModel.SwitchesToLayout() ? 1 : 0);
        ShowLayoutName();
        // The login.
        const unistring& account = mModel.GetDefaultAccountName();
        CheckDlgButton(kLoginItem, account.empty() ? 0 : 1);
        if (!account.empty()) {
            SetDlgItemText(kAccountNameItem, account);
            SetDlgItemText(kPasswordItem,
                           mModel.DefaultAccountHasPassword() ? kPasswordPlaceholder : unistring());
        }
        LoginClicked();
        if (!mFullAccess)
            for (int id : kOpenPageItems)
                EnableCtl(id, false);
        GotoDlgCtrl(kVersionItem);
        return result;
    }

    BOOL OnSetActive() override {
        CheckAccess(mModel.GetFileUser(), *this, kOpenPageItems);
        return COVPropertyPage::OnSetActive();
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        switch (LOWORD(wParam)) {
        case kLoginItem:
            LoginClicked();
            return TRUE;
        case kGuestItem:
            for (int id : kLoginFields)
                EnableCtl(id, false);
            return TRUE;
        case kAccountItem:
            for (int id : kLoginFields)
                EnableCtl(id, true);
            CheckDlgButton(kGuestItem, 0);
            return TRUE;
        case kSwitchLayoutItem:
            // Switched on with no layout yet: the layout is asked for at once.
            if (IsDlgButtonChecked(kSwitchLayoutItem) &&
                (mLayoutKey == Quarn::KUnknown || mLayoutKey == Quarn::KNull)) {
                CheckDlgButton(kSwitchLayoutItem, 0);
                ChooseLayout();
            } else {
                EnableCtl(kLayoutNameItem, IsDlgButtonChecked(kSwitchLayoutItem) != 0);
            }
            return TRUE;
        case kChooseLayoutItem:
            ChooseLayout();
            return TRUE;
        default:
            return COVPropertyPage::OnCommand(wParam, lParam);
        }
    }

    // A login that does not check out keeps the user on the page.
    BOOL OnKillActive() override { return Store() ? COVPropertyPage::OnKillActive() : FALSE; }
    BOOL OnApply() override { return Store() ? COVPropertyPage::OnApply() : FALSE; }

    /// The access check every page that changes the file runs when it comes
    /// to the front: without full access its items are greyed, and on a file
    /// that could be changed the user is told why.
    template <size_t N>
    static void CheckAccess(Quarn::OVFileUser& file, COVPropertyPage& page, const int (&items)[N]) {
        if (file.HasGlobalAccess() && !file.IsReadOnly()) return;
        for (int id : items)
            page.EnableCtl(id, false);
        if (!file.IsReadOnly()) ReportError(Quarn::DBError(kNeedsFullAccess));
    }

private:
    void LoginClicked() {
        const bool on = IsDlgButtonChecked(kLoginItem) != 0;
        // The engine has no guest account: the account and its password it is.
        EnableCtl(kGuestItem, false);
        EnableCtl(kAccountItem, on);
        if (on) {
            CheckDlgButton(kGuestItem, 0);
            CheckDlgButton(kAccountItem, 1);
        }
        for (int id : kLoginFields)
            EnableCtl(id, on);
    }

    void ShowLayoutName() {
        const bool named = mLayoutKey != Quarn::KUnknown && mLayoutKey != Quarn::KNull;
        ShowCtl(kLayoutNameItem, named && IsDlgButtonChecked(kSwitchLayoutItem));
        if (!named) return;
        Quarn::OVFileUser& file = mModel.GetFileUser();
        Quarn::OVLayoutCatalog& layouts = file.GetLayoutCatalog();
        const unistring name = layouts.MemberExists(mLayoutKey) && file.GetLayoutAccess(mLayoutKey).layout > 1
                                   ? layouts.GetMemberName(mLayoutKey)
                                   : XGetResString(329, kUnknownLayoutText);
        SetDlgItemText(kLayoutNameItem, XGetResString(129, 1009) + name + XGetResString(129, 1010));
    }

    void ChooseLayout() {
        const int before = IsDlgButtonChecked(kSwitchLayoutItem);
        CheckDlgButton(kSwitchLayoutItem, 1);
        Quarn::KTSerialKey<9> key = mLayoutKey;
        if (RunLayoutPicker(mModel.GetFileUser(), Quarn::KUnknown, key) == IDOK) {
            mLayoutKey = key;
            CheckDlgButton(kSwitchLayoutItem, mLayoutKey != Quarn::KNull ? 1 : 0);
            EnableCtl(kLayoutNameItem, true);
        } else {
            CheckDlgButton(kSwitchLayoutItem, before);
        }
        ShowLayoutName();
    }

    /// The page's values into the model; false, keeping the page, when the
    /// login chosen does not check out.
    bool Store() {
        if (!mFullAccess || mModel.GetFileUser().IsReadOnly()) return true;
        Quarn::OVFileUser& file = mModel.GetFileUser();
        // A file whose version cannot be read is never stamped: the page cannot be stored.
        if (mFileVersion == 0) return false;
        if (const int item = GetItemSelection(kVersionItem); item >= 0 && size_t(item) < mVersions.size()) {
            const CDocPrefModel::FormatVersion& chosen = mVersions[size_t(item)];
            if (chosen.version != 0 && chosen.version != mFileVersion) {
                if (Quarn::DBError error = mModel.StampFileFormatVersion(chosen.version, chosen.text);
                    error.IsError()) {
                    ReportError(error);
                    return false;
                }
                mFileVersion = chosen.version;
            }
        }
        mModel.SetPreferenceBits(CDocPrefModel::kOpenPageOption, IsDlgButtonChecked(kOpenOptionItem) != 0);
        mModel.SetRememberPasswordSwitch(IsDlgButtonChecked(kRememberPasswordItem) != 0);
        const bool switches =
            IsDlgButtonChecked(kSwitchLayoutItem) && file.GetLayoutCatalog().MemberExists(mLayoutKey);
        mModel.SetSwitchToLayout(switches);
        if (switches) mModel.SetOpenLayoutKey(mLayoutKey);
        const unistring before = mModel.GetDefaultAccountName();
        unistring name;
        if (IsDlgButtonChecked(kLoginItem)) {
            name = GetDlgItemText(kAccountNameItem);
            unistring password = GetDlgItemText(kPasswordItem);
            // The placeholder stands for the password the account has: nothing to check again.
            const bool unchanged = password == kPasswordPlaceholder && name == before;
            if (!unchanged) {
                if (password == kPasswordPlaceholder) password.clear();
                Quarn::KTSerialKey<9> account;
                Quarn::DBError error = file.GetUserAccountCatalog().LoginValid(
                    Quarn::DBAuthenticationInfo(name, password), account);
                Quarn::SecureClear(password);
                if (error.IsError()) {
                    ReportError(error);
                    GotoDlgCtrl(kPasswordItem);
                    return false;
                }
                // The account's own spelling of its name.
                name = file.GetUserAccountCatalog().GetMemberName(account);
            }
        }
        mModel.SetDefaultAccountName(name);
        if (name != before) ReportError(Quarn::DBError(kLoginChanged));
        return true;
    }

    CDocPrefModel& mModel;
    Quarn::KTSerialKey<9> mLayoutKey;
    bool mFullAccess{true};
    std::vector<CDocPrefModel::FormatVersion> mVersions;
    uint16_t mFileVersion{0};
};

/// How questionable words show: the underline, and the signal of a
/// questionable typed word.
class CDocPrefSheet::SpellingPage : public COVPropertyPage {
public:
    explicit SpellingPage(CDocPrefModel& model) : COVPropertyPage(kSpellingPageTemplate), mModel(model) {}

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Check(pDX, kVisualSpellingItem, mVisualSpelling);
        for (size_t i = 0; i < std::size(kSignalItems); ++i)
            DDX_Check(pDX, kSignalItems[i], mSignalButtons[i]);
    }

    BOOL OnInitDialog() override {
        mVisualSpelling = mModel.IsVisualSpellingOn() ? 1 : 0;
        // A beep shows the second button; any other signal the first.
        mFilled = mModel.GetSpellingSignal() == 6 ? 1 : 0;
        for (size_t i = 0; i < std::size(mSignalButtons); ++i)
            mSignalButtons[i] = i == mFilled ? 1 : 0;
        return COVPropertyPage::OnInitDialog();
    }

    // Only a confirmed sheet reaches the model.
    BOOL OnApply() override {
        if (!UpdateData(TRUE)) return FALSE;
        mModel.SetVisualSpelling(mVisualSpelling != 0);
        // The button the user checked, else the one filled in (no button: none).
        size_t chosen = mSignalButtons[mFilled] ? mFilled : 0;
        for (size_t i = 0; i < std::size(mSignalButtons); ++i)
            if (mSignalButtons[i] && i != mFilled) chosen = i;
        mModel.SetSpellingSignal(kSignals[chosen]);
        return TRUE;
    }

private:
    CDocPrefModel& mModel;
    int mVisualSpelling{0};
    int mSignalButtons[3]{};
    size_t mFilled{0};
};

/// How typed text is treated: quotes made typographic, the three text
/// options, and whether dates, times and numbers follow the system's formats
/// (always, never, or asking whenever the file's differ).
class CDocPrefSheet::TextPage : public COVPropertyPage {
public:
    explicit TextPage(CDocPrefModel& model) : COVPropertyPage(kTextPageTemplate), mModel(model) {}

    void DoDataExchange(CDataExchange* pDX) override {
        for (size_t i = 0; i < std::size(kTextOptionItems); ++i)
            DDX_Check(pDX, kTextOptionItems[i], mOptions[i]);
        for (size_t i = 0; i < std::size(kFormatsItems); ++i)
            DDX_Check(pDX, kFormatsItems[i], mFormats[i]);
    }

    BOOL OnSetActive() override {
        OpenPage::CheckAccess(mModel.GetFileUser(), *this, kTextPageItems);
        return COVPropertyPage::OnSetActive();
    }

    BOOL OnInitDialog() override {
        mFullAccess = mModel.GetFileUser().HasGlobalAccess();
        const uint32_t preferences = mModel.GetPreferences();
        for (size_t i = 0; i < std::size(kTextOptionBits); ++i)
            mOptions[i] = (preferences & kTextOptionBits[i]) != 0 ? 1 : 0;
        // Asking wins over always; neither bit is the file's own formats.
        const size_t formats = (preferences & CDocPrefModel::kAskFormats)      ? 2
                               : (preferences & CDocPrefModel::kSystemFormats) ? 0
                                                                               : 1;
        for (size_t i = 0; i < std::size(mFormats); ++i)
            mFormats[i] = i == formats ? 1 : 0;
        mFilledFormats = formats;
        const BOOL result = COVPropertyPage::OnInitDialog();
        if (!mFullAccess)
            for (int id : kTextPageItems)
                EnableCtl(id, false);
        return result;
    }

    BOOL OnApply() override {
        if (!UpdateData(TRUE)) return FALSE;
        if (!mFullAccess) return TRUE;
        for (size_t i = 0; i < std::size(kTextOptionBits); ++i)
            mModel.SetPreferenceBits(kTextOptionBits[i], mOptions[i] != 0);
        // The button the user checked, else the one filled in.
        size_t formats = mFormats[mFilledFormats] ? mFilledFormats : 1;
        for (size_t i = 0; i < std::size(mFormats); ++i)
            if (mFormats[i] && i != mFilledFormats) formats = i;
        mModel.SetPreferenceBits(CDocPrefModel::kSystemFormats, formats == 0);
        mModel.SetPreferenceBits(CDocPrefModel::kAskFormats, formats == 2);
        return TRUE;
    }

    // A radio button clicked is the group's one choice.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const auto it = std::find(std::begin(kFormatsItems), std::end(kFormatsItems), int(LOWORD(wParam)));
        if (it != std::end(kFormatsItems) && HIWORD(wParam) == BN_CLICKED) {
            for (int id : kFormatsItems)
                CheckDlgButton(id, id == *it ? 1 : 0);
            return TRUE;
        }
        return COVPropertyPage::OnCommand(wParam, lParam);
    }

private:
    // Check boxes 100 to 103 and their bits; radio buttons 105 (always the
    // system's formats), 106 (the file's), 107 (ask).
    static constexpr int kTextOptionItems[] = {kSmartQuotesItem, 101, 102, kInputMethodWindowItem};
    static constexpr uint32_t kTextOptionBits[] = {CDocPrefModel::kSmartQuotes, CDocPrefModel::kLineBreakA,
                                                   CDocPrefModel::kLineBreakB, CDocPrefModel::kInputMethodWindow};
    static constexpr int kFormatsItems[] = {105, 106, 107};
    static constexpr int kTextPageItems[] = {101, 102, 103, 100, 105, 106, 107};

    CDocPrefModel& mModel;
    bool mFullAccess{true};
    int mOptions[4]{};
    int mFormats[3]{};
    size_t mFilledFormats{1};
};

/// The scripts the file's window events start: the list of events, each with
/// its box and the description of its script; below it the selected event's
/// box, script (from the file's scripts, in their own order) and parameter.
class CDocPrefSheet::TriggersPage : public COVPropertyPage {
public:
    explicit TriggersPage(CDocPrefModel& model)
        : COVPropertyPage(kTriggersPageTemplate), mModel(model),
          mListData(model.GetFileUser(), model.GetWindowTriggers()), mListCtrl(&mListData) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVPropertyPage::OnInitDialog();
        mListCtrl.SetColumnWidths({kTriggerEventWidth, 0});
        AttachListCtrl(*this, kTriggerListItem, mListCtrl);
        FillScripts();
        Select(mModel.GetWindowTriggers().FirstEnabledIndex());
        return result;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Switched on without a script: the script is asked for at once.
        if (LOWORD(wParam) == kTriggerOnItem && HIWORD(wParam) == BN_CLICKED) {
            if (IsDlgButtonChecked(kTriggerOnItem) && GetItemSelection(kTriggerScriptItem) < 1)
                ChooseScript();
            return TRUE;
        }
        if (LOWORD(wParam) == kTriggerChooseItem && HIWORD(wParam) == BN_CLICKED) {
            ChooseScript();
            return TRUE;
        }
        if (LOWORD(wParam) == kTriggerListItem && HIWORD(wParam) == kTriggerRowPicked) {
            const int row = GetItemSelection(kTriggerListItem);
            if (row >= 0 && row != mCurrent) {
                // A parameter at fault keeps its row until it is mended.
                if (SaveRow())
                    LoadRow(row);
                else
                    SetItemSelection(kTriggerListItem, mCurrent);
            }
            return TRUE;
        }
        return COVPropertyPage::OnCommand(wParam, lParam);
    }

    BOOL OnSetActive() override {
        OpenPage::CheckAccess(mModel.GetFileUser(), *this, kTriggersPageItems);
        return COVPropertyPage::OnSetActive();
    }

    BOOL OnKillActive() override { return SaveRow() ? COVPropertyPage::OnKillActive() : FALSE; }

    BOOL OnApply() override { return SaveRow() ? COVPropertyPage::OnApply() : FALSE; }

private:
    static unistring GetNoScriptText() {
        return Quarn::DBResource::GetResourceString(329, kTriggerNoScriptText);
    }

    /// The script picker with a parameter over the file's scripts, the
    /// event's script and parameter preselected: the script chosen, with its
    /// parameter, turns the event on; cancelled, an event without a script
    /// stays off.
    void ChooseScript() {
        Quarn::OVFileUser& fileUser = mModel.GetFileUser();
        const int scriptRow = GetItemSelection(kTriggerScriptItem);
        const ScriptChoice chosen = ChoiceAt(scriptRow);
        Quarn::KTSerialKey<9> key(Quarn::KUnknown), reference(Quarn::KNull);
        // The script's own file: this one, or the data source it is named in.
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> holder;
        Quarn::OVFileUser* scriptFile = &fileUser;
        if (!chosen.fileReference.empty()) {
            scriptFile = Quarn::FindDataSourceByName(fileUser, chosen.fileReference, reference)
                             ? Quarn::OpenDataSourceFileByName(fileUser, chosen.fileReference, holder)
                             : nullptr;
            if (!scriptFile) reference = Quarn::KTSerialKey<9>(Quarn::KNull);
        }
        if (scriptFile && !chosen.name.empty()) scriptFile->GetScriptCatalog().GetKeyByName(chosen.name, key);
        unistring parameter(GetDlgItemText(kTriggerParameterItem));
        if (RunScriptPickerExtended(fileUser, key, reference, parameter, true)) {
            SetDlgItemText(kTriggerParameterItem, parameter);
            ScriptChoice picked;
            if (reference == Quarn::KNull) {
                picked.name = fileUser.GetScriptCatalog().GetMemberName(key);
            } else {
                // Another file's script is kept by its name in that file and
                // the data source's name, as the event finds it when it happens.
                Quarn::DBFileRefCatalog references(*fileUser.GetMainFile());
                picked.fileReference = references.GetMemberName(reference);
                if (Quarn::OVFileUser* other = Quarn::OpenDataSourceFileByName(fileUser, picked.fileReference, holder))
                    picked.name = other->GetScriptCatalog().GetMemberName(key);
            }
            // The picker may have made scripts: the pop-up lists them too.
            FillScripts();
            SetItemSelection(kTriggerScriptItem, RowOf(picked));
            CheckDlgButton(kTriggerOnItem, 1);
        } else {
            FillScripts();
            SetItemSelection(kTriggerScriptItem, RowOf(chosen));
            if (GetItemSelection(kTriggerScriptItem) < 1) CheckDlgButton(kTriggerOnItem, 0);
        }
    }

    /// A script of the pop-up: its name, and the data source whose file
    /// holds it (empty: this file).
    struct ScriptChoice {
        unistring name;
        unistring fileReference;
        bool operator==(const ScriptChoice&) const = default;
    };

    ScriptChoice ChoiceAt(int row) const {
        return row >= 1 && size_t(row) <= mScripts.size() ? mScripts[size_t(row - 1)] : ScriptChoice();
    }

    /// The pop-up's row of the script, added for another file's script; 0
    /// (no script) for none.
    int RowOf(const ScriptChoice& choice) {
        if (choice.name.empty()) return 0;
        for (size_t i = 0; i < mScripts.size(); ++i)
            if (mScripts[i] == choice) return int(i) + 1;
        if (choice.fileReference.empty()) return 0;
        Quarn::ScriptTrigger trigger;
        trigger.scriptName = choice.name;
        trigger.fileReference = choice.fileReference;
        unistring text;
        GetScriptTriggerDisplayText(mModel.GetFileUser(), trigger, text, true);
        mScripts.push_back(choice);
        AddItemRow(kTriggerScriptItem, text);
        return int(mScripts.size());
    }

    /// The pop-up's rows: none, then the file's scripts in their own order.
    void FillScripts() {
        mScripts.clear();
        if (CWnd* item = GetDlgItem(kTriggerScriptItem)) item->SendMessage(LB_RESETCONTENT);
        AddItemRow(kTriggerScriptItem, GetNoScriptText());
        auto iterator =
            mModel.GetFileUser().GetScriptCatalog().MakeScriptIterator(Quarn::DBCatalog::kOrderCustom);
        for (int32_t position = 1; Quarn::DBCatalogMember* member = iterator->Get(position); ++position) {
            if (member->IsFolderEntry()) continue;
            mScripts.push_back({member->GetName(), {}});
            AddItemRow(kTriggerScriptItem, member->GetName());
        }
    }

    void Select(int32_t row) {
        SetItemSelection(kTriggerListItem, row);
        LoadRow(row);
    }

    // The row's script, box and parameter into the items below the list.
    void LoadRow(int32_t row) {
        mCurrent = row;
        const DialogTriggerEntry* entry = mModel.GetWindowTriggers().GetRow(row);
        if (!entry) return;
        SetItemSelection(kTriggerScriptItem, RowOf({entry->trigger.scriptName, entry->trigger.fileReference}));
        SetDlgItemText(kTriggerParameterItem, entry->trigger.parameter);
        CheckDlgButton(kTriggerOnItem, entry->state == DialogTriggerEntry::kOn ? 1 : 0);
    }

    // What the user set below the list goes to the row it was shown for; a
    // row turned on without a script stays off, as it could run nothing. The
    // parameter is a formula evaluated as the event happens: one at fault is
    // shown and nothing is taken (false).
    bool SaveRow() {
        DialogTriggerEntry* entry = mModel.GetWindowTriggers().GetRow(mCurrent);
        if (!entry) return true;
        const int scriptRow = GetItemSelection(kTriggerScriptItem);
        const ScriptChoice choice = ChoiceAt(scriptRow);
        const unistring& script = choice.name;
        const unistring parameter(GetDlgItemText(kTriggerParameterItem));
        if (parameter != entry->trigger.parameter) {
            if (Quarn::DBError error = CheckScriptParameter(mModel.GetFileUser(), parameter); error.IsError()) {
                ShowScriptParameterError(*this, kTriggerParameterItem, error, parameter);
                return false;
            }
        }
        const bool on = IsDlgButtonChecked(kTriggerOnItem) != 0 && !script.empty();
        if (script != entry->trigger.scriptName || choice.fileReference != entry->trigger.fileReference ||
            parameter != entry->trigger.parameter) {
            entry->trigger.scriptName = script;
            entry->trigger.fileReference = choice.fileReference;
            entry->trigger.parameter = parameter;
            mModel.GetWindowTriggers().SetModified();
        }
        if (on != (entry->state == DialogTriggerEntry::kOn)) mListData.SetCheck(mCurrent, on);
        return true;
    }

    CDocPrefModel& mModel;
    ScriptTriggerListData mListData;
    CWinListCtrl mListCtrl;
    std::vector<ScriptChoice> mScripts;
    int32_t mCurrent{-1};
};

namespace {
// The Icon page: the icon pop-up, the button that chooses a picture file, the
// scaling pop-up, the three previews and its label.
constexpr int kIconPopupItem = 100, kIconFileItem = 101, kScalingItem = 102;
constexpr int kPreviewItems[] = {103, 104, 110};
constexpr int kIconPageItems[] = {103, 104, 110, kScalingItem, kIconPopupItem, kIconFileItem, 107};
constexpr uint16_t kNoIcon = 100, kPictureFileIcon = 999;
constexpr int16_t kSeparatorValue = -555;
/// The program's own icons: the entries of this group, numbered from 0, each
/// "<value> <name>", the picture of entry i the image 8500 + i.
constexpr int32_t kBuiltInIconTexts = 341;
constexpr uint32_t kBuiltInIconImageBase = 8497;
/// A row of the icon pop-up shows its icon this many pixels square.
constexpr int kRowPictureSide = 18;
/// The square boxes of the large, small and mini thumbnails.
constexpr int kThumbnailBoxes[] = {288, 192, 96};
/// A picture file larger than this is refused as one that does not decode.
constexpr std::uintmax_t kMaxPictureFileBytes = 16u * 1024u * 1024u;
constexpr int32_t kPictureDoesNotDecode = 734;
constexpr UINT kIconRowPicked = 1;

/// The size fitted into the box keeping the picture's proportions.
void FitIntoBox(int w, int h, int box, int& width, int& height) {
    width = height = box;
    if (w <= 0 || h <= 0) return;
    const float rw = float(w) / float(box), rh = float(h) / float(box);
    if (rw > rh)
        height = std::max(1, int(float(h) / rw));
    else
        width = std::max(1, int(float(w) / rh));
}

/// The picture drawn at that size, as PNG; empty when it cannot be made.
std::vector<uint8_t> MakeThumbnail(const IImage& picture, int width, int height) {
    IImage::Ptr target = IImage::CreateWithSize(width, height);
    if (!target) return {};
    RasterGraphics graphics(target.get());
    graphics.DrawImage(&picture, {Quarn::Coord(0), Quarn::Coord(0), Quarn::Coord(width), Quarn::Coord(height)});
    return target->EncodePNG();
}

} // namespace

/// The picture that stands for the file: one of the program's own icons or a
/// picture file, made at once into the file's three thumbnails.
class CDocPrefSheet::IconPage : public COVPropertyPage {
public:
    explicit IconPage(CDocPrefModel& model) : COVPropertyPage(kIconPageTemplate), mModel(model) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVPropertyPage::OnInitDialog();
        mPicture = mModel.GetSourcePicture();
        for (int size = 1; size <= 3; ++size)
            mThumbnails[size - 1] = mModel.GetThumbnail(size);
        AddItemRow(kScalingItem, XGetResString(329, 3091));
        AddItemRow(kScalingItem, XGetResString(329, 3092));
        mChoice = mModel.GetIconChoice();
        FillIcons();
        return result;
    }

    BOOL OnSetActive() override {
        OpenPage::CheckAccess(mModel.GetFileUser(), *this, kIconPageItems);
        return COVPropertyPage::OnSetActive();
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        switch (LOWORD(wParam)) {
        case kIconPopupItem:
            if (HIWORD(wParam) == kIconRowPicked) IconChanged();
            return TRUE;
        case kScalingItem:
            if (HIWORD(wParam) == kIconRowPicked) MakeThumbnails();
            return TRUE;
        case kIconFileItem:
            if (HIWORD(wParam) == BN_CLICKED) ChoosePictureFile();
            return TRUE;
        default:
            return COVPropertyPage::OnCommand(wParam, lParam);
        }
    }

    // Storing never fails.
    BOOL OnKillActive() override {
        Store();
        return COVPropertyPage::OnKillActive();
    }
    BOOL OnApply() override {
        Store();
        return COVPropertyPage::OnApply();
    }

    ~IconPage() override {
        for (HBITMAP preview : mPreviews)
            if (preview) DeleteObject(preview);
        for (HBITMAP picture : mRowPictures)
            DeleteObject(picture);
    }

private:
    int ItemOfValue(int value) const {
        const auto it = std::find(mValues.begin(), mValues.end(), value);
        return it == mValues.end() ? 3 : int(it - mValues.begin()) + 1;
    }
    int ValueOfItem(int item) const {
        return item >= 1 && size_t(item) <= mValues.size() ? mValues[size_t(item - 1)] : kNoIcon;
    }
    int SelectedItem() const { return GetItemSelection(kIconPopupItem) + 1; }

    /// The PNG of the built-in icon of the pop-up's item (1-based); empty when the module lacks it.
    static std::vector<uint8_t> BuiltInIconBytes(int item) {
        const auto module = Quarn::ResourceModule::GetCurrent();
        const std::string* bytes =
            module ? module->Find(Quarn::ResourceModule::Kind::kImage, 0, uint32_t(item) + kBuiltInIconImageBase)
                   : nullptr;
        return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
    }

    void FillIcons() {
        mValues = {kPictureFileIcon, kSeparatorValue};
        AddItemRow(kIconPopupItem, XGetResString(329, 3124));
        AddItemRow(kIconPopupItem, u"");
        for (int32_t i = 0;; ++i) {
            const unistring entry = XGetResString(kBuiltInIconTexts, i, 2);
            const size_t blank = entry.find(u' ');
            if (entry.empty() || blank == unistring::npos) break;
            int value = 0;
            for (size_t c = 0; c < blank && value < 100000; ++c)
                value = entry[c] >= u'0' && entry[c] <= u'9' ? value * 10 + (entry[c] - u'0') : -1000000;
            if (value <= 0 || value == kNoIcon || value == kPictureFileIcon) break;
            mValues.push_back(value);
            AddItemRow(kIconPopupItem, entry.substr(blank + 1));
            // Each icon's row shows the icon.
            const int row = int(mValues.size()) - 1;
            if (HBITMAP picture = CreatePictureBitmap(BuiltInIconBytes(row + 1), kRowPictureSide)) {
                mRowPictures.push_back(picture);
                if (CWnd* popup = GetDlgItem(kIconPopupItem))
                    popup->SendMessage(LB_SETROWIMAGE, WPARAM(row), LPARAM(picture));
            }
        }
        SetItemSelection(kIconPopupItem, ItemOfValue(mChoice) - 1);
        ShowPreviews();
        SetItemSelection(kScalingItem, mModel.GetIconScaling() >= 1 && mModel.GetIconScaling() <= 2
                                           ? mModel.GetIconScaling() - 1
                                           : -1);
        if (CWnd* scaling = GetDlgItem(kScalingItem); scaling && IsWindowEnabled(scaling->m_hWnd))
            EnableCtl(kScalingItem, mChoice == kPictureFileIcon);
        if (!mPicture) IconChanged();
    }

    void IconChanged() {
        const int value = ValueOfItem(SelectedItem());
        if (value == kPictureFileIcon) {
            ChoosePictureFile();
            return;
        }
        if (value == kSeparatorValue || value == kNoIcon) {
            SetItemSelection(kIconPopupItem, ItemOfValue(mChoice) - 1);
            return;
        }
        const std::vector<uint8_t> bytes = BuiltInIconBytes(SelectedItem());
        IImage::Ptr picture = bytes.empty() ? nullptr : IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
        if (!picture) return; // the module lacks the picture: the choice stays
        mPicture = picture;
        MakeThumbnails();
        mChoice = uint16_t(value);
        EnableCtl(kScalingItem, false);
    }

    void ChoosePictureFile() {
        XNSFReply reply;
        XFileDialog dialog(XFileDialog::Mode::kOpen, XGetResString(329, 1160), {}, 1, 0, 0, &reply);
        const unistring png = XGetResString(329, 2443), jpeg = XGetResString(329, 2447);
        dialog.SetFilterText(XGetResString(329, 2483) + u" (" + png + u";" + jpeg + u")|" + png + u";" + jpeg + u"|" +
                             XGetResString(329, 2442) + u"|" + png + u"|" + XGetResString(329, 2446) + u"|" + jpeg);
        if (dialog.DoModal() == 1 && reply.good) {
            if (IImage::Ptr picture = ReadPicture(reply.path)) {
                mPicture = picture;
                MakeThumbnails();
                mChoice = kPictureFileIcon;
            } else {
                ReportError(Quarn::DBError(kPictureDoesNotDecode));
            }
        }
        SetItemSelection(kIconPopupItem, ItemOfValue(mChoice) - 1);
        EnableCtl(kScalingItem, mChoice == kPictureFileIcon);
    }

    /// The picture in the file; none for a file that is not a regular one,
    /// larger than the bound, unreadable or not a whole picture.
    static IImage::Ptr ReadPicture(const Quarn::UniversalPath& path) {
        const std::string native = path.GetPlatformFormat();
        std::error_code error;
        if (!std::filesystem::is_regular_file(native, error)) return nullptr;
        const std::uintmax_t size = std::filesystem::file_size(native, error);
        if (error || size == 0 || size > kMaxPictureFileBytes) return nullptr;
        std::ifstream in(native, std::ios::binary);
        std::vector<uint8_t> bytes(size_t(size), 0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return nullptr;
        // The content tells the type: a picture named for another kind still reads.
        return PictureCodecs::Decode(bytes);
    }

    void MakeThumbnails() {
        if (!mPicture) return;
        const bool keepProportions = GetItemSelection(kScalingItem) != 1;
        for (size_t i = 0; i < std::size(kThumbnailBoxes); ++i) {
            int width = kThumbnailBoxes[i], height = kThumbnailBoxes[i];
            if (keepProportions)
                FitIntoBox(mPicture->GetWidth(), mPicture->GetHeight(), kThumbnailBoxes[i], width, height);
            if (std::vector<uint8_t> png = MakeThumbnail(*mPicture, width, height); !png.empty())
                mThumbnails[i] = std::move(png);
        }
        if (!mThumbnails[0].empty() && !mThumbnails[1].empty() && !mThumbnails[2].empty()) ShowPreviews();
    }

    // Every preview shows the mini thumbnail, within the picture item's square.
    void ShowPreviews() {
        for (size_t i = 0; i < std::size(kPreviewItems); ++i) {
            HBITMAP preview = CreatePictureBitmap(mThumbnails[2], XDialogMetrics::kPictureSize);
            if (CWnd* item = GetDlgItem(kPreviewItems[i]))
                SendMessageW(item->m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(preview));
            if (mPreviews[i]) DeleteObject(mPreviews[i]);
            mPreviews[i] = preview;
        }
    }

    void Store() {
        if (!GetDlgItem(kIconPopupItem)) return;
        mModel.SetSourcePicture(mPicture);
        mModel.SetLargeThumbnail(mThumbnails[0]);
        mModel.SetSmallThumbnail(mThumbnails[1]);
        mModel.SetMiniThumbnail(mThumbnails[2]);
        if (const int scaling = GetItemSelection(kScalingItem); scaling >= 0) mModel.SetIconScaling(uint16_t(scaling + 1));
        const int value = ValueOfItem(SelectedItem());
        if (value > 0) mModel.SetIconChoice(uint16_t(value));
    }

    CDocPrefModel& mModel;
    IImage::Ptr mPicture;
    std::vector<uint8_t> mThumbnails[3];
    std::vector<int> mValues;
    uint16_t mChoice{kNoIcon};
    HBITMAP mPreviews[3]{};
    /// The pop-up's row pictures, kept while the page is.
    std::vector<HBITMAP> mRowPictures;
};

CDocPrefSheet::CDocPrefSheet(const std::u16string& title, CDocPrefModel& model, unsigned pageMask, int option)
    : COVPropertySheet(title, &model, nullptr, option, kSheetId),
      mOpenPage(std::make_unique<OpenPage>(model)), mSpellingPage(std::make_unique<SpellingPage>(model)),
      mTextPage(std::make_unique<TextPage>(model)), mTriggersPage(std::make_unique<TriggersPage>(model)),
      mIconPage(std::make_unique<IconPage>(model)) {
    // In the pages' order; the Icon page last, so that the pages a user
    // already knows keep their places.
    if (pageMask & kOpenPageBit) AddPage(mOpenPage.get());
    if (pageMask & kSpellingPageBit) AddPage(mSpellingPage.get());
    if (pageMask & kTextPageBit) AddPage(mTextPage.get());
    if (pageMask & kTriggersPageBit) AddPage(mTriggersPage.get());
    if (pageMask & kIconPageBit) AddPage(mIconPage.get());
}

CDocPrefSheet::~CDocPrefSheet() = default;
