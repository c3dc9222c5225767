#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "platkit/XFileDialog.h"

#include <cstdint>

/// The caller's side of the open dialog's option boxes, kept across the dialog.
struct OpenDialogOptions {
    /// The caller's open flags: 0x100 ticks the first box at first; 0x1000
    /// means the dialog has no child template, so no boxes to manage.
    uint32_t flags{0};
    /// The first box's state (0, 1 or 2) when the dialog closed.
    int32_t firstOptionState{0};
    /// The flag the second box shows and sets; without one the box is hidden.
    bool* secondOptionTarget{nullptr};
};

/// The program's dialog kinds; each names the child template it shows.
enum : uint32_t {
    kOpenOrCreateDialog = 24003, // a name that does not exist yet may be given
    kOpenFileDialog = 24002,
    kPlainOpenDialog = 24015,        // the platform dialog alone
    kDamagedFileDialog = 24030,
    kOpenChildTemplate = 24008,
    kSaveChildTemplate = 24012,
    kDamagedChildTemplate = 24032,
};

/// The items of the child templates.
enum : int {
    kRemoteButton = 1034,
    kCloudButton = 1035,
    kFirstOptionBox = 1053,
    kSecondOptionBox = 1054,
};

/// The application's open dialog for database files and import sources. It
/// writes the type the user picks into the caller's index; picking a source
/// that is not a file (a data source, XML, a folder) closes it at once with 2.
class COpenMgrGetDlg : public XFileDialog {
public:
    COpenMgrGetDlg(const Quarn::unistring& title, int defaultTypeIndex, uint32_t filterListId,
                   uint32_t dialogKind, XNSFReply* reply, const Quarn::unistring& prompt,
                   int16_t* currentTypeIndex, Quarn::UniversalPath* remotePath, OpenDialogOptions* options,
                   const Quarn::unistring& secondText = {});

protected:
    BOOL PreSetTemplate(UINT& templateId, uint32_t& openFlags) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnFileTypeChanged(int typeIndex) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// Would choose a file on a remote host; no host chooser is built, so the
    /// dialog stays as it is.
    virtual void OnRemoteButton() {}
    virtual void OnCloudButton() {}

    int16_t* mCurrentTypeIndex{nullptr};
    Quarn::UniversalPath* mRemotePath{nullptr};
    OpenDialogOptions* mOptions{nullptr};
};

/// The recovery command's chooser of a damaged file: the file must exist, and
/// the consistency-check button wakes once a name is given.
class CSelectDamagedDlg : public COpenMgrGetDlg {
public:
    CSelectDamagedDlg(const Quarn::unistring& title, int defaultTypeIndex, uint32_t filterListId,
                      uint32_t dialogKind, XNSFReply* reply, const Quarn::unistring& prompt,
                      int16_t* currentTypeIndex, Quarn::UniversalPath* remotePath, OpenDialogOptions* options);

protected:
    BOOL OnInitDialog() override;
    void OnFileNameChange() override;
    /// Checks the file named in the dialog without changing it and shows what
    /// the check found; without a name, a beep.
    void OnRemoteButton() override;
};

/// The application's save dialog: a new file, a converted file, an export.
class COpenMgrPutDlg : public XFileDialog {
public:
    /// Database files (list 4), entry 1.
    COpenMgrPutDlg(const Quarn::unistring& defaultName, const Quarn::unistring& prompt,
                   const Quarn::UniversalPath& folder);
    /// The caller's type list and entry.
    COpenMgrPutDlg(const Quarn::unistring& defaultName, const Quarn::unistring& prompt,
                   const Quarn::UniversalPath& folder, uint32_t filterListId, int16_t defaultTypeIndex);
    /// Where the chosen file comes back.
    XNSFReply& GetReply() { return mOwnReply; }

private:
    XNSFReply mOwnReply;
};

/// The chooser of an XML or XSL source file.
class CXMLCommonGetDlg : public XFileDialog {
public:
    CXMLCommonGetDlg(const Quarn::UniversalPath& folder, uint32_t filterListId);
    XNSFReply& GetReply() { return mOwnReply; }

private:
    XNSFReply mOwnReply;
};
