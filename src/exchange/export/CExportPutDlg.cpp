/*
 * Runs the save dialog of an export and keeps the file format and the name's extension in step
 * with the type entry picked. Each pick writes its format through the caller's pointer, which must
 * therefore outlive the dialog; the extension is fitted when the path is chosen.
 */
#include "exchange/export/CExportPutDlg.h"

#include "ovengine/OVTranslationData.h"

using Quarn::unistring;

int sOpenAfterExport = 0;
int sMailAfterExport = 0;

namespace {

unistring Lower(unistring text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

} // namespace

unistring FollowEntryExtension(const unistring& name, const unistring& extension) {
    const size_t dot = name.rfind(u'.');
    if (name.empty() || extension.empty() || dot == unistring::npos) return name;
    // Only A to Z are folded, so Report.XLSX stays as typed for xlsx. The cut is at the last dot:
    // sales.2024.csv becomes sales.2024.xlsx.
    if (Lower(name.substr(dot + 1)) == Lower(extension)) return name;
    return name.substr(0, dot + 1) + extension;
}

CExportPutDlg::CExportPutDlg(int typeIndex, Quarn::QuadChar* exportType, XNSFReply* reply, bool plain)
    : XFileDialog(Mode::kSave, {}, {}, typeIndex, kFilterList, kDialogNumber, reply), mExportType(exportType),
      mPlain(plain) {
    if (mExportType && Quarn::OVTranslationManager::IsDeprecatedFormat(*mExportType))
        Quarn::ExpMenuToType(1, *mExportType);
}

BOOL CExportPutDlg::PreSetTemplate(UINT& templateId, uint32_t&) {
    templateId = mPlain ? 0 : kChildTemplate;
    return TRUE;
}

void CExportPutDlg::DoDataExchange(CDataExchange* pDX) {
    // The plain dialog has no child template and so no boxes to exchange.
    if (mPlain) return;
    DDX_Check(pDX, kOpenBox, sOpenAfterExport);
    DDX_Check(pDX, kMailBox, sMailAfterExport);
}

void CExportPutDlg::OnFileTypeChanged(int typeIndex) {
    if (mExportType) Quarn::ExpMenuToType(typeIndex, *mExportType);
}

Quarn::UniversalPath CExportPutDlg::AdjustChosenPath(const Quarn::UniversalPath& path) {
    const unistring name = path.GetName();
    const unistring followed = FollowEntryExtension(name, GetDefaultExtension(GetFileTypeIndex()));
    return followed == name ? path : path.GetParent().Append(followed);
}
