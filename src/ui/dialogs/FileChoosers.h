#pragma once

// Choosing a file outside the database to read or write (a user dictionary, a
// picture), or a folder: the options of one chooser, the file-type filter that
// turns a mask of types into the chooser's type menu, and the folder browser.

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <utility>
#include <vector>

class CDialog;
class CWnd;

/// The caller's own part of a chooser: the items of a child template that
/// stand beside the files (check boxes that belong together, say), set up
/// when the chooser opens, told of clicks, and read once a file is chosen.
class FileChooserAccessory {
public:
    virtual ~FileChooserAccessory() = default;
    virtual uint32_t GetTemplate() const = 0;
    /// The chooser is up with the template's items: set them.
    virtual void OnInitDialog(CDialog& chooser) = 0;
    /// An item of the template was clicked; true when the accessory took it.
    virtual bool OnCommand(CDialog& /*chooser*/, int /*item*/) { return false; }
    /// A file was chosen and the chooser ends: read the items.
    virtual void Commit(CDialog& chooser) = 0;
};

/// The types a chooser offers, as bits of a mask; every type's code,
/// extension and description are resource texts.
class FileDialogFileFilterBase {
public:
    virtual ~FileDialogFileFilterBase() = default;
    /// A negative mask (bit 31) offers every type, all files first; `second`
    /// then leaves the types themselves out.
    virtual void SetTypes(uint32_t mask, bool second) = 0;
    virtual void SetExtraFlag(bool flag) = 0;
    virtual void SetDefaultExtensionFromType(uint32_t typeBit) = 0;
    virtual uint32_t GetDefaultTypes() const = 0;
    virtual uint32_t GetAllTypes() const { return GetDefaultTypes(); }
    virtual uint32_t GetTypes() const = 0;
    /// Label and pattern pairs, each ended by a NUL, the whole by a second NUL.
    virtual Quarn::unistring BuildFilterText() = 0;
    virtual void PrepareLists() = 0;
    virtual bool CanRun(int32_t) const { return true; }
    /// Whether the path's extension is one of the types (any path with a negative mask).
    virtual bool AcceptsPath(const Quarn::UniversalPath& path) const = 0;
    virtual const std::vector<Quarn::QuadChar>& GetTypeCodes() const = 0;
    /// False when there is none.
    virtual bool GetDefaultExtension(Quarn::unistring& extension) const = 0;
    virtual bool IsSingleType() const = 0;
};

/// The one filter of the program, over the type table of resource group 329.
class MiscFileFilter : public FileDialogFileFilterBase {
public:
    static constexpr uint32_t kEveryType = 0x80000000;
    static constexpr uint32_t kDatabaseTypes = 0x30000000;
    static constexpr uint32_t kPDFType = 0x100;

    MiscFileFilter();

    void SetTypes(uint32_t mask, bool second) override;
    void SetExtraFlag(bool flag) override { mExtraFlag = flag; }
    void SetDefaultExtensionFromType(uint32_t typeBit) override;
    uint32_t GetDefaultTypes() const override { return 0x5FFFFFFF; }
    uint32_t GetTypes() const override { return mMask; }
    Quarn::unistring BuildFilterText() override;
    void PrepareLists() override;
    bool AcceptsPath(const Quarn::UniversalPath& path) const override;
    const std::vector<Quarn::QuadChar>& GetTypeCodes() const override { return mCodes; }
    bool GetDefaultExtension(Quarn::unistring& extension) const override;
    bool IsSingleType() const override;

    const std::vector<Quarn::unistring>& GetExtensions() const { return mExtensions; }
    const std::vector<Quarn::unistring>& GetDescriptions() const { return mDescriptions; }

private:
    bool TakesRow(uint32_t bit) const;
    bool TakesDatabase() const;

    uint32_t mMask{0};
    bool mSecond{false};
    bool mExtraFlag{false};
    Quarn::unistring mDefaultExtension;
    std::vector<Quarn::QuadChar> mCodes;
    std::vector<Quarn::unistring> mExtensions;
    std::vector<Quarn::unistring> mDescriptions;
};

/// A type menu the caller spells out: "label|patterns|label|patterns", each
/// patterns text "*.ext;*.ext" or "*.*", as the platform chooser's menu.
class ListFileFilter : public FileDialogFileFilterBase {
public:
    explicit ListFileFilter(const Quarn::unistring& entries);

    void SetTypes(uint32_t, bool) override {}
    void SetExtraFlag(bool) override {}
    void SetDefaultExtensionFromType(uint32_t) override {}
    uint32_t GetDefaultTypes() const override { return 0; }
    uint32_t GetTypes() const override { return 0; }
    Quarn::unistring BuildFilterText() override;
    void PrepareLists() override {}
    /// Whether an entry's patterns take the path's extension ("*.*" takes any).
    bool AcceptsPath(const Quarn::UniversalPath& path) const override;
    const std::vector<Quarn::QuadChar>& GetTypeCodes() const override { return mNoCodes; }
    /// The first entry's first extension; false for "*.*".
    bool GetDefaultExtension(Quarn::unistring& extension) const override;
    bool IsSingleType() const override { return mEntries.size() == 1; }

private:
    std::vector<std::pair<Quarn::unistring, Quarn::unistring>> mEntries;
    std::vector<Quarn::QuadChar> mNoCodes;
};

/// The settings of one open chooser.
class FileSelectOptions {
public:
    FileSelectOptions(CWnd* owner, int32_t number);
    virtual ~FileSelectOptions() = default;

    void SetFilter(FileDialogFileFilterBase* filter) { mFilter = filter; }
    void SetTitle(const Quarn::unistring& title) { mTitle = title; }
    void SetFileName(const Quarn::unistring& name) { mFileName = name; }
    void SetDialogTexts(const Quarn::unistring& okText, const Quarn::unistring& cancelText);
    void SetMultiSelect(bool multiple);
    uint32_t GetFlags() const { return mFlags; }
    /// A check box of the chooser's own, an item of the child template that
    /// the chooser shows beside its files: it opens as `*value` says, and
    /// `*value` takes what the user left it at once a file is chosen.
    void AddOption(uint32_t childTemplate, int item, bool* value);
    /// The caller's items beside the files, in place of plain options; it
    /// must outlive the run.
    void SetAccessory(FileChooserAccessory* accessory) { mAccessory = accessory; }
    /// The folder the chooser opens in.
    void SetStartLocation(const Quarn::UniversalPath& folder) { mStartLocation = folder; }

    /// Appends what the user chose; true when `paths` is not empty afterwards.
    /// False at once without a filter. A chosen file must exist and be
    /// readable before the chooser ends.
    bool RunOpenDialog(std::vector<Quarn::UniversalPath>& paths);

protected:
    bool Run(bool save, std::vector<Quarn::UniversalPath>& paths);

    CWnd* mOwner{nullptr};
    int32_t mNumber{0};
    FileDialogFileFilterBase* mFilter{nullptr};
    bool mMultiSelect{false};
    Quarn::unistring mTitle;
    Quarn::unistring mFileName;
    Quarn::unistring mOkText;
    Quarn::unistring mCancelText;
    uint32_t mFlags{0x881804};
    uint32_t mChildTemplate{0};
    std::vector<std::pair<int, bool*>> mOptions;
    FileChooserAccessory* mAccessory{nullptr};
    Quarn::UniversalPath mStartLocation;
};

/// The settings of one save chooser.
class SaveFileSelectOptions : public FileSelectOptions {
public:
    SaveFileSelectOptions(CWnd* owner, int32_t number);

    /// Appends the path chosen; false at once without a filter or when the
    /// filter cannot run. A folder, or a file that may not be written, is refused.
    bool RunSaveDialog(std::vector<Quarn::UniversalPath>& paths);
};

/// Asks for a folder, starting at `path`; true with `path` set to the folder chosen.
bool BrowseForFolder(const Quarn::unistring& prompt, Quarn::UniversalPath& path, CWnd* owner, bool newFolderAllowed,
                     const Quarn::unistring& caption);
