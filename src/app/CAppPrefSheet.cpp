/*
 * Runs the application Preferences dialog: three page classes edit a shared CAppPrefModel, and the
 * model writes the result to the store. RunPreferencesDialog builds the model and the sheet, and
 * each page fills its controls from the model in OnInitDialog. A page's OnApply copies the
 * controls back and marks the page as changed; after OK, Apply stores what the marks cover. Some
 * actions do not wait for that: plug-ins switch as their rows are clicked, saved dialog positions
 * are deleted once the user agrees, and a running engine takes its new cache size in the Memory
 * page's OnApply. Of these, cancelling undoes the plug-in switches, through RestorePlugInStatuses.
 */
#include "app/CAppPrefSheet.h"

#include "app/COVProApp.h"
#include "app/InterfaceLanguage.h"
#include "app/OVAppSession.h"
#include "app/PlugInList.h"
#include "basekit/Directory.h"
#include "basekit/Unicode.h"
#include "dbcore/DBError.h"
#include "dbcore/KTEngine.h"
#include "docwindow/DocWindowServices.h"
#include "platkit/XMenu.h"
#include "platkit/XRegistry.h"
#include "platkit/XResource.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "win/AfxRowChecks.h"
#include "win/WinLocale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace {

using Quarn::DBError;
using Quarn::unistring;

constexpr int kPlugInRefused = 1550;
constexpr int kLanguageChanged = 3553;
constexpr int kResetDialogPositionsQuestion = 3554;
// The bit works in reverse of what its preference name suggests: when it is set, the General page
// hides the text rendering choice and leaves the stored value alone.
constexpr uint16_t kHideTextRendering = kPrefTextRendering;
// What a drop-down or a list says when the user picks a row.
constexpr UINT kSelectionChanged = 1;
constexpr UINT kDoubleClicked = 2;
// The longest key or value of "lang.dat" read; a longer line names no language.
constexpr size_t kLongestLangEntry = 511;
// A language's own name in "lnn.dat" is a short UTF-16 text.
constexpr uintmax_t kLongestNativeName = 127;

// Shared by the live switching in the Plug-ins page and by the undo after Cancel; the attached
// name tells the user which plug-in the alert is about.
void ReportPlugInRefused(const unistring& name) {
    DBError error(kPlugInRefused);
    error.AttachFileName(name);
    ReportError(error);
}

// One interface language found beside the program.
struct LanguageChoice {
    // The full locale number identifies the menu item, while `locale` is the possibly shortened
    // number that the model stores and compares. The two differ for most languages, so they must
    // not be swapped.
    uint32_t command{0};
    int locale{0};
    unistring name;
};

// The number "lang.dat" gives as its winLangId; none when it gives none.
std::optional<int> ReadLangDat(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::istringstream lines(bytes.str());
    std::string line;
    // The key must fill the whole text before the first colon, so "winLangId :1033" is passed
    // over. %i takes decimal, 0x hex and 0 octal: "winLangId:1033" and "winLangId:0x409" both give
    // 1033. A matching line without a number does not end the search; a later one can still supply
    // it.
    while (std::getline(lines, line, '\n')) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon > kLongestLangEntry || line.size() - colon - 1 > kLongestLangEntry)
            continue;
        if (line.compare(0, colon, "winLangId") != 0) continue;
        int number = 0;
        if (std::sscanf(line.c_str() + colon + 1, "%i", &number) == 1) return number;
    }
    return std::nullopt;
}

// The language's own name as the folder's "lnn.dat" gives it (UTF-16); empty
// when there is none or it is empty or too long to be a name.
unistring ReadNativeName(const std::filesystem::path& file) {
    std::error_code error;
    // The size is checked before anything is allocated or read. The limit counts bytes, not
    // characters, so at most 63 UTF-16 units fit, a byte order mark included.
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > kLongestNativeName) return {};
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return {};
    // Bytes are paired low byte first, whatever the machine's own order, and an odd last byte is
    // dropped. FF FE 45 00 becomes U+FEFF and "E"; the mark is then removed, leaving "E".
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    if (!text.empty() && text.front() == u'\xFEFF') text.erase(0, 1);
    return unistring(text);
}

// The interface languages of the language folders beside the program, by folder name.
std::vector<LanguageChoice> InterfaceLanguages() {
    std::vector<LanguageChoice> choices;
    int current = Quarn::Directory::kNoLanguage;
    const Quarn::UniversalPath folder = Quarn::Directory::GetLocalizedDirectory(current, true);
    if (folder.IsEmpty()) return choices;
    // GetLocalizedDirectory gives the folder of one language; its parent is the place where the
    // sibling language folders are found.
    const std::filesystem::path root = std::filesystem::path(folder.GetPlatformFormat()).parent_path();
    std::error_code error;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        // The error code keeps an entry that cannot be examined from throwing; such an entry is
        // left out of the list.
        std::error_code entryError;
        if (entry.is_directory(entryError)) folders.push_back(entry.path());
    }
    // Directory iteration has no guaranteed order, so sorting keeps the rows of the drop-down in
    // the same place each time.
    std::sort(folders.begin(), folders.end());
    for (const std::filesystem::path& languageFolder : folders) {
        const std::optional<int> number = ReadLangDat(languageFolder / "lang.dat");
        if (!number) continue;
        // Only the low 16 bits are kept, and a folder whose locale the system does not have
        // installed is dropped. With the Windows mask of the low ten bits, 1033 is stored as its
        // primary language 9, while 2052 (primary 4) and 1046 (primary 22) are stored whole.
        const uint32_t command = uint32_t(*number) & 0xFFFF;
        if (!IsValidLocale(command, LCID_INSTALLED)) continue;
        // Chinese and Portuguese keep their country: the two differ by it.
        const uint32_t primary = command & Quarn::Directory::kPrimaryLanguageMask;
        LanguageChoice choice{command, int(primary == 4 || primary == 22 ? command : primary), {}};
        std::array<WCHAR, 128> name{};
        // The system's name for the language is the fallback; when the call fails the name stays
        // empty. A usable "lnn.dat" in the folder replaces it either way.
        if (GetLocaleInfoW(command, LOCALE_SNATIVELANGNAME, name.data(), int(name.size())) > 0)
            choice.name = Quarn::Unicode::TitleCaseFirst(unistring(name.data()));
        if (unistring own = ReadNativeName(languageFolder / "lnn.dat"); !own.empty()) choice.name = own;
        choices.push_back(std::move(choice));
    }
    return choices;
}

} // namespace

// ---------------------------------------------------------------------------

CAppPrefModel::CAppPrefModel(const AppPreferences& record, uint16_t separate, uint32_t pageFlags, int32_t value)
    : mWorking(record), mUntouched(record), mSeparate(separate), mPageFlags(pageFlags), mValue(value) {
    // A negative stored number counts as 0. Both copies start equal, so Apply writes the language
    // only when a page has set a different one.
    mLanguage = mUntouchedLanguage = std::max(GetStoredInterfaceLanguage(), 0);
    std::vector<PluginID> enabled;
    LoadAppPreferences(kPrefsPlugins, nullptr, nullptr, &enabled);
    const PlugInList& plugIns = GetPlugInList();
    // The store lists enabled plug-ins, so the disabled ones are found by elimination. The
    // Plug-ins page replaces this list with the live states when it is confirmed.
    for (size_t i = 0; i < plugIns.Count(); ++i)
        if (std::find(enabled.begin(), enabled.end(), plugIns.GetID(i)) == enabled.end())
            mDisabledPlugIns.push_back(plugIns.GetID(i));
    // The states to return to on Cancel are taken here, before the sheet can switch anything.
    // Without the Plug-ins page the list stays empty and RestorePlugInStatuses has nothing to do.
    if (pageFlags & kPlugInsPage)
        for (size_t i = 0; i < plugIns.Count(); ++i)
            mInitialStatuses.push_back(plugIns.IsEnabled(i));
}

// A failed write does not stop the later steps: each marked part is still attempted, and the
// result keeps the first failure. With no page marked, nothing is touched and the call succeeds.
DBError CAppPrefModel::Apply() {
    if (mChangedPages == 0) return DBError();
    DBError result;
    const auto failed = [&result] {
        if (!result.IsError()) result = DBError(Quarn::DBError::kFileIOError);
    };
    // The preference record is written as a whole, so one changed page among these three is enough
    // to store all of it.
    if (mChangedPages & (kGeneralPage | kLayoutPage | kMemoryPage)) {
        if (!StoreAppPreferences(mWorking, mSeparate)) failed();
        if (OVAppSession* session = COVProApp::GetApp() ? COVProApp::GetApp()->GetSession() : nullptr)
            session->SetSessionName(mWorking.userName);
        // The language is read at start-up: the next start shows the one chosen.
        if (mLanguage != mUntouchedLanguage && !StoreInterfaceLanguage(mLanguage)) failed();
    }
    if (mChangedPages & kMemoryPage) SetCacheFlushDelay(mWorking.saveInterval);
    if (mChangedPages & kPlugInsPage) {
        // The store keeps the enabled ones: a plug-in it has never seen starts enabled.
        std::vector<PluginID> enabled;
        LoadAppPreferences(kPrefsPlugins, nullptr, nullptr, &enabled);
        const PlugInList& plugIns = GetPlugInList();
        // The stored list is edited rather than rebuilt, so ids of plug-ins not currently in the
        // plug-in list survive. With A, B and X stored, A, B and C present and A disabled, the
        // result is B, X, C.
        for (size_t i = 0; i < plugIns.Count(); ++i) {
            const PluginID id = plugIns.GetID(i);
            const bool disabled =
                std::find(mDisabledPlugIns.begin(), mDisabledPlugIns.end(), id) != mDisabledPlugIns.end();
            const auto at = std::find(enabled.begin(), enabled.end(), id);
            if (disabled && at != enabled.end()) enabled.erase(at);
            if (!disabled && at == enabled.end()) enabled.push_back(id);
        }
        if (!WritePluginList(enabled)) failed();
    }
    mUntouched = mWorking;
    mUntouchedLanguage = mLanguage;
    mChangedPages = 0;
    return result;
}

void CAppPrefModel::RestorePlugInStatuses() {
    PlugInList& plugIns = GetPlugInList();
    // The second bound covers a model made without the Plug-ins page. Only plug-ins whose state
    // differs are switched, and one refusal does not keep the rest from being restored.
    for (size_t i = 0; i < plugIns.Count() && i < mInitialStatuses.size(); ++i) {
        if (plugIns.IsEnabled(i) == mInitialStatuses[i]) continue;
        if (!plugIns.SetEnabled(i, mInitialStatuses[i])) ReportPlugInRefused(plugIns.GetName(i));
    }
}

// ---------------------------------------------------------------------------

class CAppPrefSheet::GeneralPage : public COVPropertyPage {
public:
    enum Item : int {
        kUserName = 103,
        kDragText = 105,
        kRecentFiles = 109,
        kRecentCount = 110,
        kWindowOperations = 111,
        kLanguage = 115,
        kResetPositions = 116,
        kRenderingLabel = 117,
        kRendering = 118,
        kHidden1 = 121,
        kHidden2 = 122,
        kHidden3 = 123,
    };
    static constexpr uint32_t kUserNameLimit = 31;

    explicit GeneralPage(CAppPrefModel& model) : COVPropertyPage(kGeneralTemplate), mModel(model) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVPropertyPage::OnInitDialog();
        const AppPreferences& prefs = mModel.Working();
        // A longer name (a store edited by hand) shows as much of it as the field takes.
        if (COVEditCtl* name = AttachEditCtl(*this, kUserName, kUserNameLimit))
            name->SetText(prefs.userName.substr(0, kUserNameLimit));
        mRenderingMenu = XMenu::Create(10209);
        if ((prefs.flags & kHideTextRendering) || !mRenderingMenu) {
            ShowCtl(kRenderingLabel, false);
            ShowCtl(kRendering, false);
        } else if (COVPopupCtl* popup = AttachPopupCtl(*this, kRendering)) {
            // Rendering values 0, 1 and 2 are menu items 1, 2 and 3; an unknown value shows item
            // 1. OnApply does the reverse by subtracting 1.
            popup->SetItems(kRenderingLabel, prefs.textRendering == 1 ? 2 : prefs.textRendering == 2 ? 3 : 1,
                            *mRenderingMenu);
        }
        SetCtlCheck(kDragText, (prefs.flags & kPrefDragText) ? 1 : 0);
        SetCtlCheck(kWindowOperations, (prefs.flags & kPrefWindowOperations) ? 1 : 0);
        for (const int hidden : {int(kRecentFiles), int(kRecentCount), int(kHidden1), int(kHidden2), int(kHidden3)})
            ShowCtl(hidden, false);
        FillLanguages();
        return result;
    }

    // Both checks come before the first write to the working copy, so a refused page leaves the
    // model as it was. Returning FALSE signals that the page was not accepted. The values go only
    // into the model here; CAppPrefModel::Apply stores them.
    BOOL OnApply() override {
        if (!UpdateData(TRUE)) return FALSE;
        // The name is checked wherever the focus is: a longer one is refused
        // with its alert and the page stays, nothing of it stored.
        if (auto* name = dynamic_cast<COVEditCtl*>(GetCtl(kUserName)); name && !name->Validate()) return FALSE;
        AppPreferences& prefs = mModel.Working();
        // The recent-files option is not on this page: it stays as the user left it.
        prefs.flags &= uint16_t(~(kPrefWindowOperations | kPrefDragText));
        // Both bits were cleared just above, so an unchecked box ends up off while the other flags
        // keep their values.
        if (GetCtlCheck(kWindowOperations) == 1) prefs.flags |= kPrefWindowOperations;
        if (GetCtlCheck(kDragText) == 1) prefs.flags |= kPrefDragText;
        prefs.userName = GetCtlText(kUserName);
        if (auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kLanguage))) {
            // Items count from 1, and item n is mLanguages[n - 1]. A selection outside the list
            // keeps the current language. The notice appears only if the number really differs,
            // and before the new language has been stored.
            const int32_t selected = popup->GetSelectedItem();
            if (selected >= 1 && size_t(selected) <= mLanguages.size()) {
                const int language = mLanguages[size_t(selected) - 1].locale;
                if (language != mModel.GetLanguage()) {
                    mModel.SetLanguage(language);
                    ReportError(DBError(kLanguageChanged));
                }
            }
        }
        if (!(prefs.flags & kHideTextRendering))
            if (auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kRendering)))
                prefs.textRendering = uint16_t(std::clamp(popup->GetSelectedItem() - 1, 0, 2));
        mModel.MarkPageChanged(CAppPrefModel::kGeneralPage);
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kResetPositions && HIWORD(wParam) == BN_CLICKED) {
            ResetDialogPositions();
            return TRUE;
        }
        return COVPropertyPage::OnCommand(wParam, lParam);
    }

private:
    // The menu is filled in the order of mLanguages, and OnApply relies on that to turn a selected
    // item back into a language. Sorting or filtering one without the other would store the wrong
    // language. Item 1 is selected when no row matches the model's language.
    void FillLanguages() {
        mLanguages = InterfaceLanguages();
        mLanguageMenu = std::make_unique<XMenu>(10103);
        int32_t selected = 1;
        for (size_t i = 0; i < mLanguages.size(); ++i) {
            mLanguageMenu->AppendItem(mLanguages[i].command, mLanguages[i].name);
            if (mLanguages[i].locale == mModel.GetLanguage()) selected = int32_t(i) + 1;
        }
        if (COVPopupCtl* popup = AttachPopupCtl(*this, kLanguage)) popup->SetItems(0, selected, *mLanguageMenu);
    }

    void ResetDialogPositions() {
        // Only answer 1 goes on. The section is deleted from the registry at once, outside the
        // model, so cancelling the sheet does not bring the positions back.
        if (ShowCodeAlert(DBError(kResetDialogPositionsQuestion)) != 1) return;
        XGetAppRegistry().DeleteSection(u"Dialogs");
    }

    CAppPrefModel& mModel;
    std::unique_ptr<XMenu> mRenderingMenu;
    std::unique_ptr<XMenu> mLanguageMenu;
    std::vector<LanguageChoice> mLanguages;
};

// ---------------------------------------------------------------------------

class CAppPrefSheet::MemoryPage : public COVPropertyPage {
public:
    enum Item : int { kSaveIdle = 100, kSaveEvery = 101, kInterval = 102, kCacheNow = 103, kCacheSize = 104, kSuggested = 105 };
    // The page shows megabytes while the preference holds kilobytes: 64 MB is stored as 65536 and
    // 512 MB as 524288.
    static constexpr int64_t kLeastMB = 64, kMostMB = 512;

    explicit MemoryPage(CAppPrefModel& model) : COVPropertyPage(kMemoryTemplate), mModel(model) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVPropertyPage::OnInitDialog();
        const AppPreferences& prefs = mModel.Working();
        // The size in use comes from the running engine, which may differ from the preference;
        // without an engine the preference stands in.
        const uint32_t engineCache =
            Quarn::KTEngine::sEngine ? Quarn::KTEngine::sEngine->GetCacheSize() : prefs.cacheSize;
        // The control's own text serves as the pattern for ParamText. The size is rounded to the
        // nearest megabyte here: 100000 KB shows as 98, while the edit field below divides whole
        // numbers and starts at 97.
        SetCtlText(kCacheNow, Quarn::Unicode::ParamText(GetCtlText(kCacheNow),
                                                        unistring::FromNumber(std::lround(engineCache / 1024.0))));
        SetCtlText(kSuggested, Quarn::Unicode::ParamText(GetCtlText(kSuggested), u"128"));
        mIntervalMenu = XMenu::Create(10003);
        if (COVPopupCtl* popup = AttachPopupCtl(*this, kInterval); popup && mIntervalMenu)
            popup->SetItems(0, prefs.saveInterval <= 1 ? 1 : prefs.saveInterval, *mIntervalMenu);
        AttachWholeEditCtl(*this, kCacheSize, std::clamp<int64_t>(prefs.cacheSize / 1024, kLeastMB, kMostMB),
                           kLeastMB, kMostMB, 3);
        // An interval of 0 means saving when idle, and 1 to 4 are the items of the interval menu.
        // One number therefore sets both buttons and decides whether the menu is enabled.
        SetCtlCheck(kSaveIdle, prefs.saveInterval == 0 ? 1 : 0);
        SetCtlCheck(kSaveEvery, prefs.saveInterval == 0 ? 0 : 1);
        EnableCtl(kInterval, prefs.saveInterval != 0);
        return result;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = int(LOWORD(wParam));
        if (HIWORD(wParam) == BN_CLICKED && (id == kSaveIdle || id == kSaveEvery)) {
            // The interval counts only while the cache is saved at intervals.
            SetCtlCheck(id == kSaveIdle ? kSaveEvery : kSaveIdle, 0);
            EnableCtl(kInterval, GetCtlCheck(kSaveEvery) == 1);
            return TRUE;
        }
        return COVPropertyPage::OnCommand(wParam, lParam);
    }

    BOOL OnApply() override {
        if (!UpdateData(TRUE)) return FALSE;
        AppPreferences& prefs = mModel.Working();
        const auto* popup = dynamic_cast<const COVPopupCtl*>(GetCtl(kInterval));
        // The clamp keeps the value within 1 to 4 before it is narrowed to 8 bits, so a missing
        // selection becomes 1 and is not mistaken for the idle setting 0.
        prefs.saveInterval =
            GetCtlCheck(kSaveEvery) == 1 && popup ? uint8_t(std::clamp(popup->GetSelectedItem(), 1, 4)) : 0;
        if (const auto* size = dynamic_cast<const COVWholeEditCtl*>(GetCtl(kCacheSize))) {
            // 128 in the field becomes 131072 KB. A running engine gets it right here, whereas the
            // save interval waits for CAppPrefModel::Apply.
            prefs.cacheSize = uint32_t(size->GetValue() * 1024);
            if (Quarn::KTEngine::sEngine) Quarn::KTEngine::sEngine->SetCacheSize(prefs.cacheSize);
        }
        mModel.MarkPageChanged(CAppPrefModel::kMemoryPage);
        return TRUE;
    }

private:
    CAppPrefModel& mModel;
    std::unique_ptr<XMenu> mIntervalMenu;
};

// ---------------------------------------------------------------------------

class CAppPrefSheet::PlugInsPage : public COVPropertyPage {
public:
    enum Item : int { kList = 100, kDescription = 101, kConfigure = 102, kOption = 103, kNote = 104 };

    explicit PlugInsPage(CAppPrefModel& model) : COVPropertyPage(kPlugInsTemplate), mModel(model) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVPropertyPage::OnInitDialog();
        // The text is kept before ListChanged can overwrite it, and is shown again whenever no row
        // is selected.
        mKeptDescription = GetCtlText(kDescription);
        FillList();
        SetCtlCheck(kOption, mModel.GetPlugInsOption() ? 1 : 0);
        EnableCtl(kConfigure, false);
        for (const int item : {int(kList), int(kDescription), int(kNote)})
            EnableCtl(item, true);
        // Solutions cannot install plug-in files here (the script step says
        // so): an option allowing it would allow nothing.
        EnableCtl(kOption, false);
        return result;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = int(LOWORD(wParam));
        const UINT code = HIWORD(wParam);
        if (id == kList && code == kSelectionChanged) {
            // Passing true lets a second pick of the same row flip its box. The check-box branch
            // below passes false, because the list has already changed the box and a flip would
            // undo the click.
            ListChanged(true);
            return TRUE;
        }
        if (id == kList && code == LBN_ROWCHECKED) {
            // A row's check box clicked: the rows take what their boxes show.
            if (CWnd* list = GetDlgItem(kList))
                for (size_t i = 0; i < mRows.size(); ++i)
                    mRows[i].checked = list->SendMessage(LB_GETROWCHECK, i, 0) == BST_CHECKED;
            ListChanged(false);
            return TRUE;
        }
        if ((id == kConfigure && code == BN_CLICKED) || (id == kList && code == kDoubleClicked)) {
            Configure();
            return TRUE;
        }
        return COVPropertyPage::OnCommand(wParam, lParam);
    }

    BOOL OnApply() override {
        if (!UpdateData(TRUE)) return FALSE;
        mModel.SetPlugInsOption(GetCtlCheck(kOption) == 1);
        const PlugInList& plugIns = GetPlugInList();
        // The list is rebuilt from the live states, which ListChanged has already brought in line
        // with the rows. Going through the whole plug-in list also covers plug-ins that are hidden
        // from the page.
        mModel.DisabledPlugIns().clear();
        for (size_t i = 0; i < plugIns.Count(); ++i)
            if (!plugIns.IsEnabled(i)) mModel.DisabledPlugIns().push_back(plugIns.GetID(i));
        mModel.MarkPageChanged(CAppPrefModel::kPlugInsPage);
        return TRUE;
    }

private:
    // Each row has its check box, checked while its plug-in is on.
    void FillList() {
        CWnd* list = GetDlgItem(kList);
        if (!list) return;
        list->SendMessage(LB_SETCHECKROWS, TRUE, 0);
        mRows.clear();
        const PlugInList& plugIns = GetPlugInList();
        // Hidden plug-ins get no row, so row numbers and plug-in indexes can part: if plug-in 1 of
        // 0, 1 and 2 is hidden, row 1 stands for plug-in 2. Code that starts from a row must go
        // through Row::index.
        for (size_t i = 0; i < plugIns.Count(); ++i)
            if (plugIns.GetHiddenLevel(i) < 1) mRows.push_back({i, plugIns.IsEnabled(i)});
        // With no earlier selection, the first pick of a row only selects it and cannot count as a
        // repeat.
        mSelected = -1;
        ShowRows();
    }

    // Picking the row that is selected already is a click on its check box
    // (`repeatFlips`), for a user who has only the rows to pick.
    void ListChanged(bool repeatFlips) {
        PlugInList& plugIns = GetPlugInList();
        const int selected = GetItemSelection(kList);
        // The comparison needs the previous selection, so mSelected is updated only afterwards.
        // Picking row 2 first just selects it; picking it again flips its box, and the loop below
        // then switches the plug-in.
        if (repeatFlips && selected >= 0 && selected == mSelected && size_t(selected) < mRows.size())
            mRows[size_t(selected)].checked = !mRows[size_t(selected)].checked;
        mSelected = selected;
        // Every row's plug-in takes its row's state at once; one that refuses
        // shows what it really is.
        for (Row& row : mRows) {
            if (plugIns.IsEnabled(row.index) == row.checked) continue;
            if (!plugIns.SetEnabled(row.index, row.checked)) {
                // The row goes back to the plug-in's real state before ShowRows draws it, so a
                // refused switch does not leave a box that claims otherwise.
                row.checked = plugIns.IsEnabled(row.index);
                ReportPlugInRefused(plugIns.GetName(row.index));
            }
        }
        ShowRows();
        const Row* row = selected >= 0 && size_t(selected) < mRows.size() ? &mRows[size_t(selected)] : nullptr;
        SetCtlText(kDescription, row ? plugIns.GetDescription(row->index) : mKeptDescription);
        // After the loop a checked row means an enabled plug-in, so Configure is offered only for
        // one that is on and has preferences to show.
        EnableCtl(kConfigure, row && row->checked && plugIns.HasApplicationPreferences(row->index));
    }

    void ShowRows() {
        CWnd* list = GetDlgItem(kList);
        if (!list) return;
        const PlugInList& plugIns = GetPlugInList();
        // Emptying the list also loses its selection, which is why the remembered row is selected
        // again at the end.
        list->SendMessage(LB_RESETCONTENT, 0, 0);
        for (size_t i = 0; i < mRows.size(); ++i) {
            AddItemRow(kList, plugIns.GetName(mRows[i].index));
            list->SendMessage(LB_SETROWCHECK, i, mRows[i].checked ? BST_CHECKED : BST_UNCHECKED);
        }
        if (mSelected >= 0) SetItemSelection(kList, mSelected);
    }

    void Configure() {
        const int selected = GetItemSelection(kList);
        // A double-click arrives here even while the Configure button is disabled, so the
        // selection, the enabled state and the presence of preferences are all checked again.
        if (selected < 0 || size_t(selected) >= mRows.size()) return;
        PlugInList& plugIns = GetPlugInList();
        const size_t index = mRows[size_t(selected)].index;
        if (plugIns.IsEnabled(index) && plugIns.HasApplicationPreferences(index))
            plugIns.ShowApplicationPreferences(index);
    }

    struct Row {
        size_t index{0};
        bool checked{false};
    };
    CAppPrefModel& mModel;
    unistring mKeptDescription;
    std::vector<Row> mRows;
    int mSelected{-1};
};

// ---------------------------------------------------------------------------

CAppPrefSheet::CAppPrefSheet(const std::u16string& title, CAppPrefModel& model, uint32_t pageFlags, CWnd* parent)
    : COVPropertySheet(title, &model, parent) {
    if (pageFlags & CAppPrefModel::kGeneralPage) mPages.push_back(std::make_unique<GeneralPage>(model));
    if (pageFlags & CAppPrefModel::kMemoryPage) mPages.push_back(std::make_unique<MemoryPage>(model));
    if (pageFlags & CAppPrefModel::kPlugInsPage) {
        // The index is the number of pages already added: 2 after General and Memory, 0 when
        // Plug-ins is the only page. It stays -1 when the page is not asked for.
        mPlugInsIndex = int(mPages.size());
        mPages.push_back(std::make_unique<PlugInsPage>(model));
    }
    // The sheet is given plain pointers while mPages owns the pages, so mPages must keep them
    // alive as long as the sheet uses them.
    for (const auto& page : mPages)
        AddPage(page.get());
}

CAppPrefSheet::~CAppPrefSheet() = default;

void CAppPrefSheet::ShowPlugInsPage(int page) {
    // The 3 is the caller's code for the page, not its position; with all three pages present it
    // becomes index 2. It has to be set before DoModal to decide the opening page.
    if (page == 3 && mPlugInsIndex >= 0) m_nStartPage = mPlugInsIndex;
}

// ---------------------------------------------------------------------------

namespace {
// The pages the Preferences command shows: General, Memory, Plug-ins and a
// fourth bit no page answers.
constexpr uint32_t kCommandPages = 45;
} // namespace

DBError RunPreferencesDialog(int page, int32_t option) {
    CAppPrefModel model(CurrentAppPreferences(), CurrentSeparatePreference(), kCommandPages, option);
    CAppPrefSheet sheet(XGetResString(329, 1000), model, kCommandPages);
    sheet.ShowPlugInsPage(page);
    if (sheet.DoModal() != IDOK) {
        // The plug-ins the page switched have been switched already: Cancel undoes it.
        model.RestorePlugInStatuses();
        return DBError(1);
    }
    // This must be read before Apply, which clears the changed pages; read afterwards it would be
    // false every time and the windows would not be refreshed.
    const bool generalChanged = (model.GetChangedPages() & CAppPrefModel::kGeneralPage) != 0;
    const DBError result = model.Apply();
    if (generalChanged) {
        // Text drawing and the screen scale are General settings: every
        // window shows its records again under them.
        ApplyTextQualityPreference();
        InvalidateAllRecordDisplays(true);
    }
    // The failure is shown to the user here and also returned, so a caller that reports it again
    // would show it twice.
    if (result.IsError()) ReportError(result);
    return result;
}
