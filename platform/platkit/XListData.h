#pragma once

#include "basekit/unistring.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CWinListCtrl;
class XWndView;

/// What a list model tells its dependents.
struct XListDataNotification {
    enum Type : int32_t { kSortChanged = 0, kReloaded = 1, kRowsMoved = 3 };
    Type type;
};

/// A row's style: flags and indent, two 16-bit fields.
struct CWinListCtrlStyle {
    uint16_t flags{0};
    uint16_t indent{0};
    bool operator==(const CWinListCtrlStyle&) const = default;
};

/// The model of one or more list controls; rows count from 0 and texts are
/// asked for when shown. Row styles are kept as runs of equal styles, so a
/// list of many rows of few styles costs few entries.
class XListDataSpec {
public:
    using Dependent = std::function<void(const XListDataNotification&)>;

    XListDataSpec() = default;
    XListDataSpec(const XListDataSpec&) = delete;
    XListDataSpec& operator=(const XListDataSpec&) = delete;
    virtual ~XListDataSpec();

    /// The first control attached gives the selection.
    void AddListCtrl(CWinListCtrl* control);
    void RemoveListCtrl(CWinListCtrl* control);
    CWinListCtrl* GetSelectionCtrl() const { return mControls.empty() ? nullptr : mControls.front(); }
    /// The number by which the dependent is removed again.
    int32_t AddDependent(Dependent dependent) {
        mDependents.emplace_back(++mLastDependent, std::move(dependent));
        return mLastDependent;
    }
    void RemoveDependent(int32_t number) {
        std::erase_if(mDependents, [&](const auto& entry) { return entry.first == number; });
    }
    /// Dependents that leave while being told are not told again.
    void NotifyDependents(XListDataNotification::Type type);

    int32_t GetItemCount() const { return mCount; }
    virtual void SetItemCount(int32_t count);
    /// The row made, or a negative value for a row outside 0 to the count.
    int32_t InsertItem(int32_t row, CWinListCtrlStyle style = {});
    virtual bool DeleteItem(int32_t row);
    virtual void DeleteAllItems();
    /// Moves the row in the model and its selection in the controls.
    virtual bool MoveItem(int32_t from, int32_t to);
    bool SetItemStyle(int32_t row, CWinListCtrlStyle style);
    /// Every row's style at once, row by row (rows past the styles given are
    /// plain): one pass, where a style set row by row searches the runs each time.
    void SetItemStyles(const std::vector<CWinListCtrlStyle>& styles);
    CWinListCtrlStyle GetItemStyle(int32_t row) const;
    /// How many runs the styles take.
    size_t GetStyleRunCount() const { return mRuns.size(); }

    int32_t GetSortSubItem() const { return mSortSubItem; }
    void SetSortSubItem(int32_t subItem) { mSortSubItem = subItem; }
    bool IsSortAscending() const { return mAscending; }
    void SetSortAscending(bool ascending) { mAscending = ascending; }

    virtual int32_t GetItemImage(int32_t /*row*/, int32_t /*subItem*/) const { return -2; }
    virtual Quarn::unistring GetItemText(int32_t row, int32_t subItem) const = 0;
    virtual bool SetItemText(int32_t, int32_t, const Quarn::unistring&) { return false; }
    virtual bool IsTriStateCheck(int32_t) const { return false; }
    virtual bool GetCheck(int32_t) const { return false; }
    virtual void SetCheck(int32_t, bool) {}
    virtual bool IsItemSeparator(int32_t) const { return false; }
    virtual bool IsItemEnabled(int32_t) const { return true; }
    virtual bool IsItemMoveable(int32_t) const { return true; }

protected:
    /// The model's own rows follow a move or a deletion here.
    virtual void OnRowMoved(int32_t, int32_t) {}
    virtual void OnRowDeleted(int32_t) {}
    virtual void OnRowInserted(int32_t) {}

private:
    struct Run {
        int32_t first;
        CWinListCtrlStyle style;
    };
    void SplitAt(int32_t row);
    void Merge();
    void AddRow(int32_t row, CWinListCtrlStyle style);
    void RemoveRow(int32_t row);

    std::vector<CWinListCtrl*> mControls;
    std::vector<std::pair<int32_t, Dependent>> mDependents;
    int32_t mLastDependent{0};
    int32_t mCount{0};
    /// Runs in row order; a run lasts until the next one's first row.
    std::vector<Run> mRuns;
    int32_t mSortSubItem{0};
    bool mAscending{true};
};

/// A list model that keeps its rows' texts (one text per row).
class XListData : public XListDataSpec {
public:
    int32_t InsertItem(int32_t row, const Quarn::unistring& text, int32_t image = -2, CWinListCtrlStyle style = {});
    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    bool SetItemText(int32_t row, int32_t subItem, const Quarn::unistring& text) override;
    bool GetCheck(int32_t row) const override { return row >= 0 && row < GetItemCount() && mChecks[size_t(row)]; }
    void SetCheck(int32_t row, bool on) override {
        if (row >= 0 && row < GetItemCount()) mChecks[size_t(row)] = on;
    }

protected:
    void OnRowMoved(int32_t from, int32_t to) override;
    void OnRowDeleted(int32_t row) override;
    void OnRowInserted(int32_t row) override;

private:
    std::vector<Quarn::unistring> mTexts;
    std::vector<bool> mChecks;
    Quarn::unistring mPendingText;
};

/// The row images of a list control, by index in the order they were added.
class XImageList {
public:
    static constexpr int kSide = 16;
    /// Adds the numbered image of the current resource module; false, adding
    /// nothing, when the module lacks it or it is not a 16-pixel square.
    bool AddResourceImage(uint32_t number);
    int32_t GetImageCount() const { return static_cast<int32_t>(mImages.size()); }
    /// The image at the index; null outside the list.
    const IImage* GetImage(int32_t index) const;

private:
    std::vector<IImage::Ptr> mImages;
};

/// A list control without a window: its rows are its model's, and it keeps
/// which rows are selected. Its picture shows each row's columns as the
/// model's image (when the control has an image list) and text.
class CWinListCtrl {
public:
    explicit CWinListCtrl(XListDataSpec* model = nullptr);
    ~CWinListCtrl();
    CWinListCtrl(const CWinListCtrl&) = delete;
    CWinListCtrl& operator=(const CWinListCtrl&) = delete;

    XListDataSpec* GetModel() const { return mModel; }
    /// Shows another model's rows; the selection, which named the old rows, goes.
    void SetModel(XListDataSpec* model);
    int32_t GetItemCount() const { return mModel ? mModel->GetItemCount() : 0; }
    int32_t GetSelectedCount() const { return static_cast<int32_t>(mSelected.size()); }
    /// The first selected row after the given one (-1 starts); -1 at the end.
    int32_t GetNextSelection(int32_t after) const;
    bool IsItemSelected(int32_t row) const { return mSelected.contains(row); }
    void SelectItem(int32_t row, bool select = true, bool add = false);
    void SelectNone() { mSelected.clear(); }

    /// Whether the user may drag rows to another place (the model's MoveItem).
    void SetDragEnabled(bool enabled) { mDragEnabled = enabled; }
    bool IsDragEnabled() const { return mDragEnabled; }

    /// The images the model's image numbers name; none draws no images. Not owned.
    void SetImageList(const XImageList* images) { mImages = images; }
    const XImageList* GetImageList() const { return mImages; }
    /// How far each level of folder nesting moves a row's first column (the
    /// container column) to the right, in pixels; the model's row styles
    /// carry the indent itself.
    static constexpr int32_t kDefaultContainerIndent = 16;
    int32_t GetContainerIndent() const { return mContainerIndent; }
    void SetContainerIndent(int32_t pixels) { mContainerIndent = pixels; }
    /// The columns, left to right: a width of 0 or less takes what the others leave.
    void SetColumnWidths(std::vector<int32_t> widths) { mColumnWidths = std::move(widths); }
    /// The model's sub-item each column shows; a column past the list shows
    /// the sub-item of its own number.
    void SetColumnSubItems(std::vector<int32_t> subItems) { mColumnSubItems = std::move(subItems); }
    int32_t GetColumnSubItem(size_t column) const {
        return column < mColumnSubItems.size() ? mColumnSubItems[column] : static_cast<int32_t>(column);
    }
    /// The columns' titles, shown above the rows; none shows no title row.
    void SetColumnTitles(std::vector<Quarn::unistring> titles) { mColumnTitles = std::move(titles); }
    const std::vector<Quarn::unistring>& GetColumnTitles() const { return mColumnTitles; }
    static constexpr int kRowHeight = 18;
    /// The rows as the user sees them in a list `width` pixels wide, under the
    /// titles when it has them; null when there is nothing to show or the
    /// picture cannot be made.
    IImage::Ptr DrawPicture(int width) const;

private:
    friend class XListDataSpec;
    void Detach() { mModel = nullptr; }

    XListDataSpec* mModel;
    std::set<int32_t> mSelected;
    const XImageList* mImages{nullptr};
    std::vector<int32_t> mColumnWidths{0};
    std::vector<int32_t> mColumnSubItems;
    std::vector<Quarn::unistring> mColumnTitles;
    int32_t mContainerIndent{kDefaultContainerIndent};
    bool mDragEnabled{false};
};

/// Two lists and the buttons that move rows between them: Move takes the
/// selected rows of the source to the end of the destination, Clear puts the
/// selected rows of the destination back at the end of the source.
///
/// Headless, it works on lists the caller keeps. In a dialog it is made with
/// the items of its two lists and its Move, Clear and Clear All buttons: after
/// Initialize (the dialog's view) and OnInitDialog (the two models) the list
/// items show the models, the buttons move rows, and each button is enabled
/// only when it has something to move.
class XStdListPicker {
public:
    XStdListPicker(XListData& source, XListData& destination, CWinListCtrl& sourceList,
                   CWinListCtrl& destinationList);
    XStdListPicker(int32_t sourceId, int32_t destinationId, int32_t moveId, int32_t clearId, int32_t clearAllId);
    ~XStdListPicker();
    XStdListPicker(const XStdListPicker&) = delete;
    XStdListPicker& operator=(const XStdListPicker&) = delete;

    void Initialize(XWndView& view) { mView = &view; }
    /// False without a view, or when the view lacks one of the two list items.
    bool OnInitDialog(XListData& source, XListData& destination);
    XWndView* GetOwnerWnd() const { return mView; }

    XListData& GetSrcList() { return *mSource; }
    XListData& GetDstList() { return *mDestination; }
    CWinListCtrl* GetSrcListCtrl() const { return mSourceList; }
    CWinListCtrl* GetDstListCtrl() const { return mDestinationList; }
    void OnMove() { Transfer(false, false); }
    void OnMoveAll() { Transfer(false, true); }
    void OnClear() { Transfer(true, false); }
    void OnClearAll() { Transfer(true, true); }
    /// What a control of the picker did (its XListPickerWndObserver forwards it):
    /// a button runs its step, any notification brings the buttons up to date.
    void OnControlNotification(int32_t controlId);
    void UpdateButtons();

private:
    void Transfer(bool back, bool all);

    XListData* mSource{nullptr};
    XListData* mDestination{nullptr};
    CWinListCtrl* mSourceList{nullptr};
    CWinListCtrl* mDestinationList{nullptr};
    int32_t mIds[5]{0, 0, 0, 0, 0}; // source, destination, move, clear, clear all
    XWndView* mView{nullptr};
    /// What the picker keeps in a dialog: its list controls, its observers.
    struct InDialog;
    std::unique_ptr<InDialog> mInDialog;
};

/// A drop-down list of texts; rows from 0, -1 when none is chosen.
class XDropListCtl {
public:
    void AddItem(const Quarn::unistring& text) { mItems.push_back(text); }
    int32_t GetItemCount() const { return static_cast<int32_t>(mItems.size()); }
    int32_t GetSelection() const { return mSelection; }
    bool SetSelection(int32_t row);
    Quarn::unistring GetItemText(int32_t row) const;

private:
    std::vector<Quarn::unistring> mItems;
    int32_t mSelection{-1};
};
