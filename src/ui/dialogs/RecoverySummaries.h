#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "ui/dialogs/COVAlertDialog.h"

/// What the Recover command and the consistency check tell the user when they
/// are done: an alert with the summary text (item 105) and a button that opens
/// the log they name (the recovery's, the check's) with the desktop's
/// own program; the alert stays up after opening it.
class CSummaryAlertDlg : public COVAlertDialog {
public:
    static constexpr int kSummaryItem = 105;

    BOOL OnInitDialog() override;
    const Quarn::UniversalPath& GetPath() const { return mPath; }

protected:
    CSummaryAlertDlg(UINT templateId, int alertKind, const Quarn::UniversalPath& path, const Quarn::unistring& summary)
        : COVAlertDialog(templateId, alertKind, 1, 1), mPath(path), mSummary(summary) {}
    /// Opens the path; a path the desktop cannot open is reported, the alert stays.
    void OpenPath();

private:
    Quarn::UniversalPath mPath;
    Quarn::unistring mSummary;
};

class CRecoverSummaryDlg : public CSummaryAlertDlg {
public:
    static constexpr UINT kTemplate = 1029;
    static constexpr int kOpenButton = 110;

    CRecoverSummaryDlg(int alertKind, const Quarn::UniversalPath& path, const Quarn::unistring& summary)
        : CSummaryAlertDlg(kTemplate, alertKind, path, summary) {}

protected:
    DECLARE_MESSAGE_MAP()
};

class CConsistencyCheckSummaryDlg : public CSummaryAlertDlg {
public:
    static constexpr UINT kTemplate = 1030;
    static constexpr int kOpenButton = 106;

    CConsistencyCheckSummaryDlg(int alertKind, const Quarn::UniversalPath& path, const Quarn::unistring& summary)
        : CSummaryAlertDlg(kTemplate, alertKind, path, summary) {}

protected:
    DECLARE_MESSAGE_MAP()
};
