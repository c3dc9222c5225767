#pragma once

#include "basekit/unistring.h"
#include "bridgekit/InteropModelessWindow.h"
#include "platkit/XListData.h"
#include "platkit/XWndView.h"

#include <vector>

namespace Quarn {
class OVWindowModel;
}
class CDataViewerDlog;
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

/// The account name and password the viewer was unlocked with, kept in
/// memory for this run only: with no script step under way, values show when
/// they are a full-access login of the front file.
void RememberDataViewerLogin(const Quarn::unistring& account, const Quarn::unistring& password);
/// Forgets the login the viewer was unlocked with.
void ResetDataViewerScriptContext();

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

/// Shows the viewer (made the first time) beside the windows; it stays up
/// while the user and scripts go on working, showing the front window's values.
void ShowDataViewer(Quarn::OVWindowModel* window);
/// Tools > Data Viewer: shows the viewer, or puts it away when it is up.
void ToggleDataViewer(Quarn::OVWindowModel* window);
/// The viewer shown now; null when it is put away or was never made.
CDataViewerDlog* GetShownDataViewer();
/// Reads the rows and values again when the viewer is up.
void RefreshShownDataViewer();
/// Field definitions changed: with `all` the shown viewer lists its rows
/// anew; else it drops the rows of the fields named. Then it reads the values
/// of the rows it lists again.
void RefreshDataViewerLists(bool all, const std::vector<Quarn::unistring>& fields);
/// Keeps what the viewer keeps (the watch list, the column widths) and
/// destroys it: the program is quitting.
void CloseDataViewer();

/// The Data Viewer: the current values of the front window's fields and the
/// script variables, or the reason they are hidden; below them the watched
/// expressions with their values, to which an expression can be added. It
/// stands beside the windows without holding them back, and a running
/// script refreshes it as its steps change values. Its close box puts it
/// away, keeping the watch list and the widths of the lists' columns.
class CDataViewerDlog : public InteropModelessWindow {
public:
    static constexpr UINT kTemplate = 5580;
    /// The watched expressions' list keeps its widths under this number.
    static constexpr UINT kWatchWidthsId = 5581;
    static constexpr int kValuesList = 113;
    static constexpr int kHiddenMessage = 143;
    static constexpr int kTipText = 117;
    /// Adds the selected rows to the watch list; it needs a selected row
    /// whose value may be shown.
    static constexpr int kWatchSelected = 115;
    static constexpr int kWatchList = 122;
    static constexpr int kWatchEdit = 120;
    static constexpr int kWatchButton = 121;
    /// Unlocks the values with a full-access login, or locks them again.
    static constexpr int kLockButton = 116;
    /// The dialog that asks for the login: its account name and password.
    static constexpr UINT kUnlockTemplate = 5582;
    static constexpr int kUnlockAccount = 101;
    static constexpr int kUnlockPassword = 102;
    /// The width a list's first column takes before the user changed it:
    /// the list's, as faces that show one column show the whole row there.
    static constexpr int32_t kNameWidth = 430;

    explicit CDataViewerDlog(ScriptRuntime* runtime);
    ~CDataViewerDlog() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// The close box and Escape put the viewer away and keep its state.
    void OnCancel() override;

    /// Reads the values again and shows them.
    void Refresh();
    /// See RefreshDataViewerLists.
    void RefreshLists(bool all, const std::vector<Quarn::unistring>& fields);
    /// Writes the watch list and the column widths to the registry.
    void SaveState() const;
    const std::vector<Quarn::unistring>& GetWatchList() const { return mWatches; }
    const std::vector<DataViewerRow>& GetRows() const { return mRows; }
    const std::vector<int32_t>& GetValueWidths() const { return mValueWidths; }
    const std::vector<int32_t>& GetWatchWidths() const { return mWatchWidths; }
    bool AreValuesShown() const { return mValuesShown; }

private:
    void FillValues();
    void FillWatches();
    void ShowTip();
    void UpdateWatchSelected();
    void WatchSelected();
    /// The lock's title and whether it can be pressed: it unlocks hidden
    /// values, and locks values a login for debugging unlocked.
    void UpdateLockButton();
    void OnLockButton();

    ScriptRuntime* mRuntime;
    std::vector<DataViewerRow> mRows;
    std::vector<Quarn::unistring> mWatches;
    std::vector<int32_t> mValueWidths, mWatchWidths;
    XListData mValuesData, mWatchData;
    CWinListCtrl mValuesCtrl{&mValuesData}, mWatchCtrl{&mWatchData};
    // Holds the list items that show the lists; it lets go of them first.
    XWndView mView{*this};
    bool mValuesShown{false};
};
