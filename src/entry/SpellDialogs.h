#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "entry/SpellChecker.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SpellManager;

/// The user-dictionary editor (template 13002): the words of the open user
/// dictionary, added and removed in the engine at once; import and export of
/// word lists. The caller writes the file only when it ends with OK.
class SpellEditUserDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 13002;
    enum : int {
        kListItem = 202,
        kAddItem = 203,
        kRemoveItem = 204,
        kWordItem = 205,
        kExportItem = 207,
        kImportItem = 208,
    };
    /// A user dictionary holds at most this many words.
    static constexpr uint16_t kMaxWords = 2882;

    SpellEditUserDialog(SpellChecker& checker, bool readOnly);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    bool StaysOpenAcrossPresses() const override { return true; }
    /// The number of words and the words, as the list shows them.
    std::u16string GetMainText() const override;

    /// Adds a word as the Add button does (the word is learned at once).
    Quarn::DBError AddWord(const Quarn::unistring& word);
    uint16_t GetCount() const { return mCount; }
    bool IsModified() const { return mModified; }

    /// Hands the words of a word-list file to `take` in order until it says
    /// stop. Read in pieces, so a huge file never lands in memory whole.
    static Quarn::DBError ReadWordList(const Quarn::UniversalPath& path,
                                       const std::function<bool(const Quarn::unistring&)>& take);
    /// Imports a word list; the error shown, if any.
    Quarn::DBError ImportFrom(const Quarn::UniversalPath& path);
    /// Writes the words not removed, each followed by CR LF.
    Quarn::DBError ExportTo(const Quarn::UniversalPath& path) const;

private:
    void FillList();
    void UpdateControls();
    void OnAdd();
    void OnRemove();
    void OnImport();
    void OnExport();
    /// The entries the list shows, in its order.
    std::vector<size_t> VisibleEntries() const;

    SpellChecker& mChecker;
    std::vector<SpellChecker::UserDictionaryWord>& mWords;
    bool mReadOnly;
    bool mModified{false};
    uint16_t mCount{0};
};

/// Select Dictionaries (template 13001): the file's main dictionary among the
/// known ones in the main dictionary folder, and its user dictionary (a new
/// one, an existing one, or none).
class SpellInstallDictDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 13001;
    enum : int {
        kMainItem = 202,
        kUserPathItem = 203,
        kNewItem = 204,
        kChooseItem = 205,
        kNoUserItem = 206,
        kUseUserItem = 207,
    };

    explicit SpellInstallDictDialog(const SpellManager& options);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    bool StaysOpenAcrossPresses() const override { return true; }
    /// The main dictionary chosen and the user dictionary's path (or none).
    std::u16string GetMainText() const override;

    const Quarn::UniversalPath& GetMainDictionary() const { return mMain; }
    const Quarn::UniversalPath& GetUserDictionary() const { return mUser; }
    bool MainChanged() const { return mMainChanged; }
    bool UserChanged() const { return mUserChanged; }

    /// Whether a chosen file can serve as a user dictionary: a regular file
    /// below the size limit that begins with the header or holds plain text.
    static Quarn::DBError CheckUserDictionaryFile(const Quarn::UniversalPath& path);
    /// The text cut to its last `limit` characters at a path separator, its
    /// first three characters and an ellipsis in front.
    static Quarn::unistring AbbreviatePath(const Quarn::unistring& text, size_t limit);

private:
    void UpdateUserDictionaryControls();
    void SetRadio(int item);
    void OnNewUserDictionary();
    void OnChooseUserDictionary();

    Quarn::UniversalPath mMain;
    Quarn::UniversalPath mUser;
    std::vector<Quarn::UniversalPath> mMainFiles;
    int mRadio{kNoUserItem};
    bool mMainChanged{false};
    bool mUserChanged{false};
};

/// Runs the editor over the open user dictionary: 900 without the engine,
/// 901 without a user dictionary. Its words reach the file only after OK.
Quarn::DBError RunUserDictionaryEditor(SpellChecker& checker);
