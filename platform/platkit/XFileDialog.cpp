#include "platkit/XFileDialog.h"

#include "basekit/File.h"
#include "headless/ScriptedUser.h"
#include "win/WinDisplay.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

int sFileDialogsUp = 0;
// The notification a list's item sends when the user picks a row.
constexpr UINT kRowPicked = 1;

bool IsFolder(const Quarn::UniversalPath& path) {
    struct stat info {};
    return ::stat(path.GetPlatformFormat().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The paths the desktop's chooser already asked about replacing, while its
// answer is taken: they are not asked about again.
std::vector<std::string> sReplaceAskedOnDesktop;

// Counts the dialog as up for as long as it is shown, however it ends.
class UpScope {
public:
    UpScope() { ++sFileDialogsUp; }
    ~UpScope() { --sFileDialogsUp; }
    UpScope(const UpScope&) = delete;
    UpScope& operator=(const UpScope&) = delete;
};

// The platform's question before an existing file is replaced, or before a
// file is made that is not there yet: true only when the user says yes.
// `confirmed`: the scripted user chose the file saying yes to replacing it.
bool AskPlatformQuestion(const Quarn::unistring& title, const Quarn::UniversalPath& path, bool replace,
                         bool confirmed = false) {
    const Quarn::unistring text =
        path.GetName() + (replace ? Quarn::unistring(u" already exists.\nDo you want to replace it?")
                                  : Quarn::unistring(u" does not exist.\nDo you want to create it?"));
    // Replacing loses the old file, so only a yes goes on; making a new one
    // loses nothing, so it is what happens when nobody answers.
    if (replace && std::find(sReplaceAskedOnDesktop.begin(), sReplaceAskedOnDesktop.end(), path.GetPlatformFormat()) !=
                       sReplaceAskedOnDesktop.end())
        return true;
    // On the desktop a person answers it as an alert; replacing defaults to No.
    if (Win::GetDisplay()) {
        const UINT type = MB_YESNO | (replace ? MB_DEFBUTTON2 : 0);
        const int pressed = ::MessageBoxW(::GetActiveWindow(), text.c_str(), title.c_str(), type);
        return pressed == IDYES;
    }
    const Testing::Shown shown{Testing::ShownKind::kAlert, 0, title, text};
    if (replace && confirmed) Testing::ScriptedUser::QueueFirst(Testing::Answer::Button(1));
    const Testing::Answer answer = Testing::ScriptedUser::Take(shown, Testing::Answer::Button(replace ? 2 : 1));
    return answer.button == 1;
}

// The platform's word that a name cannot be taken; the chooser stays up.
void TellPlatformRefusal(const Quarn::unistring& title, const Quarn::UniversalPath& path, const char16_t* why) {
    const Testing::Shown shown{Testing::ShownKind::kAlert, 0, title, path.GetName() + why};
    if (Win::EndsUnseenOnDesktop(shown)) return;
    Testing::ScriptedUser::Take(shown, Testing::Answer::Button(1));
}

} // namespace

XFileDialog::XFileDialog(Mode mode, const Quarn::unistring& title, const Quarn::unistring& defaultName,
                         int defaultTypeIndex, uint32_t filterListId, uint32_t dialogId, XNSFReply* reply,
                         const Quarn::unistring& prompt, const Quarn::unistring& secondText)
    : XDialog(0), mReply(reply), mMode(mode), mTitle(title), mDefaultName(defaultName),
      mDefaultTypeIndex(defaultTypeIndex), mFilterListId(filterListId), mDialogId(dialogId),
      mPrompt(prompt), mSecondText(secondText) {}

bool XFileDialog::IsXFileDialogUp() {
    return sFileDialogsUp > 0;
}

void XFileDialog::SetFilterText(const Quarn::unistring& text) {
    mFilterText = text;
    mFilterListId = 0;
}

void XFileDialog::AllowMultipleSelections(std::vector<Quarn::UniversalPath>& paths) {
    mMultiplePaths = &paths;
}

Quarn::unistring XFileDialog::GetDefaultExtension(int typeIndex) const {
    if (typeIndex < 1 || typeIndex > static_cast<int>(mFilters.size())) return {};
    const Quarn::unistring& pattern = mFilters[static_cast<size_t>(typeIndex - 1)].pattern;
    const Quarn::unistring first = pattern.substr(0, pattern.find(u';'));
    if (first.size() < 3 || first.compare(0, 2, u"*.") != 0) return {};
    Quarn::unistring extension = first.substr(2);
    if (extension.find_first_of(u"*?") != Quarn::unistring::npos) return {};
    return extension;
}

BOOL XFileDialog::PreSetTemplate(UINT& templateId, uint32_t&) {
    templateId = 0;
    return FALSE;
}

void XFileDialog::LoadFilters() {
    mFilters.clear();
    if (mFilterListId != 0) {
        const auto module = Quarn::ResourceModule::GetCurrent();
        const std::string* data =
            module ? module->Find(Quarn::ResourceModule::Kind::kFilterList, 0, mFilterListId) : nullptr;
        Quarn::FileFilterList list;
        if (data && Quarn::FileFilterList::Decode(*data, list)) mFilters = std::move(list.filters);
    } else if (!mFilterText.empty()) {
        std::vector<Quarn::unistring> parts;
        for (size_t start = 0;;) {
            const size_t bar = mFilterText.find(u'|', start);
            parts.push_back(mFilterText.substr(start, bar == Quarn::unistring::npos ? bar : bar - start));
            if (bar == Quarn::unistring::npos) break;
            start = bar + 1;
        }
        for (size_t i = 0; i + 1 < parts.size(); i += 2)
            if (!parts[i].empty()) mFilters.push_back({parts[i], parts[i + 1]});
    }
    const int count = static_cast<int>(mFilters.size());
    mTypeIndex = count == 0 ? 0 : std::clamp(mDefaultTypeIndex, 1, count);
}

// The platform's own items: the buttons, and the name the user types.
void XFileDialog::AddPlatformItems() {
    if (!GetDlgItem(IDOK))
        AddItem(Quarn::DialogItemKind::kDefaultButton, IDOK, mMode == Mode::kOpen ? u"Open" : u"Save",
                WS_VISIBLE);
    if (!GetDlgItem(IDCANCEL)) AddItem(Quarn::DialogItemKind::kButton, IDCANCEL, u"Cancel", WS_VISIBLE);
    if (!GetDlgItem(kFileNameItem))
        AddItem(Quarn::DialogItemKind::kEdit, kFileNameItem, mDefaultName, WS_VISIBLE);
}

bool XFileDialog::AcceptPaths(const std::vector<Quarn::UniversalPath>& paths) {
    if (paths.empty()) return false;
    for (const Quarn::UniversalPath& path : paths) {
        if (path.IsEmpty()) return false;
        const bool exists = Quarn::File::Exists(path);
        // A name typed by hand is checked here, before the dialog ends: the
        // caller is never handed a folder, a file it cannot read, or a file
        // it cannot write over.
        if (mMode == Mode::kOpen && exists && !Quarn::File::IsReadableFile(path)) {
            TellPlatformRefusal(mTitle, path, u" cannot be opened: it is a folder or may not be read.");
            return false;
        }
        // A missing folder is the caller's to report (it names the file and why).
        if (mMode == Mode::kSave && exists && !Quarn::File::CanWriteFile(path)) {
            TellPlatformRefusal(mTitle, path, u" cannot be saved over: it is a folder or may not be written.");
            return false;
        }
        if (exists && (mOpenFlags & kOverwritePrompt) && !AskPlatformQuestion(mTitle, path, true, mReplaceConfirmed))
            return false;
        if (!exists && (mOpenFlags & kCreatePrompt)) {
            if (!AskPlatformQuestion(mTitle, path, false)) return false;
        } else if (!exists && (mOpenFlags & kFileMustExist)) {
            return false;
        }
    }
    return true;
}

std::vector<Win::FileChoice::Option> XFileDialog::OwnItems() {
    using Kind = Win::FileChoice::Option::Kind;
    std::vector<Win::FileChoice::Option> options;
    for (int id : GetItemIds()) {
        CWnd* item = GetDlgItem(id);
        if (!item || id == IDOK || id == IDCANCEL || id == kFileNameItem ||
            !(::GetWindowLongPtrW(item->m_hWnd, GWL_STYLE) & WS_VISIBLE))
            continue;
        Win::FileChoice::Option option;
        option.item = id;
        option.text = item->GetWindowText();
        option.enabled = ::IsWindowEnabled(item->m_hWnd) != FALSE;
        switch (GetDialogItemKind(item->m_hWnd)) {
        case Quarn::DialogItemKind::kCheckBox:
            option.kind = Kind::kCheckBox;
            option.checked = IsDlgButtonChecked(id) == BST_CHECKED;
            break;
        case Quarn::DialogItemKind::kCombo:
        case Quarn::DialogItemKind::kList:
            option.kind = Kind::kList;
            option.rows = GetItemRows(id);
            option.selected = GetItemSelection(id);
            break;
        case Quarn::DialogItemKind::kButton:
        case Quarn::DialogItemKind::kDefaultButton:
            option.kind = Kind::kButton;
            break;
        default:
            continue;
        }
        options.push_back(std::move(option));
    }
    return options;
}

bool XFileDialog::ActOnOwnItem(Win::FileChoice& choice, const Win::FileChoice::Option& option) {
    CWnd* item = GetDlgItem(option.item);
    if (IsEnded() || !item || !::IsWindowEnabled(item->m_hWnd)) return !IsEnded();
    switch (option.kind) {
    case Win::FileChoice::Option::Kind::kCheckBox:
        if ((IsDlgButtonChecked(option.item) == BST_CHECKED) != option.checked) {
            CheckDlgButton(option.item, option.checked ? BST_CHECKED : BST_UNCHECKED);
            PressButton(option.item);
        }
        break;
    case Win::FileChoice::Option::Kind::kList:
        if (GetItemSelection(option.item) != option.selected) {
            SetItemSelection(option.item, option.selected);
            SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(option.item), kRowPicked),
                        reinterpret_cast<LPARAM>(item->m_hWnd));
        }
        break;
    case Win::FileChoice::Option::Kind::kButton:
        PressButton(option.item);
        break;
    }
    // What the click changed (a box greyed, a row chosen) shows in the chooser.
    if (!IsEnded()) choice.options = OwnItems();
    return !IsEnded();
}

void XFileDialog::TakeName(const Quarn::UniversalPath& path) {
    mCurrentPath = path;
    SetDlgItemText(kFileNameItem, mCurrentPath.GetName());
    OnFileNameChange();
}

bool XFileDialog::NameOnDesktop(Win::FileChoice& choice, const std::string& path) {
    if (IsEnded()) return false;
    // The same name again (the chooser tells of a row each time it is
    // drawn afresh) changes nothing.
    const Quarn::UniversalPath named = Quarn::UniversalPath::FromPlatform(path);
    if (named.GetPlatformFormat() == mCurrentPath.GetPlatformFormat()) return true;
    TakeName(named);
    if (!IsEnded()) choice.options = OwnItems();
    return !IsEnded();
}

bool XFileDialog::TakeAnswer(const Testing::Answer& answer) {
    // The boxes and lists of the child template, as the user sets them.
    for (const Testing::ItemValue& value : answer.items) {
        const auto* number = std::get_if<int64_t>(&value.value);
        CWnd* item = GetDlgItem(value.item);
        if (!number || value.item == kFileNameItem || !item || !::IsWindowEnabled(item->m_hWnd)) continue;
        const Quarn::DialogItemKind kind = GetDialogItemKind(item->m_hWnd);
        if (kind == Quarn::DialogItemKind::kCombo || kind == Quarn::DialogItemKind::kList) {
            // A row the user picks tells the dialog, as on the desktop.
            if (GetItemSelection(value.item) != static_cast<int>(*number)) {
                SetItemSelection(value.item, static_cast<int>(*number));
                SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(value.item), kRowPicked),
                            reinterpret_cast<LPARAM>(item->m_hWnd));
            }
        } else if (IsDlgButtonChecked(value.item) != static_cast<int>(*number)) {
            // A box the user clicks tells the dialog, which may change others.
            CheckDlgButton(value.item, static_cast<int>(*number));
            SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(value.item), BN_CLICKED),
                        reinterpret_cast<LPARAM>(item->m_hWnd));
        }
    }
    if (answer.typeIndex >= 1 && answer.typeIndex <= static_cast<int>(mFilters.size()) &&
        answer.typeIndex != mTypeIndex) {
        mTypeIndex = answer.typeIndex;
        OnFileTypeChanged(mTypeIndex);
    }
    std::vector<Quarn::UniversalPath> chosen;
    if (!IsEnded() && !answer.path.empty()) {
        chosen.push_back(Quarn::UniversalPath::FromPlatform(answer.path));
        if (mMultiplePaths)
            for (const std::string& more : answer.morePaths)
                chosen.push_back(Quarn::UniversalPath::FromPlatform(more));
        TakeName(chosen.front());
    }
    if (IsEnded()) return false;
    const CWnd* pressed = GetDlgItem(answer.button);
    const bool canPress = pressed && ::IsWindowVisible(pressed->m_hWnd) && ::IsWindowEnabled(pressed->m_hWnd);
    if (answer.button == IDOK && canPress) {
        // A name saved without an extension takes the selected entry's, as the
        // platform's dialog gives it.
        const Quarn::unistring extension = GetDefaultExtension(mTypeIndex);
        for (Quarn::UniversalPath& path : chosen) {
            if (mMode == Mode::kSave && !extension.empty() && path.GetExtension().empty())
                path = path.WithExtension(extension);
            path = AdjustChosenPath(path);
        }
        // A name the platform refuses keeps the dialog up; the user then gives up.
        mReplaceConfirmed = answer.replace;
        const bool accepted = AcceptPaths(chosen);
        mReplaceConfirmed = false;
        sReplaceAskedOnDesktop.clear();
        if (accepted && UpdateData(TRUE)) {
            if (mReply) *mReply = {true, chosen.front()};
            if (mMultiplePaths) *mMultiplePaths = chosen;
            EndDialog(IDOK);
        }
        return false;
    }
    if (answer.button != IDOK && answer.button != IDCANCEL && canPress) {
        PressButton(answer.button);
        return !IsEnded();
    }
    return false;
}

int XFileDialog::DoModal() {
    LoadFilters();
    mOpenFlags = mMode == Mode::kOpen ? kFileMustExist : kOverwritePrompt;
    if (mMultiplePaths) mOpenFlags |= kAllowMultiSelect;
    UINT templateId = mDialogId;
    if (!PreSetTemplate(templateId, mOpenFlags)) templateId = 0;
    mTemplateId = templateId;
    m_nIDTemplate = templateId;
    mCurrentPath = {};
    if (mReply) *mReply = {};

    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    const HWND focus = ::GetFocus();
    // A child template the module does not hold leaves the plain platform dialog.
    if (!CreateDialogWindow(owner)) {
        if (m_hWnd) DestroyWindow();
        m_nIDTemplate = 0;
        mTemplateId = 0;
        if (!CreateDialogWindow(owner)) return -1;
    }
    const Quarn::unistring caption =
        !mTitle.empty() ? mTitle : Quarn::unistring(mMode == Mode::kOpen ? u"Open" : u"Save As");
    SetWindowText(caption.c_str());
    AddPlatformItems();

    int result = IDCANCEL;
    {
        const UpScope up;
        const bool disableOwner = owner && ::IsWindowEnabled(owner);
        if (disableOwner) ::EnableWindow(owner, FALSE);
        SendMessage(WM_INITDIALOG, 0, 0);
        ShowWindow(SW_SHOW);
        if (!IsEnded()) {
            const Testing::ShownKind kind =
                mMode == Mode::kOpen ? Testing::ShownKind::kOpenFile : Testing::ShownKind::kSaveFile;
            const Testing::Shown shown{kind, static_cast<int>(mDialogId), caption,
                                       mPrompt.empty() ? mDefaultName : mPrompt};
            // On the desktop a person chooses in the desktop's file chooser,
            // with the dialog's file types and its own items beside the files;
            // the choice is then taken as the scripted user's answer is.
            // Headless, a button of the dialog's own (an options button) is
            // pressed and the dialog, still up, takes the next answer.
            for (bool again = true; again && !IsEnded();) {
                again = false;
                Testing::Answer answer = Testing::Answer::Button(IDCANCEL);
                int onDesktop = -1;
                if (Win::IDisplay* display = Win::GetDisplay()) {
                    Win::FileChoice choice;
                    choice.save = mMode != Mode::kOpen;
                    choice.title = caption;
                    choice.name = mDefaultName;
                    // A plain name proposed opens the chooser in the start folder.
                    if (!mStartLocation.IsEmpty() && !mDefaultName.empty() &&
                        mDefaultName.find(u'/') == Quarn::unistring::npos && IsFolder(mStartLocation))
                        choice.name = Quarn::unistring::FromUTF8(mStartLocation.Append(mDefaultName).GetPlatformFormat());
                    for (const Quarn::FileFilterList::Filter& filter : mFilters)
                        choice.filters.push_back({filter.name, filter.pattern});
                    choice.typeIndex = mTypeIndex;
                    choice.multiple = mMultiplePaths != nullptr;
                    choice.options = OwnItems();
                    choice.acted = [this](Win::FileChoice& shown, const Win::FileChoice::Option& option) {
                        return ActOnOwnItem(shown, option);
                    };
                    choice.named = [this](Win::FileChoice& shown, const std::string& path) {
                        return NameOnDesktop(shown, path);
                    };
                    onDesktop = display->ChooseFiles(owner, choice);
                    if (onDesktop > 0) {
                        answer = Testing::Answer::Path(choice.paths.front(), IDOK);
                        answer.morePaths.assign(choice.paths.begin() + 1, choice.paths.end());
                        answer.typeIndex = choice.typeIndex;
                        for (const Win::FileChoice::Option& option : choice.options) {
                            if (option.kind == Win::FileChoice::Option::Kind::kCheckBox)
                                answer.SetItem(option.item, int64_t{option.checked ? 1 : 0});
                            else if (option.kind == Win::FileChoice::Option::Kind::kList && option.selected >= 0)
                                answer.SetItem(option.item, int64_t{option.selected});
                        }
                        // The chooser asked before a file it was given is replaced.
                        if (choice.save) sReplaceAskedOnDesktop = choice.paths;
                    }
                }
                if (IsEnded()) break;
                if (onDesktop < 0)
                    answer = Win::EndsUnseenOnDesktop(shown)
                                 ? Testing::Answer::Button(IDCANCEL)
                                 : Testing::ScriptedUser::Take(shown, Testing::Answer::Button(IDCANCEL));
                again = TakeAnswer(answer);
            }
            if (!IsEnded()) EndDialog(IDCANCEL);
        }
        result = GetModalResult();
        if (disableOwner) ::EnableWindow(owner, TRUE);
    }
    DestroyWindow();
    if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
    if (focus && ::IsWindow(focus) && ::IsWindowEnabled(focus) && ::IsWindowVisible(focus)) ::SetFocus(focus);
    return result;
}
