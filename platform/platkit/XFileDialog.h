#pragma once

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "platkit/XDialog.h"
#include "win/WinDisplay.h"

#include <cstdint>
#include <vector>

namespace Testing {
struct Answer;
}

/// Where a file dialog's answer comes back: whether a file was chosen, and its path.
struct XNSFReply {
    bool good{false};
    Quarn::UniversalPath path;
};

/// Platkit's file dialog, to open or to save: a platform dialog with a
/// file-type menu (from a FILTER_LIST resource or a filter text) and, when a
/// subclass names one, a child template whose items sit beside the platform's
/// own. Its hooks run in this order: PreSetTemplate before the window is made,
/// OnInitDialog (with the loading exchange), then as the user acts
/// OnFileTypeChanged and OnFileNameChange, and DoDataExchange (saving) when a
/// file is accepted. A hook may end the dialog with EndDialog; the result is
/// then what DoModal answers.
///
/// Headless, the scripted user answers it: item values for the child
/// template's boxes, a type index, the path (and more paths where several may
/// be selected), then the button. A button of the child template is pressed
/// and the dialog, still up, takes the next answer. On the desktop the child
/// template's boxes, lists and buttons stand beside the files in the desktop's
/// chooser and reach the dialog as the person clicks them.
class XFileDialog : public XDialog {
public:
    enum class Mode { kOpen, kSave };

    /// The platform's open-file flags that the hooks may change.
    static constexpr uint32_t kOverwritePrompt = 0x2;
    static constexpr uint32_t kAllowMultiSelect = 0x200;
    static constexpr uint32_t kFileMustExist = 0x1000;
    static constexpr uint32_t kCreatePrompt = 0x2000;

    /// The platform's file-name item, which takes a typed name.
    static constexpr int kFileNameItem = 1152;

    /// `defaultTypeIndex` is 1-based (0: none); `filterListId` names a
    /// FILTER_LIST resource (0: none); `dialogId` is the dialog's kind, which
    /// PreSetTemplate turns into the child template (0: none).
    XFileDialog(Mode mode, const Quarn::unistring& title, const Quarn::unistring& defaultName,
                int defaultTypeIndex, uint32_t filterListId, uint32_t dialogId, XNSFReply* reply,
                const Quarn::unistring& prompt = {}, const Quarn::unistring& secondText = {});

    /// A filter text of label and pattern pairs separated by "|" in place of a
    /// FILTER_LIST resource ("Text (*.txt)|*.txt|All|*.*").
    void SetFilterText(const Quarn::unistring& text);
    /// The folder (or file) the dialog starts in.
    void SetStartLocation(const Quarn::UniversalPath& location) { mStartLocation = location; }
    const Quarn::UniversalPath& GetStartLocation() const { return mStartLocation; }
    /// Lets several files be selected; they go into `paths` when the dialog is
    /// accepted, the reply taking the first.
    void AllowMultipleSelections(std::vector<Quarn::UniversalPath>& paths);

    /// 1 when a file was chosen, 2 when cancelled, or the result a hook ended it with.
    int DoModal() override;

    /// True while a Platkit file dialog is up.
    static bool IsXFileDialogUp();

    Mode GetMode() const { return mMode; }
    uint32_t GetDialogId() const { return mDialogId; }
    /// The child template the dialog shows (0: none), once PreSetTemplate chose it.
    uint32_t GetEffectiveTemplateId() const { return mTemplateId; }
    uint32_t GetOpenFlags() const { return mOpenFlags; }
    /// The entries of the type menu and the one selected (1-based; 0 when the menu is empty).
    const std::vector<Quarn::FileFilterList::Filter>& GetFilters() const { return mFilters; }
    int GetFileTypeIndex() const { return mTypeIndex; }
    /// The extension of an entry's first pattern ("csv" of "*.csv;*.txt"); empty for "*.*".
    Quarn::unistring GetDefaultExtension(int typeIndex) const;
    /// The name now in the dialog (typed or picked); empty before the user names one.
    const Quarn::UniversalPath& GetCurrentPath() const { return mCurrentPath; }
    const Quarn::unistring& GetPrompt() const { return mPrompt; }
    const Quarn::unistring& GetSecondText() const { return mSecondText; }

protected:
    /// Called with the dialog kind before the window is made: may set the child
    /// template id (0 none) and change the open flags; answers whether a
    /// template is set.
    virtual BOOL PreSetTemplate(UINT& templateId, uint32_t& openFlags);
    /// The user picked another entry of the type menu (1-based).
    virtual void OnFileTypeChanged(int /*typeIndex*/) {}
    /// The user typed or picked a name.
    virtual void OnFileNameChange() {}
    /// The name accepted on OK (in save mode with the selected entry's
    /// extension when it had none), before it is checked; a subclass may change it.
    virtual Quarn::UniversalPath AdjustChosenPath(const Quarn::UniversalPath& path) { return path; }

    XNSFReply* mReply{nullptr};

private:
    // The child template's items a person sees beside the files, as they are now.
    std::vector<Win::FileChoice::Option> OwnItems();
    // A person's click on one of them in the desktop's chooser; false once the dialog ended.
    bool ActOnOwnItem(Win::FileChoice& choice, const Win::FileChoice::Option& option);
    // The name now in the dialog, typed or picked: its hooks hear of it.
    void TakeName(const Quarn::UniversalPath& path);
    // The name a person picked or typed in the desktop's chooser, while it is
    // up; false once the dialog ended.
    bool NameOnDesktop(Win::FileChoice& choice, const std::string& path);
    // Takes one answer; true when it pressed a button of the dialog's own and
    // the dialog, still up, waits for the next.
    bool TakeAnswer(const Testing::Answer& answer);
    // True when the user's name may be accepted, after the platform's prompts.
    bool AcceptPaths(const std::vector<Quarn::UniversalPath>& paths);
    void LoadFilters();
    void AddPlatformItems();

    Mode mMode;
    Quarn::unistring mTitle;
    Quarn::unistring mDefaultName;
    int mDefaultTypeIndex{0};
    uint32_t mFilterListId{0};
    Quarn::unistring mFilterText;
    uint32_t mDialogId{0};
    uint32_t mTemplateId{0};
    uint32_t mOpenFlags{0};
    // The answer being taken said yes to replacing the file it names.
    bool mReplaceConfirmed{false};
    Quarn::unistring mPrompt;
    Quarn::unistring mSecondText;
    Quarn::UniversalPath mStartLocation;
    Quarn::UniversalPath mCurrentPath;
    std::vector<Quarn::UniversalPath>* mMultiplePaths{nullptr};
    std::vector<Quarn::FileFilterList::Filter> mFilters;
    int mTypeIndex{0};
};
