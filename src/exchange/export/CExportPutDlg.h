#pragma once

#include "basekit/QuadChar.h"
#include "platkit/XFileDialog.h"

/// The export's save dialog: its type menu lists the export formats and the
/// chosen entry's format goes back to the caller; its child template offers to
/// open or mail the file once written.
class CExportPutDlg : public XFileDialog {
public:
    static constexpr uint32_t kDialogNumber = 24000;
    static constexpr uint32_t kFilterList = 33;
    static constexpr UINT kChildTemplate = 24012;
    static constexpr int kOpenBox = 1054;
    static constexpr int kMailBox = 1055;

    /// `typeIndex` is the entry offered first (from 1); `exportType` follows
    /// the entry the user picks. A deprecated format becomes entry 1's.
    CExportPutDlg(int typeIndex, Quarn::QuadChar* exportType, XNSFReply* reply, bool plain);

protected:
    BOOL PreSetTemplate(UINT& templateId, uint32_t& openFlags) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnFileTypeChanged(int typeIndex) override;
    /// The name's extension becomes the entry's before the name is checked, so
    /// that the replace question is asked about the file really written.
    Quarn::UniversalPath AdjustChosenPath(const Quarn::UniversalPath& path) override;

private:
    Quarn::QuadChar* mExportType;
    bool mPlain;
};

/// The open-after-export and mail-after-export choices, kept for the life of
/// the program and unchecked at its start.
extern int sOpenAfterExport;
extern int sMailAfterExport;

/// A name whose extension differs from `extension` (in any case) gets
/// `extension` instead; one that already ends in it, whatever its case, or
/// that has no dot, is kept as typed.
Quarn::unistring FollowEntryExtension(const Quarn::unistring& name, const Quarn::unistring& extension);
