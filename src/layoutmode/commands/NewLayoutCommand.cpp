/*
 * Creates a new layout on a table occurrence, from a dialog's answers through to showing the
 * result. The command first settles changes to the layout on view, then runs the dialog, hands its
 * answers to CreateNewLayout and goes to the key that comes back. Creation takes the theme and
 * look of the layout on view, if there is one, before the parts and fields of the chosen kind are
 * placed. The report texts travel beside this path: a confirmed dialog stores them in a map shared
 * by the whole program, and the next dialog for the same file path starts from them.
 */
#include "layoutmode/commands/NewLayoutCommand.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/LayoutFieldPlacer.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"
#include "platkit/XResource.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/UniqueNames.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

using Quarn::DBError;
using Quarn::KTSerialKey;

namespace {

constexpr int32_t kClientStrings = 329, kKindNames = 3150;

/// The report texts last confirmed for each file (by its path) while the
/// program runs: the next New Layout offers them again.
std::map<std::string, NewLayoutSettings>& RememberedReports() {
    // Built on the first call and returned by reference, so what a dialog writes here is there for
    // the next one to find.
    static std::map<std::string, NewLayoutSettings> reports;
    return reports;
}

// The key is the path's text, so windows on the same path share one entry, and a file whose path
// text changes starts without remembered texts.
std::string FileKey(const Quarn::OVFileUser& file) {
    return file.GetPath().GetUserEntryFormat().ToUTF8();
}

// The parts and fields of the kind, committed.
DBError BuildLayoutOfKind(Quarn::OVFileUser& file, Quarn::OVLayout& layout, NewLayoutKind kind,
                          const Quarn::ThemeDef* theme, const NewLayoutSettings* report) {
    DBError error;
    switch (kind) {
    case NewLayoutKind::kReport: {
        // A copy, so that choosing the fields below leaves the caller's settings as they were;
        // without a report, default settings are used.
        NewLayoutSettings settings = report ? *report : NewLayoutSettings();
        // Every field of the occurrence's table is chosen.
        if (Quarn::DBFieldCatalog* fields =
                file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(layout.GetTableAliasKey())))
            for (const KTSerialKey<9>& field : fields->GetOrder(Quarn::KList))
                settings.SetChosenFieldValue(field, 1);
        return PlaceFieldsOnNewLayout(file, layout, settings);
    }
    // No field placer runs for this kind, so the parts have to be committed here.
    case NewLayoutKind::kBlank:
        AddDefaultLayoutParts(layout);
        return layout.Commit();
    case NewLayoutKind::kForm:
        AddDefaultLayoutParts(layout);
        (void)PlaceFieldsOnNewLayout(file, layout, LayoutFieldPlacer::kFormColumn, true, false, false, Quarn::KBegin,
                                     &error, theme);
        // The placer's own result is dropped above; success or failure comes only through the
        // error it was handed.
        return error;
    case NewLayoutKind::kList:
        layout.SetViewStyle(Quarn::OVLayout::kListView);
        (void)PlaceFieldsOnNewLayout(file, layout, LayoutFieldPlacer::kListRow, true, false, true, Quarn::KBegin,
                                     &error, theme);
        // A table without fields still gets the list's parts.
        if (error.IsError() || layout.GetPartList().GetCount() != 0) return error;
        // The layout may have been closed by the placer, so it is opened again if needed before
        // parts are added; a failure to open ends the build with that error.
        if (!layout.IsOpen() && (error = layout.Open()).IsError()) return error;
        AddDefaultLayoutParts(layout);
        return layout.Commit();
    }
    // Reached only with a value outside the four kinds; the caller then aborts the layout if it is
    // open.
    return DBError(DBError::kInvalidRequest);
}

} // namespace

DBError CreateNewLayout(Quarn::OVFileUser& file, const Quarn::unistring& name, const KTSerialKey<9>& occurrence,
                        NewLayoutKind kind, KTSerialKey<9>& key, const Quarn::OVLayout* model,
                        const NewLayoutSettings* report) {
    Quarn::DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
    // Checked before anything is created, so a refused request has no layout to undo. The length
    // limit applies to the name asked for, before it is made unique.
    if (name.empty() || name.size() > Quarn::DBCatalog::kMaxNameLength || !occurrences.MemberExists(occurrence))
        return DBError(DBError::kInvalidRequest);
    Quarn::OVLayoutCatalog& layouts = file.GetLayoutCatalog();
    // A name already in use is not an error: the layout is created under the unique name made from
    // it, which may differ from what was typed.
    const Quarn::unistring unique = layouts.MakeUniqueName(name, Quarn::KUnknown);
    if (unique.empty()) return DBError(DBError::kInvalidRequest);
    Quarn::OVLayout layout(layouts);
    if (DBError error = layout.Create(unique); error.IsError()) return error;
    layout.SetTableAliasKey(occurrence);
    DBError error;
    Quarn::ThemeDef theme;
    if (model) {
        layout.SetThemeKey(model->GetThemeKey());
        layout.SetMetadata(model->GetMetadata());
        // Of the model's flags only the classic theme one is carried over; its others do not reach
        // the new layout.
        layout.SetLayoutFlags(model->GetLayoutFlags() & Quarn::OVLayout::kClassicThemeFlag);
        layout.SetBackgroundStyle(model->GetBackgroundStyle());
        // A model whose theme cannot be read gives none; the layout is plain then.
        if (model->GetKey().GetValue() == 0 || Quarn::ThemeDef::ReadLayoutTheme(*model, theme).IsError())
            theme = Quarn::ThemeDef();
        // Written before the build, so the layout has its theme when parts and fields are placed;
        // an error here skips the build and goes to the abort below.
        if (!theme.IsEmpty()) error = Quarn::ThemeDef::WriteLayoutTheme(layout, theme);
    }
    // With a model the theme pointer is never null, even when the theme could not be read: the
    // build then gets an empty one. Null means there was no model.
    if (!error.IsError()) error = BuildLayoutOfKind(file, layout, kind, model ? &theme : nullptr, report);
    if (error.IsError()) {
        // Nothing half made stays behind.
        if (layout.IsOpen()) layout.Abort();
        return error;
    }
    // Set only on success; after an error the caller's key is unchanged.
    key = layout.GetKey();
    return DBError();
}

// The occurrence order is copied once, and both filling the popup and reading it back use that
// copy, so a row number means the same occurrence throughout.
CNewLayoutDialog::CNewLayoutDialog(Quarn::OVFileUser& file, const KTSerialKey<9>& occurrence)
    : COVDialog(kTemplate), mFile(file), mOccurrences(file.GetTableAliasCatalog().GetOrder(Quarn::KList)),
      mOccurrence(occurrence) {
    if (const auto kept = RememberedReports().find(FileKey(file)); kept != RememberedReports().end())
        mReport = kept->second;
}

BOOL CNewLayoutDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    if (COVEditCtl* edit = AttachEditCtl(*this, kNameItem, uint32_t(Quarn::DBCatalog::kMaxNameLength))) {
        edit->SetText(mName);
        edit->SetSelection(0, -1);
    }
    if (COVPopupCtl* popup = AttachPopupCtl(*this, kOccurrenceItem)) {
        std::vector<COVPopupCtl::Entry> entries;
        // Popup rows count from 1, and 0 selects none. The first row is the fallback when the
        // wanted occurrence is not listed; one at index 2 selects row 3.
        int selected = mOccurrences.empty() ? 0 : 1;
        for (size_t index = 0; index < mOccurrences.size(); ++index) {
            entries.push_back({mFile.GetTableAliasCatalog().GetMemberName(mOccurrences[index]), true, false});
            if (mOccurrences[index] == mOccurrence) selected = int(index) + 1;
        }
        popup->SetItems(selected, entries);
    }
    if (COVPopupCtl* kinds = AttachPopupCtl(*this, kKindItem)) {
        // The kinds in NewLayoutKind's order, "|" between them.
        std::vector<COVPopupCtl::Entry> entries;
        const Quarn::unistring names = XGetResString(kClientStrings, kKindNames);
        size_t start = 0;
        // The entry is added before the end test, so the last name, with no bar after it, is kept.
        // For "Ab|Cd" the bar at 2 gives "Ab", start becomes 3, and the next search finds none and
        // gives "Cd".
        for (size_t bar = names.find(u'|'); ; bar = names.find(u'|', start)) {
            entries.push_back({names.substr(start, bar == Quarn::unistring::npos ? Quarn::unistring::npos : bar - start),
                               true, false});
            if (bar == Quarn::unistring::npos) break;
            start = bar + 1;
        }
        kinds->SetItems(int32_t(mKind) + 1, entries);
    }
    // The report's texts as they were last confirmed.
    Quarn::unistring header, footer, script;
    mReport.GetHeaderFooterItemText(0, header);
    // Header and footer items share one numbering: the footer's first item comes kItemsPerBand
    // after the header's.
    mReport.GetHeaderFooterItemText(NewLayoutSettings::kItemsPerBand, footer);
    mReport.GetScriptName(script);
    const std::pair<int, const Quarn::unistring*> texts[] = {
        {kHeaderTextItem, &header}, {kFooterTextItem, &footer}, {kScriptNameItem, &script}};
    for (const auto& [item, text] : texts)
        if (COVEditCtl* edit = AttachEditCtl(*this, item, uint32_t(Quarn::DBCatalog::kMaxNameLength)))
            edit->SetText(*text);
    GotoDlgCtrl(kNameItem);
    return result;
}

void CNewLayoutDialog::DoDataExchange(CDataExchange* pDX) {
    Quarn::unistring typed = TakeTypedName(*this, pDX, kNameItem);
    COVDialog::DoDataExchange(pDX);
    // Going on only when values are being saved and nothing has failed yet; no member is changed
    // until the name has passed its check too.
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed) return;
    if (!CheckTypedName(*this, pDX, kNameItem, Quarn::DBCatalog::kMaxNameLength, typed)) return;
    mName = typed;
    if (COVPopupCtl* popup = AttachPopupCtl(*this, kOccurrenceItem)) {
        const int32_t row = popup->GetSelectedItem();
        // Row 3 picks index 2; with no row selected, the occurrence set earlier stays.
        if (row >= 1 && size_t(row) <= mOccurrences.size()) mOccurrence = mOccurrences[size_t(row) - 1];
    }
    if (COVPopupCtl* kinds = AttachPopupCtl(*this, kKindItem)) {
        const int32_t row = kinds->GetSelectedItem();
        if (row >= 1 && row <= 4) mKind = NewLayoutKind(row - 1);
    }
    // The header's and footer's first items hold the texts; an empty one is no item.
    const Quarn::unistring header(GetDlgItemText(kHeaderTextItem)), footer(GetDlgItemText(kFooterTextItem));
    mReport.SetHeaderFooterItem(0, header.empty() ? NewLayoutSettings::kNoItem : kTextItemKind, header);
    mReport.SetHeaderFooterItem(NewLayoutSettings::kItemsPerBand,
                                footer.empty() ? NewLayoutSettings::kNoItem : kTextItemKind, footer);
    mReport.SetScriptName(Quarn::unistring(GetDlgItemText(kScriptNameItem)));
    // Stored when the dialog is confirmed, whatever kind was chosen and before the layout is
    // created, so the texts are remembered even if creation then fails.
    RememberedReports()[FileKey(mFile)] = mReport;
}

void RunNewLayoutCommand(OVDocWindow& window) {
    if (window.GetUserMode() != Quarn::DataEntryView::kLayoutMode) return;
    // The layout shown now keeps or drops its changes before another is shown.
    if (SaveLayoutChanges(window, true, false).IsError()) return;
    Quarn::OVFileUser& file = window.GetFileUser();
    // Fetched only after the save above, and may be null: the dialog then starts from a default
    // key and the new layout has no model.
    const Quarn::OVLayout* shown = window.GetLayout();
    CNewLayoutDialog dialog(file, shown ? shown->GetTableAliasKey() : KTSerialKey<9>());
    if (dialog.DoModal() != IDOK) return;
    KTSerialKey<9> key;
    if (DBError error = CreateNewLayout(file, dialog.GetName(), dialog.GetOccurrence(), dialog.GetKind(), key, shown,
                                        &dialog.GetReportSettings());
        error.IsError()) {
        ReportError(error);
        return;
    }
    // By now the layout exists, so an error here concerns only showing it and does not undo the
    // creation.
    ReportError(window.GotoLayout(key));
}
