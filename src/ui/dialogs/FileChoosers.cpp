/*
 * Runs the choosers for opening files, saving files and picking a folder. A filter object turns
 * its types into NUL-separated label and pattern pairs; Run rewrites these as the chooser's type
 * menu, shows the dialog and hands back the chosen paths. The dialog can carry extra check boxes
 * or a caller's accessory, and check box changes reach the caller only when a file is chosen.
 * MiscFileFilter builds its types from a bit mask and the row table, ListFileFilter from a text
 * divided by bars. Folder picking goes its own way, through the desktop display or a scripted
 * answer.
 */
#include "ui/dialogs/FileChoosers.h"

#include "basekit/Directory.h"
#include "dbcore/KTEngine.h"
#include "headless/ScriptedUser.h"
#include "platkit/XFileDialog.h"
#include "platkit/XResource.h"
#include "win/WinDisplay.h"

#include <array>
#include <memory>

namespace {

constexpr int32_t kChooserTextGroup = 329;
constexpr int kAllFilesText = 2477;
constexpr int kAllTypesText = 2483;
constexpr int kDatabaseText = 2598;
constexpr uint32_t kMultiSelectFlag = 0x200;

// One kind of file: the bit is matched against a filter's mask, and the other three numbers are
// text ids in group 329.
struct TypeRow {
    uint32_t bit;
    int code;
    int extension;
    int description;
};
// Bit 0x20 names two rows (two extensions of one kind of file).
constexpr std::array<TypeRow, 13> kTypeRows{{
    {0x1, 2543, 2544, 2545},
    {0x2, 2546, 2547, 2548},
    {0x4, 2549, 2550, 2551},
    {0x8, 2552, 2553, 2554},
    {0x10, 2556, 2557, 2558},
    {0x20, 2560, 2561, 2562},
    {0x20, 2563, 2564, 2565},
    {0x40, 2566, 2567, 2568},
    {0x80, 2569, 2570, 2571},
    {0x100, 2572, 2573, 2574},
    {0x200, 2589, 2590, 2591},
    {0x400, 2592, 2593, 2594},
    {0x800, 2595, 2596, 2597},
}};

Quarn::unistring Text(int id) {
    return XGetResString(kChooserTextGroup, id);
}

// The leading dot is dropped because the filter text puts "*." in front of each extension; ".abc"
// would otherwise become the pattern "*..abc".
Quarn::unistring DatabaseExtension() {
    Quarn::unistring extension = Quarn::KTEngine::GetDefaultExtension();
    if (!extension.empty() && extension.front() == u'.') extension.erase(0, 1);
    return extension;
}

/// The platform chooser, its OK and Cancel buttons named by the caller, and
/// the items of its child template: check boxes kept in the caller's flags,
/// or the caller's accessory.
class FileSelectCustomDialog : public XFileDialog {
public:
    // An accessory brings its own child template, which takes the place of the one passed for the
    // check boxes. The bool pointers in options are kept, so what they point to must outlive the
    // dialog.
    FileSelectCustomDialog(Mode mode, const Quarn::unistring& title, const Quarn::unistring& name, uint32_t number,
                           XNSFReply* reply, const Quarn::unistring& okText, const Quarn::unistring& cancelText,
                           uint32_t childTemplate, const std::vector<std::pair<int, bool*>>& options,
                           FileChooserAccessory* accessory)
        : XFileDialog(mode, title, name, 1, 0, number, reply), mOkText(okText), mCancelText(cancelText),
          mChildTemplate(accessory ? accessory->GetTemplate() : childTemplate), mOptions(options),
          mAccessory(accessory) {}
    BOOL OnInitDialog() override {
        if (!mOkText.empty()) SetDlgItemText(IDOK, mOkText);
        if (!mCancelText.empty()) SetDlgItemText(IDCANCEL, mCancelText);
        const BOOL result = XFileDialog::OnInitDialog();
        // The pointers are followed unchecked here and in DoDataExchange; AddOption keeps null
        // ones out.
        for (const auto& [item, value] : mOptions)
            CheckDlgButton(item, *value ? 1 : 0);
        if (mAccessory) mAccessory->OnInitDialog(*this);
        return result;
    }
    // The accessory sees each command first, by item id only; when it returns true the platform
    // chooser never gets that command.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (mAccessory && mAccessory->OnCommand(*this, LOWORD(wParam))) return TRUE;
        return XFileDialog::OnCommand(wParam, lParam);
    }

protected:
    // A template id of 0 means there are no extra items, and false is returned.
    BOOL PreSetTemplate(UINT& templateId, uint32_t&) override {
        templateId = mChildTemplate;
        return mChildTemplate != 0;
    }
    // Works in both directions: on loading, DDX_Check puts the stored state into the box and the
    // write back changes nothing; on saving, it reads the box into the stored state. The accessory
    // commits only on saving.
    void DoDataExchange(CDataExchange* pDX) override {
        for (const auto& [item, value] : mOptions) {
            int checked = *value ? 1 : 0;
            DDX_Check(pDX, item, checked);
            *value = checked != 0;
        }
        if (mAccessory && pDX->m_bSaveAndValidate) mAccessory->Commit(*this);
    }

private:
    Quarn::unistring mOkText;
    Quarn::unistring mCancelText;
    uint32_t mChildTemplate;
    std::vector<std::pair<int, bool*>> mOptions;
    FileChooserAccessory* mAccessory;
};

// The extensions of a patterns text ("*.png;*.jpg"); "*" for "*.*".
std::vector<Quarn::unistring> PatternExtensions(const Quarn::unistring& patterns) {
    // For "*.png;*.jpg" this gives "png" and "jpg". A piece that doesn't start with "*." or has
    // nothing after it is skipped, so a closing semicolon adds no empty extension.
    std::vector<Quarn::unistring> extensions;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(u';', start);
        if (end == Quarn::unistring::npos) end = patterns.size();
        Quarn::unistring pattern(patterns.substr(start, end - start));
        if (pattern.size() > 2 && pattern.substr(0, 2) == u"*.") extensions.push_back(pattern.substr(2));
        start = end + 1;
    }
    return extensions;
}

} // namespace

// ---- MiscFileFilter ------------------------------------------------------------

MiscFileFilter::MiscFileFilter() : mMask(GetDefaultTypes()) {}

void MiscFileFilter::SetTypes(uint32_t mask, bool second) {
    mMask = mask;
    mSecond = second;
}

// With kEveryType in the mask the row bits no longer count: mSecond alone decides whether all rows
// are taken or none.
bool MiscFileFilter::TakesRow(uint32_t bit) const {
    return (mMask & kEveryType) ? !mSecond : (mMask & bit) != 0;
}

bool MiscFileFilter::TakesDatabase() const {
    return (mMask & kDatabaseTypes) || ((mMask & kEveryType) && !mSecond);
}

// Rebuilds all three lists from the mask. Extensions and descriptions are pushed in pairs, so an
// index in one fits the other; codes follow their own rule and don't line up with them.
void MiscFileFilter::PrepareLists() {
    mCodes.clear();
    mExtensions.clear();
    mDescriptions.clear();
    for (const TypeRow& row : kTypeRows) {
        // Unlike TakesRow, this ignores mSecond: with kEveryType the codes of all rows are
        // gathered even when their extensions are left out.
        if (!(mMask & kEveryType) && !(mMask & row.bit)) continue;
        const Quarn::unistring code = Text(row.code);
        // A code needs at least four characters, of which the first four are used. They must also
        // come to four bytes in UTF-8, so a code with a character outside ASCII is left out.
        if (code.size() > 3) {
            const std::string bytes = Quarn::unistring(code.substr(0, 4)).ToUTF8();
            if (bytes.size() == 4) mCodes.push_back(Quarn::QuadChar::FromBytes(bytes.data()));
        }
    }
    for (const TypeRow& row : kTypeRows) {
        if (!TakesRow(row.bit)) continue;
        mExtensions.push_back(Text(row.extension));
        mDescriptions.push_back(Text(row.description));
    }
    if (TakesDatabase()) {
        mExtensions.push_back(DatabaseExtension());
        mDescriptions.push_back(Text(kDatabaseText));
    }
}

// The mask must equal one value exactly; 0x1 is single, 0x3 is not. 0x20 counts as single although
// it takes two rows.
bool MiscFileFilter::IsSingleType() const {
    constexpr uint32_t kSingles[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800,
                                     0x20000000, 0x80000000};
    for (uint32_t single : kSingles)
        if (mMask == single) return true;
    return false;
}

// Also refreshes the lists that AcceptsPath reads, so it has to run again after the types change.
// A mask of just 0x1 gives one pair, the description with " (*.ext)" added and then "*.ext".
Quarn::unistring MiscFileFilter::BuildFilterText() {
    PrepareLists();
    Quarn::unistring text;
    if (mExtensions.size() != mDescriptions.size()) return text;
    const bool every = (mMask & kEveryType) != 0;
    const bool single = IsSingleType();
    const auto add = [&text](const Quarn::unistring& part) {
        text += part;
        text.push_back(u'\0');
    };
    if (every) {
        add(Text(kAllFilesText));
        add(u"*.*");
    }
    // Several types first get one joint entry that matches them all, such as "*.a;*.b;". A single
    // type needs none, since its own entry would say the same.
    if (!single) {
        add(Text(kAllTypesText));
        Quarn::unistring patterns;
        for (const Quarn::unistring& extension : mExtensions) patterns += u"*." + extension + u";";
        add(patterns);
    }
    // Left out only when the mask is both every type and single; the all-files entry then stands
    // alone.
    if (!every || !single) {
        for (size_t i = 0; i < mExtensions.size(); ++i) {
            add(mDescriptions[i] + u" (*." + mExtensions[i] + u")");
            add(u"*." + mExtensions[i]);
        }
    }
    // Each part already ends in a NUL, so this second one marks the end of the whole list.
    text.push_back(u'\0');
    return text;
}

// The first row with the bit wins, so 0x20 gives text 2561 and not 2564. An unknown bit leaves the
// default empty, which GetDefaultExtension reports as false.
void MiscFileFilter::SetDefaultExtensionFromType(uint32_t typeBit) {
    mDefaultExtension.clear();
    for (const TypeRow& row : kTypeRows)
        if (row.bit == typeBit) {
            mDefaultExtension = Text(row.extension);
            return;
        }
}

bool MiscFileFilter::GetDefaultExtension(Quarn::unistring& extension) const {
    extension = mDefaultExtension;
    return !extension.empty();
}

// Compares without regard to case against the extensions gathered by PrepareLists; until that has
// run the list is empty and only a mask with kEveryType accepts anything. A path without an
// extension is refused otherwise.
bool MiscFileFilter::AcceptsPath(const Quarn::UniversalPath& path) const {
    if (mMask & kEveryType) return true;
    const Quarn::unistring extension = Quarn::FoldCase(path.GetExtension());
    if (path.IsEmpty() || extension.empty()) return false;
    for (const Quarn::unistring& known : mExtensions)
        if (Quarn::FoldCase(known) == extension) return true;
    return false;
}

// ---- ListFileFilter ------------------------------------------------------------

ListFileFilter::ListFileFilter(const Quarn::unistring& entries) {
    // Cuts at each bar and keeps empty pieces, so that labels stay at even and patterns at odd
    // positions.
    std::vector<Quarn::unistring> parts;
    for (size_t start = 0;;) {
        const size_t bar = entries.find(u'|', start);
        parts.emplace_back(entries.substr(start, bar == Quarn::unistring::npos ? bar : bar - start));
        if (bar == Quarn::unistring::npos) break;
        start = bar + 1;
    }
    // A last label without patterns is dropped: "A|*.a|B" gives the one entry A with "*.a". A pair
    // with an empty half is dropped too.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty() && !parts[i + 1].empty()) mEntries.emplace_back(parts[i], parts[i + 1]);
}

Quarn::unistring ListFileFilter::BuildFilterText() {
    Quarn::unistring text;
    for (const auto& [label, patterns] : mEntries) {
        text += label;
        text.push_back(u'\0');
        text += patterns;
        text.push_back(u'\0');
    }
    text.push_back(u'\0');
    return text;
}

// A "*.*" pattern in any entry takes every path that isn't empty, even one without an extension;
// other patterns need an extension that matches regardless of case.
bool ListFileFilter::AcceptsPath(const Quarn::UniversalPath& path) const {
    if (path.IsEmpty()) return false;
    const Quarn::unistring extension = Quarn::FoldCase(path.GetExtension());
    for (const auto& entry : mEntries)
        for (const Quarn::unistring& taken : PatternExtensions(entry.second))
            if (taken == u"*" || (!extension.empty() && Quarn::FoldCase(taken) == extension)) return true;
    return false;
}

// Takes the first pattern of the first entry: "*.png;*.jpg" gives "png". A first pattern of "*.*"
// names no extension, so the result is false and the text stays empty.
bool ListFileFilter::GetDefaultExtension(Quarn::unistring& extension) const {
    extension.clear();
    if (mEntries.empty()) return false;
    const std::vector<Quarn::unistring> first = PatternExtensions(mEntries.front().second);
    if (first.empty() || first.front() == u"*") return false;
    extension = first.front();
    return true;
}

// ---- FileSelectOptions ---------------------------------------------------------

FileSelectOptions::FileSelectOptions(CWnd* owner, int32_t number) : mOwner(owner), mNumber(number) {}

void FileSelectOptions::SetDialogTexts(const Quarn::unistring& okText, const Quarn::unistring& cancelText) {
    mOkText = okText;
    mCancelText = cancelText;
}

// The member and the flag bit are changed together so that they agree; Run itself looks at the
// member.
void FileSelectOptions::SetMultiSelect(bool multiple) {
    mMultiSelect = multiple;
    mFlags = multiple ? (mFlags | kMultiSelectFlag) : (mFlags & ~kMultiSelectFlag);
}

// Shared by opening and saving. It uses mFilter unchecked, so both callers test it first.
bool FileSelectOptions::Run(bool save, std::vector<Quarn::UniversalPath>& paths) {
    // The filter's NUL-separated pairs become the platform chooser's type menu.
    const Quarn::unistring pairs = mFilter->BuildFilterText();
    Quarn::unistring menu;
    // The pair "A", "*.a" with its closing NULs becomes "A|*.a||", and the loop below strips the
    // bars at the end, leaving "A|*.a".
    for (char16_t c : pairs) menu.push_back(c == u'\0' ? u'|' : c);
    while (!menu.empty() && menu.back() == u'|') menu.pop_back();
    XNSFReply reply;
    // What the user ticks is the caller's only once a file is chosen.
    const std::unique_ptr<bool[]> states = std::make_unique<bool[]>(mOptions.size() + 1);
    // Each box is tied to a local copy that starts from the caller's value, so a cancelled dialog
    // leaves the caller's flags as they were.
    std::vector<std::pair<int, bool*>> options;
    for (size_t i = 0; i < mOptions.size(); ++i) {
        states[i] = *mOptions[i].second;
        options.emplace_back(mOptions[i].first, &states[i]);
    }
    FileSelectCustomDialog dialog(save ? XFileDialog::Mode::kSave : XFileDialog::Mode::kOpen, mTitle,
                                  save ? mFileName : Quarn::unistring(), uint32_t(mNumber), &reply, mOkText,
                                  mCancelText, mChildTemplate, options, mAccessory);
    dialog.SetFilterText(menu);
    if (!mStartLocation.IsEmpty()) dialog.SetStartLocation(mStartLocation);
    std::vector<Quarn::UniversalPath> chosen;
    // Saving always asks for a single file, even when multiple selection is on.
    if (mMultiSelect && !save) dialog.AllowMultipleSelections(chosen);
    if (dialog.DoModal() == 1 && reply.good) {
        for (size_t i = 0; i < mOptions.size(); ++i)
            *mOptions[i].second = states[i];
        // With no list of selections the single path in the reply is the choice; both cases then
        // go through the same loop, which drops empty paths.
        if (chosen.empty()) chosen.push_back(reply.path);
        for (const Quarn::UniversalPath& path : chosen)
            if (!path.IsEmpty()) paths.push_back(path);
    }
    return !paths.empty();
}

// All check boxes share one child template, so the last call's template holds for every item. A
// null value is ignored entirely, template included.
void FileSelectOptions::AddOption(uint32_t childTemplate, int item, bool* value) {
    if (!value) return;
    mChildTemplate = childTemplate;
    mOptions.emplace_back(item, value);
}

bool FileSelectOptions::RunOpenDialog(std::vector<Quarn::UniversalPath>& paths) {
    if (!mFilter) return false;
    return Run(false, paths);
}

SaveFileSelectOptions::SaveFileSelectOptions(CWnd* owner, int32_t number) : FileSelectOptions(owner, number) {
    mFlags = 0x880806;
}

// Saving asks one thing more than opening: the filter must also agree through CanRun before the
// chooser appears.
bool SaveFileSelectOptions::RunSaveDialog(std::vector<Quarn::UniversalPath>& paths) {
    if (!mFilter || !mFilter->CanRun(0)) return false;
    return Run(true, paths);
}

// ---- Folders -------------------------------------------------------------------

bool BrowseForFolder(const Quarn::unistring& prompt, Quarn::UniversalPath& path, CWnd* owner, bool newFolderAllowed,
                     const Quarn::unistring& caption) {
    (void)newFolderAllowed;
    const Testing::Shown shown{Testing::ShownKind::kChooseFolder, 0, caption, prompt};
    // Starts as button 2, which counts as no choice, so a chooser closed without a folder ends in
    // false below.
    Testing::Answer answer = Testing::Answer::Button(2);
    // On the desktop a person picks the folder in the desktop's chooser,
    // which opens at the folder given.
    int onDesktop = -1;
    // onDesktop stays at -1 without a display. A positive result means a folder was picked, 0
    // keeps the button 2 answer, and a negative one passes on to the scripted answer.
    if (Win::IDisplay* display = Win::GetDisplay()) {
        Win::FileChoice choice;
        choice.folder = true;
        choice.title = caption.empty() ? prompt : caption;
        choice.name = Quarn::unistring::FromUTF8(path.GetPlatformFormat());
        onDesktop = display->ChooseFiles(owner ? owner->m_hWnd : nullptr, choice);
        if (onDesktop > 0) answer = Testing::Answer::Path(choice.paths.front(), 1);
    }
    if (onDesktop < 0) {
        if (Win::EndsUnseenOnDesktop(shown)) return false;
        answer = Testing::ScriptedUser::Take(shown, Testing::Answer::Button(2));
    }
    // The caller's path is written only after every check has passed, so on false it still holds
    // the starting folder.
    if (answer.button != 1 || answer.path.empty()) return false;
    const Quarn::UniversalPath chosen = Quarn::UniversalPath::FromPlatform(answer.path);
    // Only a folder that is there is a folder chosen.
    if (!chosen.IsLocal() || !Quarn::Directory::IsFolder(chosen)) return false;
    path = chosen;
    return true;
}
