/*
 * Runs two modal dialogs: an editor for the user dictionary's words, and a chooser for the main
 * and user dictionaries. The editor works on its own sorted copy of the checker's words while
 * teaching the engine each addition and removal at once; nothing reaches the dictionary file until
 * RunUserDictionaryEditor closes it with the OK result. That function must load the words before
 * the editor is built, and reopens the dictionary afterwards. The chooser only gathers paths and
 * flags for what changed, after testing that a picked file can serve as a user dictionary.
 * Failures travel as DBError codes and are reported by the button handlers, so the import, export
 * and checking steps show no alerts themselves.
 */
#include "entry/SpellDialogs.h"

#include "dbcore/DBResource.h"
#include "entry/SpellOptions.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FileChoosers.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t kNoMainDictionary = 900;
constexpr int32_t kNoUserDictionary = 901;
constexpr int32_t kReadOnlyUserDictionary = 923;
constexpr int32_t kUserDictionaryMissing = 922;
constexpr int32_t kCannotOpenReadWrite = 826;
constexpr int32_t kEmptyFile = 731;
constexpr int32_t kWordRefused = 4651;
constexpr int32_t kWordKnown = 4652;
constexpr int32_t kNoSuchFile = 4653;
constexpr int32_t kCannotRead = 4654;
constexpr int32_t kCannotWrite = 4655;
constexpr int32_t kNotAWordList = 4656;
constexpr int32_t kListFull = 4657;
// The import and export codes announce success; they are wrapped in DBError only because the
// alerts take their text by code.
constexpr int32_t kImported = 4601;
constexpr int32_t kExported = 4602;
constexpr int32_t kNewDictionaryFailed = 4650;
constexpr int32_t kDiscardChangesQuestion = 3216;
/// A word this long or longer is refused; an imported one is cut shorter.
constexpr size_t kLongWord = 64;
// Counted in UTF-8 bytes, while kLongWord is compared with the length of a unistring, so accented
// words reach this limit with fewer characters.
constexpr size_t kImportedWordBytes = 63;
/// Import looks at this many bytes for signs of a binary file.
constexpr size_t kBinaryProbe = 48;
constexpr size_t kReadPiece = 64 * 1024;
constexpr size_t kShownPathLength = 50;

Quarn::unistring DialogText(int32_t id) {
    return Quarn::DBResource::GetResourceString(329, id);
}

// Only characters below 0x100 are folded, and the C locale in force decides which of those change;
// the rest compare by their code.
char16_t Folded(char16_t c) {
    return c < 0x100 ? char16_t(std::towlower(wint_t(c))) : c;
}

bool LessIgnoringCase(const Quarn::unistring& a, const Quarn::unistring& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Folded(x) < Folded(y); });
}

// Bytes from 0x80 up count as word bytes so that multi-byte UTF-8 characters stay whole. An
// apostrophe ends a word: "don't" is read as "don" and "t", and AddWord then refuses "t" as too
// short.
bool IsWordByte(unsigned char b) {
    return std::isalnum(b) || b == '-' || b >= 0x80;
}

/// A word's bytes cut to the limit without splitting a UTF-8 character.
std::string CutWord(const std::string& bytes) {
    if (bytes.size() <= kImportedWordBytes) return bytes;
    size_t end = kImportedWordBytes;
    // bytes[end] is the first byte dropped; if it continues a character, the cut moves back to
    // that character's start. With 62 ASCII letters and a two-byte character at 62 and 63, byte 63
    // is a continuation, so end becomes 62 and the whole character goes.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.substr(0, end);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

/// A file the main dictionary folder would hold: never a word list.
bool LooksLikeMainDictionary(const Quarn::UniversalPath& path) {
    const std::string extension = Lower(path.GetExtension().ToUTF8());
    const std::string main = Lower(DialogText(1810).ToUTF8());
    // The resource text must be non-empty before the search, because an empty string is found in
    // every extension and would turn away every file.
    return (!main.empty() && extension.find(main) != std::string::npos) || extension == "dic";
}

// Follows symbolic links, and fails for folders and devices. The size is written only on success.
bool RegularFileSize(const std::string& file, uint64_t& size) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = uint64_t(info.st_size);
    return true;
}

} // namespace

// The editor -----------------------------------------------------------------

SpellEditUserDialog::SpellEditUserDialog(SpellChecker& checker, bool readOnly)
    : COVDialog(kTemplate), mChecker(checker), mWords(checker.GetUserWords()), mReadOnly(readOnly) {
    // The engine lists its words as they were learned; the list shows them in
    // order, where a word added takes its place.
    std::stable_sort(mWords.begin(), mWords.end(),
                     [](const auto& a, const auto& b) { return LessIgnoringCase(a.word, b.word); });
    // mCount is the number of entries not marked removed, which is also the number of list rows.
    // Adding and removing must keep it in step, as the word limit and the row selection rely on
    // it.
    for (const auto& entry : mWords)
        if (!entry.removed) ++mCount;
}

// A template lacking one of the controls closes the dialog as cancelled, so later code can use the
// items without testing them. FALSE is returned because the focus has already been placed in the
// word field.
BOOL SpellEditUserDialog::OnInitDialog() {
    COVDialog::OnInitDialog();
    for (int item : {kListItem, kAddItem, kRemoveItem, kWordItem, kExportItem, kImportItem})
        if (!GetDlgItem(item)) {
            EndDialog(IDCANCEL);
            return FALSE;
        }
    FillList();
    EnableCtl(kExportItem, true);
    EnableCtl(kImportItem, true);
    UpdateControls();
    GotoDlgCtrl(kWordItem);
    return FALSE;
}

// Translates list rows to entries: row n of the list is mWords[result[n]]. Removed words stay in
// mWords, so a row number must not be used as an index into it directly.
std::vector<size_t> SpellEditUserDialog::VisibleEntries() const {
    std::vector<size_t> shown;
    for (size_t i = 0; i < mWords.size(); ++i)
        if (!mWords[i].removed) shown.push_back(i);
    return shown;
}

void SpellEditUserDialog::FillList() {
    ::SendMessageW(GetDlgItem(kListItem)->m_hWnd, LB_RESETCONTENT, 0, 0);
    for (size_t i : VisibleEntries())
        AddItemRow(kListItem, mWords[i].word);
}

void SpellEditUserDialog::UpdateControls() {
    // Export is missing from the disabled items on purpose: a read-only dictionary can still be
    // written out as a word list.
    if (mReadOnly) {
        for (int item : {kAddItem, kRemoveItem, kWordItem, kImportItem})
            EnableCtl(item, false);
        SetDefaultButton(IDOK);
        return;
    }
    const bool canAdd = !GetDlgItemText(kWordItem).empty() && mCount <= kMaxWords - 1;
    EnableCtl(kAddItem, canAdd);
    // Enter adds the typed word while there is one and room for it; otherwise Enter means OK.
    SetDefaultButton(canAdd ? kAddItem : IDOK);
    EnableCtl(kRemoveItem, GetItemSelection(kListItem) >= 0 && mCount > 0);
    EnableCtl(kImportItem, mCount < kMaxWords);
}

std::u16string SpellEditUserDialog::GetMainText() const {
    Quarn::unistring line = Quarn::unistring::FromNumber(mCount) + u" words";
    const auto shown = VisibleEntries();
    for (size_t n = 0; n < shown.size(); ++n)
        line += (n ? u", " : u": ") + mWords[shown[n]].word;
    return line;
}

// Used for typed and imported words alike. Trailing spaces are dropped first, so "ab  " counts as
// two characters; a word with '#' or fewer than two characters is refused. The engine has to
// accept the word before the list, the count or the modified flag change.
Quarn::DBError SpellEditUserDialog::AddWord(const Quarn::unistring& typed) {
    if (mCount > kMaxWords - 1) return Quarn::DBError(kWordRefused);
    Quarn::unistring word = typed;
    while (!word.empty() && word.back() == u' ')
        word.pop_back();
    if (word.find(u'#') != Quarn::unistring::npos || word.size() < 2) return Quarn::DBError(kWordRefused);
    const auto same = std::find_if(mWords.begin(), mWords.end(), [&](const auto& e) { return e.word == word; });
    if (same != mWords.end()) {
        // Removed in this run and added again: the entry comes back.
        if (!same->removed || !mChecker.LearnWord(word)) return Quarn::DBError(kWordKnown);
        same->removed = false;
    } else {
        // The first entry that does not sort before the new word marks its place. Adding "Bird" to
        // "apple", "Cat", "dog" stops at "Cat" and gives index 1. Removed entries take part too,
        // since the index is one into mWords.
        const auto at = std::find_if(mWords.begin(), mWords.end(),
                                     [&](const auto& e) { return !LessIgnoringCase(e.word, word); });
        // A word the engine already accepts, for instance from the main dictionary, is not worth
        // an entry.
        if (mChecker.CheckWord(word, false)) return Quarn::DBError(kWordKnown);
        const ptrdiff_t index = at - mWords.begin();
        if (!mChecker.LearnWord(word)) return Quarn::DBError(kWordRefused);
        mWords.insert(mWords.begin() + index, SpellChecker::UserDictionaryWord{word, true, false});
    }
    ++mCount;
    mModified = true;
    // Clears the field for the next word. The handle is tested because the word can be added
    // without a window on screen.
    if (m_hWnd) SetDlgItemText(kWordItem, u"");
    return {};
}

void SpellEditUserDialog::OnAdd() {
    const Quarn::unistring word = GetDlgItemText(kWordItem);
    // The length is measured on the text as typed, before AddWord drops trailing spaces.
    const Quarn::DBError error =
        word.size() >= kLongWord ? Quarn::DBError(kWordRefused) : AddWord(word);
    if (error.IsError()) {
        ReportError(error);
    } else {
        FillList();
        UpdateControls();
    }
    GotoDlgCtrl(kWordItem);
}

void SpellEditUserDialog::OnRemove() {
    const std::vector<size_t> shown = VisibleEntries();
    const int row = GetItemSelection(kListItem);
    if (row < 0 || size_t(row) >= shown.size()) return;
    // The reference stays valid because removal only sets a flag; nothing is erased from mWords.
    SpellChecker::UserDictionaryWord& entry = mWords[shown[size_t(row)]];
    (void)mChecker.UnlearnWord(entry.word);
    entry.removed = true;
    --mCount;
    mModified = true;
    FillList();
    if (mCount == 0) {
        GotoDlgCtrl(kWordItem);
    } else {
        // Keeps the selection at the same row, now holding the next word, or moves to the new last
        // row. Removing row 4 of five words leaves mCount at 4, and min(4, 3) selects row 3.
        SetItemSelection(kListItem, std::min(row, int(mCount) - 1));
        GotoDlgCtrl(kListItem);
    }
    UpdateControls();
}

// Splits the file into words and hands each to `take`, which returns false to stop early. Every
// error is returned before the first word is handed over, so a failed read has added nothing.
Quarn::DBError SpellEditUserDialog::ReadWordList(const Quarn::UniversalPath& path,
                                                 const std::function<bool(const Quarn::unistring&)>& take) {
    const std::string file = path.GetPlatformFormat();
    std::error_code code;
    if (!std::filesystem::exists(file, code)) return Quarn::DBError(kNoSuchFile);
    uint64_t size = 0;
    if (!RegularFileSize(file, size)) return Quarn::DBError(kCannotRead);
    if (size == 0) return Quarn::DBError(kEmptyFile);
    if (LooksLikeMainDictionary(path)) return Quarn::DBError(kNotAWordList);
    std::ifstream in(file, std::ios::binary);
    if (!in) return Quarn::DBError(kCannotRead);
    std::vector<char> piece(kReadPiece);
    std::string word;
    bool first = true;
    const auto finishWord = [&]() {
        // Several separators in a row, such as CR and LF, leave an empty word, which is passed
        // over without stopping.
        if (word.empty()) return true;
        const Quarn::unistring taken = Quarn::unistring::FromUTF8(CutWord(word));
        word.clear();
        return take(taken);
    };
    for (;;) {
        in.read(piece.data(), std::streamsize(piece.size()));
        const size_t got = size_t(in.gcount());
        // Nothing on the first read means the file could not be read, since its size was not zero.
        // Nothing on a later read is the normal end of a file whose length is an exact multiple of
        // the piece size.
        if (got == 0) {
            if (first) return Quarn::DBError(kCannotRead);
            break;
        }
        if (first) {
            first = false;
            // A control character below tab among the first bytes: not text.
            const size_t probe =
                size <= kBinaryProbe ? std::min(got, size_t(size) - 1) : std::min(got, kBinaryProbe);
            // Up to 48 bytes of size, the last byte is left out of the probe: a 10-byte file has 9
            // bytes tested, a longer file the first 48. The subtraction cannot wrap because empty
            // files were turned away above.
            for (size_t i = 0; i < probe; ++i)
                if (static_cast<unsigned char>(piece[i]) < 9) return Quarn::DBError(kNotAWordList);
        }
        // `word` outlives the piece, so a word lying across two reads stays in one part. It grows
        // to 67 bytes at most, enough for CutWord to see whether byte 63 falls inside a character.
        for (size_t i = 0; i < got; ++i) {
            const auto b = static_cast<unsigned char>(piece[i]);
            if (IsWordByte(b)) {
                // Bytes past the cut are read and dropped, never kept.
                if (word.size() <= kImportedWordBytes + 3) word += char(b);
            } else if (!finishWord()) {
                // Stopping early is not an error here; the caller knows from its own `take` why it
                // stopped.
                return {};
            }
        }
        // A short read is the end of the file. The last word may have no separator after it, so it
        // is finished after the loop.
        if (got < piece.size()) break;
    }
    (void)finishWord();
    return {};
}

// Adds the words of a file until the list is full. Words that AddWord refuses or already knows are
// skipped silently, and those added before the limit was met are kept.
Quarn::DBError SpellEditUserDialog::ImportFrom(const Quarn::UniversalPath& path) {
    bool stopped = false;
    const Quarn::DBError error = ReadWordList(path, [&](const Quarn::unistring& word) {
        // The limit is noticed only when a further word arrives, so a file whose last word exactly
        // fills the list imports without the alert.
        if (mCount > kMaxWords - 1) {
            stopped = true;
            return false;
        }
        (void)AddWord(word);
        return true;
    });
    if (m_hWnd) {
        FillList();
        UpdateControls();
    }
    if (error.IsError()) return error;
    if (stopped) {
        // Gives the alert its number; it has to be set before the caller reports the error.
        SetAlertParams(Quarn::unistring::FromNumber(kMaxWords));
        return Quarn::DBError(kListFull);
    }
    return {};
}

// Writes the words not removed, one to a line with CR LF, replacing what the file held. Unsaved
// additions are included, as the list and not the dictionary file is the source.
Quarn::DBError SpellEditUserDialog::ExportTo(const Quarn::UniversalPath& path) const {
    std::ofstream out(path.GetPlatformFormat(), std::ios::binary | std::ios::trunc);
    if (!out) return Quarn::DBError(kCannotWrite);
    for (size_t i : VisibleEntries())
        out << mWords[i].word.ToUTF8() << "\r\n";
    // Flushed before the state is tested, so that a failure to write buffered text, as on a full
    // disk, is reported too.
    out.flush();
    return out ? Quarn::DBError() : Quarn::DBError(kCannotWrite);
}

void SpellEditUserDialog::OnImport() {
    ListFileFilter filter(u"Word Lists|*.txt|All Files|*.*");
    FileSelectOptions options(this, int32_t(kTemplate));
    options.SetFilter(&filter);
    options.SetTitle(DialogText(1804));
    options.SetDialogTexts(DialogText(1804), {});
    std::vector<Quarn::UniversalPath> chosen;
    if (!options.RunOpenDialog(chosen)) return;
    const Quarn::DBError error = ImportFrom(chosen.front());
    if (error.IsError())
        ReportError(error);
    else
        ShowErrorAlert(Quarn::DBError(kImported));
}

void SpellEditUserDialog::OnExport() {
    ListFileFilter filter(u"Word Lists|*.txt");
    SaveFileSelectOptions options(this, int32_t(kTemplate));
    options.SetFilter(&filter);
    options.SetFileName(DialogText(1823) + u".txt");
    options.SetTitle(DialogText(1805));
    options.SetDialogTexts(DialogText(1805), {});
    std::vector<Quarn::UniversalPath> chosen;
    if (!options.RunSaveDialog(chosen)) return;
    const Quarn::DBError error = ExportTo(chosen.front());
    UpdateControls();
    if (error.IsError())
        ReportError(error);
    else
        ShowErrorAlert(Quarn::DBError(kExported));
}

// Only additions and removals set mModified; text left in the word field does not bring up the
// question.
void SpellEditUserDialog::OnCancel() {
    // Changes are given up only when the user says so.
    if (mModified && ShowCodeAlert(Quarn::DBError(kDiscardChangesQuestion)) != 1) return;
    EndDialog(IDCANCEL);
}

BOOL SpellEditUserDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int item = static_cast<int>(LOWORD(wParam));
    if (item == kWordItem && HIWORD(wParam) == EN_CHANGE) {
        UpdateControls();
        return TRUE;
    }
    // Whatever the list notifies may have changed the selection, which decides whether Remove is
    // enabled.
    if (item == kListItem) {
        UpdateControls();
        return TRUE;
    }
    if (HIWORD(wParam) != BN_CLICKED) return COVDialog::OnCommand(wParam, lParam);
    switch (item) {
    case kAddItem:
        // The handlers repeat the conditions of UpdateControls, so a command that arrives without
        // a click on an enabled button changes nothing.
        if (!mReadOnly) OnAdd();
        return TRUE;
    case kRemoveItem:
        if (!mReadOnly) OnRemove();
        return TRUE;
    case kImportItem:
        if (!mReadOnly && mCount < kMaxWords) OnImport();
        return TRUE;
    case kExportItem:
        OnExport();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

// Needs a started engine and an open user dictionary. A read-only dictionary is announced and then
// shown without editing. A failed write is reported here; the returned error tells only whether
// the dictionary could be opened again.
Quarn::DBError RunUserDictionaryEditor(SpellChecker& checker) {
    if (!checker.IsEngineStarted()) return Quarn::DBError(kNoMainDictionary);
    if (!checker.IsUserDictionaryOpen()) return Quarn::DBError(kNoUserDictionary);
    // Must come before the editor is built, because its constructor copies the checker's words.
    checker.LoadUserDictionaryWords();
    const bool readOnly = checker.IsUserDictionaryReadOnly();
    if (readOnly) ReportError(Quarn::DBError(kReadOnlyUserDictionary));
    int result = IDCANCEL;
    {
        // The inner block destroys the editor before the dictionary it works on is closed.
        SpellEditUserDialog editor(checker, readOnly);
        result = editor.DoModal();
    }
    // Only OK writes the editor's additions and removals; after Cancel the
    // dictionary is read again as the file holds it.
    const Quarn::DBError written = checker.CloseUserDictionary(result == IDOK ? 16 : 0);
    if (written.IsError()) ReportError(written);
    const Quarn::DBError reopened = checker.AttachUserDictionary();
    checker.GetUserWords().clear();
    return reopened;
}

// Select Dictionaries ------------------------------------------------------------

SpellInstallDictDialog::SpellInstallDictDialog(const SpellManager& options)
    : COVDialog(kTemplate), mMain(options.GetMainDictionary()), mUser(options.GetUserDictionary()) {
    // The main dictionary folder's dictionaries, by name.
    std::error_code code;
    const std::string folder = GetMainDictionaryFolder().GetPlatformFormat();
    std::vector<std::string> names;
    // With the error code given, a folder that cannot be opened yields no entries instead of
    // throwing, and the list stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        if (Lower(entry.path().extension().string()) == "." + Lower(DialogText(1810).ToUTF8())) names.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the rows the same from one run to the next.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        mMainFiles.push_back(GetMainDictionaryFolder().Append(Quarn::unistring::FromUTF8(name)));
}

BOOL SpellInstallDictDialog::OnInitDialog() {
    COVDialog::OnInitDialog();
    for (int item : {kMainItem, kUserPathItem, kNewItem, kChooseItem, kNoUserItem, kUseUserItem})
        if (!GetDlgItem(item)) {
            EndDialog(IDCANCEL);
            return FALSE;
        }
    const std::vector<MainDictionaryEntry> table = GetMainDictionaryTable();
    // Files without a table entry are dropped, which is why the display name can be read below
    // without a null test. Rows and mMainFiles must keep the same order from here on.
    std::erase_if(mMainFiles, [&](const Quarn::UniversalPath& file) { return !FindMainDictionary(table, file); });
    if (mMainFiles.empty()) {
        EnableCtl(kMainItem, false);
    } else {
        // Row 0 is selected when the current dictionary is not among the files; base names are
        // compared without regard to ASCII case.
        int selected = 0;
        const std::string current = Lower(mMain.GetBaseName().ToUTF8());
        for (size_t i = 0; i < mMainFiles.size(); ++i) {
            AddItemRow(kMainItem, FindMainDictionary(table, mMainFiles[i])->displayName);
            if (Lower(mMainFiles[i].GetBaseName().ToUTF8()) == current) selected = int(i);
        }
        SetItemSelection(kMainItem, selected);
    }
    SetRadio(mUser.GetName().empty() ? kNoUserItem : kUseUserItem);
    UpdateUserDictionaryControls();
    return TRUE;
}

// Changes mRadio and both buttons together; it does not touch mUser, so ticking "no dictionary"
// keeps the path until OK.
void SpellInstallDictDialog::SetRadio(int item) {
    mRadio = item;
    CheckDlgButton(kNoUserItem, item == kNoUserItem ? 1 : 0);
    CheckDlgButton(kUseUserItem, item == kUseUserItem ? 1 : 0);
}

// Keeps the first three characters, an ellipsis and the end of the path, starting at a separator
// if one is found. For 60 characters and a limit of 50, the search starts at 13; a separator at 20
// gives 3 + 1 + 40 = 44 characters. Without a separator the last 50 are kept, 54 in all.
Quarn::unistring SpellInstallDictDialog::AbbreviatePath(const Quarn::unistring& text, size_t limit) {
    if (text.size() <= limit) return text;
    const size_t tail = text.size() - limit;
    size_t cut = Quarn::unistring::npos;
    for (size_t i = tail + 3; i < text.size(); ++i)
        if (text[i] == u'/' || text[i] == u'\\') {
            cut = i;
            break;
        }
    return text.substr(0, 3) + u"\u2026" + text.substr(cut == Quarn::unistring::npos ? tail : cut);
}

void SpellInstallDictDialog::UpdateUserDictionaryControls() {
    // Ticking "use" with no dictionary chosen opens the file chooser. An accepted file sets mUser
    // before calling back here, so the chooser does not open twice; after a cancelled or rejected
    // choice mUser is still empty, and the else branch returns the radio to "no dictionary".
    if (mRadio == kUseUserItem && mUser.GetName().empty()) OnChooseUserDictionary();
    if (!mUser.GetName().empty()) {
        SetDlgItemText(kUserPathItem,
                       AbbreviatePath(Quarn::unistring::FromUTF8(mUser.GetPlatformFormat()), kShownPathLength));
        EnableCtl(kChooseItem, true);
    } else {
        SetRadio(kNoUserItem);
        SetDlgItemText(kUserPathItem, DialogText(1782));
        EnableCtl(kChooseItem, false);
    }
}

// Opens the file for reading and writing because the checker will write to it later. The open
// refuses a symbolic link as the last path component, and O_NONBLOCK keeps a pipe from stalling
// the dialog.
Quarn::DBError SpellInstallDictDialog::CheckUserDictionaryFile(const Quarn::UniversalPath& path) {
    const std::string file = path.GetPlatformFormat();
    std::error_code code;
    if (!std::filesystem::exists(file, code)) return Quarn::DBError(kUserDictionaryMissing);
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return Quarn::DBError(kCannotOpenReadWrite);
    struct stat info {};
    // Type and size are taken from the open descriptor, so they describe the very file being read.
    // The size limit is tested before memory is set aside for the content.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         uint64_t(info.st_size) <= kMaxUserDictionaryBytes;
    std::string bytes;
    if (regular) {
        bytes.resize(size_t(info.st_size));
        size_t got = 0;
        // read may return fewer bytes than asked, so it is repeated until the size is reached, the
        // file ends or an error occurs.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (!regular || LooksLikeMainDictionary(path)) return Quarn::DBError(kNotAWordList);
    // The next close rewrites the file: only a dictionary or plain words may be taken.
    if (bytes.rfind(Spellkit::kUserDictionaryMark, 0) == 0) return {};
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r')
            return Quarn::DBError(kNotAWordList);
    // Bytes that are not valid UTF-8 do not survive decoding and encoding again, so a difference
    // means the file is not plain text. An empty file passes.
    if (Quarn::unistring::FromUTF8(bytes).ToUTF8() != bytes) return Quarn::DBError(kNotAWordList);
    return {};
}

// The file is written at once, replacing one of that name, and remains even if the dialog is then
// cancelled. mUser changes only after the write succeeded.
void SpellInstallDictDialog::OnNewUserDictionary() {
    ListFileFilter filter(u"User Dictionaries|*.upr");
    SaveFileSelectOptions options(this, int32_t(kTemplate));
    options.SetFilter(&filter);
    options.SetFileName(DialogText(1823) + u".upr");
    options.SetTitle(DialogText(1803));
    options.SetDialogTexts(DialogText(1806), {});
    std::vector<Quarn::UniversalPath> chosen;
    if (!options.RunSaveDialog(chosen)) return;
    const std::string file = chosen.front().GetPlatformFormat();
    const std::string bytes = NewUserDictionaryBytes();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            ReportError(Quarn::DBError(kNewDictionaryFailed));
            return;
        }
    }
    mUser = chosen.front();
    mUserChanged = true;
    SetRadio(kUseUserItem);
    UpdateUserDictionaryControls();
}

void SpellInstallDictDialog::OnChooseUserDictionary() {
    ListFileFilter filter(u"User Dictionaries|*.upr|All Files|*.*");
    FileSelectOptions options(this, int32_t(kTemplate));
    options.SetFilter(&filter);
    options.SetTitle(DialogText(1802));
    options.SetDialogTexts(DialogText(1859), {});
    std::vector<Quarn::UniversalPath> chosen;
    if (!options.RunOpenDialog(chosen)) return;
    // A rejected file leaves the earlier choice, the radio and the changed flag as they were.
    if (const Quarn::DBError error = CheckUserDictionaryFile(chosen.front()); error.IsError()) {
        ReportError(error);
        return;
    }
    mUser = chosen.front();
    mUserChanged = true;
    SetRadio(kUseUserItem);
    UpdateUserDictionaryControls();
}

void SpellInstallDictDialog::OnOK() {
    // A radio button the user ticked counts, though nobody clicked it.
    if (IsDlgButtonChecked(kNoUserItem) && mRadio != kNoUserItem) mRadio = kNoUserItem;
    if (mRadio == kNoUserItem) {
        // Dropping a dictionary is a change only if there was one; an empty path stands for none.
        // The file itself is left alone.
        if (!mUser.GetName().empty()) mUserChanged = true;
        mUser = {};
    }
    EndDialog(IDOK);
}

std::u16string SpellInstallDictDialog::GetMainText() const {
    const std::vector<MainDictionaryEntry> table = GetMainDictionaryTable();
    const MainDictionaryEntry* entry = FindMainDictionary(table, mMain);
    Quarn::unistring line = u"main dictionary: " + (entry ? entry->displayName : DialogText(1782));
    line += u"; user dictionary: ";
    line += mRadio == kUseUserItem && !mUser.GetName().empty() ? mUser.GetName() : DialogText(1782);
    return line;
}

BOOL SpellInstallDictDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int item = static_cast<int>(LOWORD(wParam));
    if (item == kMainItem && HIWORD(wParam) == 1) {
        const int row = GetItemSelection(kMainItem);
        // Picking the row already in use sets nothing. Going to another row and back still leaves
        // mMainChanged set, as the flag is not cleared.
        if (row >= 0 && size_t(row) < mMainFiles.size() && mMainFiles[size_t(row)] != mMain) {
            mMain = mMainFiles[size_t(row)];
            mMainChanged = true;
        }
        return TRUE;
    }
    if (HIWORD(wParam) != BN_CLICKED) return COVDialog::OnCommand(wParam, lParam);
    switch (item) {
    case kNewItem:
        OnNewUserDictionary();
        return TRUE;
    case kChooseItem:
        OnChooseUserDictionary();
        return TRUE;
    case kNoUserItem:
    case kUseUserItem:
        // The radio is set first, because UpdateUserDictionaryControls reads it to decide whether
        // a file must be chosen.
        SetRadio(item);
        UpdateUserDictionaryControls();
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}
