#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/lists/CatalogUIModel.h"

/// The files a picker may take its members from: the current file, a
/// separator, then the current file's data sources. The current file stands
/// for itself with the key KUnknown; a data source with its reference's key.
class DataSourceUIModel : public CatalogUIModel {
public:
    /// The current file's item reads `currentFileText`.
    explicit DataSourceUIModel(Quarn::unistring currentFileText);

    /// With the current file shown, KUnknown selects it; a key no longer in
    /// the catalog selects nothing (-1).
    void SetSelectedKey(const Quarn::KTAbstractKey& key) override;
    void AfterFill() override;
    /// The current file's item and the separator at the front.
    virtual void AddCurrentFileItems();

    void SetShowCurrentFile(bool on);
    bool GetShowCurrentFile() const { return mShowCurrentFile; }
    void SelectCurrentFile() { mSelectedIndex = 0; }
    bool IsCurrentFileSelected() const { return mShowCurrentFile && mSelectedIndex == 0; }
    /// Takes the user's choice of the item at `index`: the current file, the
    /// separator or no item select the current file (or nothing while it is
    /// not shown) and keep the selected key; a data source becomes the
    /// selected key. `index` becomes the selection. True when the items
    /// changed under the choice (its reference could not be read).
    bool ChooseItem(int32_t& index);
    const Quarn::KTSerialKey<9>& GetChosenKey() const { return mSelectedKey; }

protected:
    /// ODBC sources, greyed while foreign ones are disabled.
    bool IsForeign(const Quarn::DBCatalogMember& member) const override;

private:
    Quarn::unistring mCurrentFileText;
    bool mShowCurrentFile{false};
};

/// The pop-up that shows a DataSourceUIModel: the current file, a separator
/// and the data sources, those that cannot be chosen greyed. The arrow keys
/// pass over the separator and greyed rows; a choice is applied to the
/// model, and a row that cannot be chosen gives way to the row applied last.
/// While its list is dropped (CB_SHOWDROPDOWN) a key move tells the dialog
/// nothing: the list's closing does, and Enter on the row it dropped on
/// applies that row again. It draws its own selection field.
class COVExternalPopupCtl : public COVPopupCtl, public IDrawnControl {
public:
    explicit COVExternalPopupCtl(DataSourceUIModel& model) : mModel(model) {}

    /// The model's rows, its selection selected.
    void Refill();
    /// The row the user left selected, applied to the model (ChooseItem); the
    /// model's selection is then shown, and kept as the row applied last.
    void ApplySelection();
    /// The model's row applied last (-1 for none).
    int32_t GetLastApplied() const { return mLastApplied; }
    bool IsDropped() const { return mDropped; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// How a row is drawn, as system colour numbers (GetSysColor): a
    /// selectable row (enabled, in an enabled control, no separator) drawn
    /// selected takes the highlight colours; any other the button face when
    /// drawn disabled, else the window's, with the window's text. A row that
    /// cannot be chosen is drawn greyed; one drawn selected, and the first
    /// row, get a focus frame.
    struct RowLook {
        int fill;
        int text;
        bool greyed;
        bool focusFrame;
        bool operator==(const RowLook&) const = default;
    };
    static RowLook LookOf(int32_t row, bool selected, bool rowEnabled, bool separator, bool controlEnabled,
                          bool drawnDisabled);
    /// The selection field: the row chosen (its text up to a tab, 5 pixels in)
    /// in its look, or the text for no row.
    void DrawFace(IGraphics& g, const RECT& bounds) const override;

private:
    /// The dialog hears of a changed selection as of a pick.
    void NotifySelectionChanged();

    DataSourceUIModel& mModel;
    int32_t mLastApplied{0};
    bool mDropped{false};
    bool mEnter{false};
    int32_t mDropIndex{-1};
};

/// Makes the dialog's item a COVExternalPopupCtl over the model, filled.
COVExternalPopupCtl* AttachExternalPopupCtl(XWndView& view, int item, DataSourceUIModel& model);
