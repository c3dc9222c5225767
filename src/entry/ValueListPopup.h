#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "dbcore/DBValueListCatalog.h"
#include "entry/PopupWindow.h"
#include "platkit/XListData.h"
#include "viewkit/TextShaping.h"
#include "win/AfxWnd.h"

#include <cstdint>
#include <memory>
#include <vector>

class ActiveObject;
class OVValueListPopupWindow_Base;

/// The rows of a value-list drop-down: the iterator's entries, then the
/// special rows that are present, in the order show-all, other-value,
/// edit-list.
class OVValueDataListData : public XListDataSpec {
public:
    /// The model keeps the iterator alive while it lists its entries.
    explicit OVValueDataListData(Quarn::DBValueListIter* iter) : mIter(iter) {}

    /// Makes the rows: `entries` of the iterator's, then each special row asked for.
    void Build(int32_t entries, bool showAll, bool otherValue, bool editList);

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    bool IsItemSeparator(int32_t row) const override;

    int32_t GetEntryCount() const { return mEntries; }
    int32_t GetOtherValueRow() const { return mOtherValueRow; }
    int32_t GetEditListRow() const { return mEditListRow; }
    int32_t GetShowAllRow() const { return mShowAllRow; }
    bool IsSpecialRow(int32_t row) const {
        return row >= 0 && (row == mOtherValueRow || row == mEditListRow || row == mShowAllRow);
    }
    /// The entry's row for a value, -1 when the list has none equal to it.
    int32_t FindEntryRow(const Quarn::unistring& value) const;
    /// Above 0 while one of the model's own callbacks runs.
    int32_t GetCallbackDepth() const { return mCallbackDepth; }

private:
    /// Raises the callback depth for the life of one callback.
    struct InCallback {
        explicit InCallback(const OVValueDataListData& model) : depth(model.mCallbackDepth) { ++depth; }
        ~InCallback() { --depth; }
        int32_t& depth;
    };
    Quarn::unistring EntryText(int32_t row) const;

    Quarn::RefCountedObjPtr<Quarn::DBValueListIter> mIter;
    int32_t mEntries{0};
    int32_t mOtherValueRow{-1};
    int32_t mEditListRow{-1};
    int32_t mShowAllRow{-1};
    mutable int32_t mCallbackDepth{0};
};

/// The list control of the drop-down: a child window over a windowless list
/// control. It draws the rows (a separator entry as a line, a scroll bar when
/// not all rows fit), moves the selection with the arrow and paging keys, and
/// tells its drop-down of every other key-down and of each click.
class ValueListCtrlWin : public CWnd {
public:
    static constexpr UINT kListId = 100;
    ValueListCtrlWin(OVValueListPopupWindow_Base& owner, XListDataSpec& model);
    ~ValueListCtrlWin() override;

    BOOL Create(const RECT& rect, HWND parent, bool scrollBar);
    CWinListCtrl& GetList() { return mList; }
    const CWinListCtrl& GetList() const { return mList; }
    int32_t GetRowHeight() const { return mRowHeight; }
    void SetRowHeight(int32_t height) { mRowHeight = std::max(height, 1); }
    void SetTextStyle(const igTextSpan& style) { mStyle = style; }
    /// The first row shown.
    int32_t GetTopRow() const { return mTop; }
    /// The rectangle of a row in the control; false outside its rows.
    bool GetItemRect(int32_t row, RECT& rect) const;
    /// Moves the selection to the row (one row, or from the anchor with Shift)
    /// and scrolls it into view.
    void MoveSelectionTo(int32_t row, bool extend);
    /// Draws the rows the control shows at its size.
    void Paint();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int32_t VisibleRows() const;
    void OnKeyDown(UINT virtualKey);
    void OnClick(int32_t y);

    OVValueListPopupWindow_Base& mOwner;
    CWinListCtrl mList;
    igTextSpan mStyle;
    int32_t mRowHeight{CWinListCtrl::kRowHeight};
    int32_t mTop{0};
    int32_t mAnchor{-1};
    bool mScrollBar{false};
};

/// The drop-down list under a field with a value list, and the type-ahead
/// list of an edit box that completes from one. The active object makes it,
/// shows it and, on a close request, lets it commit and closes it.
class OVValueListPopupWindow_Base : public PopupWindow {
public:
    OVValueListPopupWindow_Base(Quarn::DBValueListIter* iter, ActiveObject& object);
    ~OVValueListPopupWindow_Base() override;

    // PopupWindow.
    void Show(const Quarn::CoordRect& anchor, bool activate) override;
    void Hide(bool flag) override;
    bool IsBusy() const override { return mModel.GetCallbackDepth() > 0; }
    void Refresh() override;
    bool CommitSelection() override;
    /// The exit move; none while the edit-list or the show-all row is chosen.
    int32_t GetExitMove() const override;
    std::vector<DropDownInput> TakePendingInput() override;
    bool IsVisible() const override { return mShown; }
    void SetExitMove(const int32_t& move) override { mExitMove = move; }

    /// Where the list goes (screen pixels): rows from the area's height, at
    /// least 5; as wide as the widest shown value and the anchor; below the
    /// field with a gap of 2, else above it.
    struct Placement {
        RECT rect{};
        int32_t rows{0};
        bool scrollBar{false};
    };
    virtual Placement ComputePlacement(const RECT& area, const RECT& anchor) const;
    virtual bool CreatePopupWindow(const Quarn::CoordRect& anchor, RECT& size, bool& scrollBar) = 0;
    virtual bool CreateListControl(const RECT& size, bool scrollBar) = 0;
    virtual int32_t ComputeRowHeight() const;
    virtual int32_t MeasureWidestItem(int32_t rows) const;
    virtual void FitToRowHeight(const Quarn::CoordRect& anchor) = 0;
    virtual double GetMinimumLineGap() const { return 1.0; }
    virtual int32_t GetScrollBarWidth() const;

    /// The list control through which the active object reads and sets the selection.
    virtual CWinListCtrl* GetListControl() = 0;
    OVValueDataListData& GetModel() { return mModel; }
    const OVValueDataListData& GetModel() const { return mModel; }
    ActiveObject& GetActiveObject() const { return mObject; }
    int32_t GetRowHeight() const { return mRowHeight; }

    /// A close that commits, or one that drops the selection; only a beep
    /// while a script trigger is paused.
    void RequestCommit();
    void RequestCancel();
    /// A key-down the list did not take itself, by its key type; once the
    /// list has asked to close, every key-down is kept for the field.
    void OnListKeyDown(const CWinKeyDownEvent& event);
    /// A character typed into the list: kept for the field, behind the keys
    /// before it, once the list has asked to close; else it does nothing.
    void OnListChar(char16_t unit);
    /// Asked to close at the active object's idle pass; not yet closed.
    bool IsClosePending() const { return mClosePending; }
    /// A click on a row (after the list selected it).
    void OnListClick(bool shift, bool control, bool alt);

protected:
    const igTextSpan& GetTextStyle() const { return mStyle; }
    virtual void DestroyWindows() = 0;
    virtual void FocusListControl() {}
    void SetRowHeightValue(int32_t height) { mRowHeight = height; }
    /// Keeps a copy of the key-down to replay after closing, behind those kept before.
    void KeepEvent(const CWinKeyDownEvent& event);

private:
    ActiveObject& mObject;
    OVValueDataListData mModel;
    igTextSpan mStyle;
    int32_t mRowHeight{0};
    std::vector<DropDownInput> mPendingInput;
    /// The first half of a character beyond U+FFFF, waiting for its second.
    char16_t mHeldHighSurrogate{0};
    bool mClosePending{false};
    int32_t mExitMove{kPopupStay};
    bool mShown{false};
};

/// The drop-down as a child window of the main frame's MDI client, its list
/// control filling it.
class OVValueListPopupWindowWin : public CWnd, public OVValueListPopupWindow_Base {
public:
    OVValueListPopupWindowWin(Quarn::DBValueListIter* iter, ActiveObject& object);
    ~OVValueListPopupWindowWin() override;

    void Redraw(int32_t a, int32_t b) override;
    bool CreatePopupWindow(const Quarn::CoordRect& anchor, RECT& size, bool& scrollBar) override;
    bool CreateListControl(const RECT& size, bool scrollBar) override;
    void FitToRowHeight(const Quarn::CoordRect& anchor) override;
    CWinListCtrl* GetListControl() override { return mListWin ? &mListWin->GetList() : nullptr; }
    ValueListCtrlWin* GetListWindow() const { return mListWin.get(); }

protected:
    void DestroyWindows() override;
    void FocusListControl() override;

private:
    /// The window's rectangle in MDI-client coordinates.
    bool PlaceOnScreen(const Quarn::CoordRect& anchor, RECT& rect, bool& scrollBar) const;
    std::unique_ptr<ValueListCtrlWin> mListWin;
};
