#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <vector>

namespace Quarn {
class OVWindowModel;
}
class ScriptRuntime;

/// One row of the Data Viewer: a field of the window's table with its value
/// in the current record, or a variable with its value.
struct DataViewerRow {
    Quarn::unistring name;
    Quarn::unistring value;
};

/// Whether the Data Viewer may show values: the file's debug login grants
/// full access; else, while a script runs, the user may watch the script
/// (or, between its steps, has full access); with no script, full access.
bool CanShowDataViewerValues(ScriptRuntime* runtime, Quarn::OVWindowModel* window);

/// The fields of the window's table with their values in its current record,
/// then the global variables, then the running script's own variables.
std::vector<DataViewerRow> CollectDataViewerRows(ScriptRuntime* runtime, Quarn::OVWindowModel* window);

/// A value as the viewer's tip shows it: one longer than 1,023 characters is
/// cut to 1,024, never inside a character.
Quarn::unistring DataViewerTipText(const Quarn::unistring& value);

/// The watched expressions the viewer keeps between runs, in order. Writing
/// stores one key per entry; keys of entries beyond them are left as they are.
std::vector<Quarn::unistring> ReadDataViewerWatchList();
void WriteDataViewerWatchList(const std::vector<Quarn::unistring>& expressions);

/// Tools > Data Viewer: the viewer over the window (the front one when none).
void ShowDataViewer(Quarn::OVWindowModel* window);

/// The Data Viewer (Tools menu): the current values of the front window's
/// fields and the script variables, or the reason they are hidden; below
/// them the watched expressions with their values, to which an expression
/// can be added. The watch list is kept when the viewer closes.
class CDataViewerDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5580;
    static constexpr int kValuesList = 113;
    static constexpr int kHiddenMessage = 143;
    static constexpr int kTipText = 115;
    static constexpr int kWatchList = 122;
    static constexpr int kWatchEdit = 120;
    static constexpr int kWatchButton = 121;

    CDataViewerDlog(ScriptRuntime* runtime, Quarn::OVWindowModel* window);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    /// Reads the values again and shows them.
    void Refresh();
    const std::vector<Quarn::unistring>& GetWatchList() const { return mWatches; }

private:
    void FillValues();
    void FillWatches();
    void ShowTip();

    ScriptRuntime* mRuntime;
    Quarn::OVWindowModel* mWindow;
    std::vector<DataViewerRow> mRows;
    std::vector<Quarn::unistring> mWatches;
    bool mValuesShown{false};
};
