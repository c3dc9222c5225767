/*
 * Edits list rows, keeps their styles and the selections of the controls showing them in step, and
 * draws a control as a picture. Styles are stored as runs: a run gives the style from its first
 * row up to the next run, and rows before the first run are plain. Inserting, deleting or moving
 * one row changes the runs and the count first, then calls the hook where XListData changes its
 * texts and checks, then shifts each registered control's selection. XStdListPicker moves rows
 * between two lists through these same edits.
 */
#include "platkit/XListData.h"

#include "basekit/ResourceModule.h"
#include "viewkit/RasterGraphics.h"

#include <algorithm>

namespace {

/// The selection after a row went from one place to another (to -1: deleted;
/// from -1: inserted).
std::set<int32_t> Shifted(const std::set<int32_t>& selected, int32_t from, int32_t to) {
    std::set<int32_t> moved;
    for (int32_t row : selected) {
        if (row == from) {
            if (to >= 0) moved.insert(to);
            continue;
        }
        // The row leaves its old place before it enters at `to`. For a move from 1 to 3, row 2
        // becomes 1, row 3 becomes 2, and row 4 drops to 3 and returns to 4.
        int32_t at = row;
        if (from >= 0 && at > from) --at;
        if (to >= 0 && at >= to) ++at;
        moved.insert(at);
    }
    return moved;
}

} // namespace

// Uses Detach and not SetModel, whose call to RemoveListCtrl would erase from mControls while this
// loop walks it.
XListDataSpec::~XListDataSpec() {
    for (CWinListCtrl* control : mControls)
        control->Detach();
}

// A control is listed once at most; listed twice, its selection would be shifted twice for one
// edit.
void XListDataSpec::AddListCtrl(CWinListCtrl* control) {
    if (control && std::find(mControls.begin(), mControls.end(), control) == mControls.end())
        mControls.push_back(control);
}

void XListDataSpec::RemoveListCtrl(CWinListCtrl* control) {
    std::erase(mControls, control);
}

// Works from a copy of the numbers and looks each one up again, so a dependent may remove itself
// or another during the round. The function is copied before the call, so it outlives its own
// entry.
void XListDataSpec::NotifyDependents(XListDataNotification::Type type) {
    std::vector<int32_t> numbers;
    for (const auto& entry : mDependents)
        numbers.push_back(entry.first);
    for (int32_t number : numbers) {
        auto at = std::find_if(mDependents.begin(), mDependents.end(),
                               [&](const auto& entry) { return entry.first == number; });
        if (at == mDependents.end()) continue;
        const Dependent dependent = at->second;
        dependent({type});
    }
}

void XListDataSpec::SetItemCount(int32_t count) {
    mCount = std::max(count, 0);
    std::erase_if(mRuns, [&](const Run& run) { return run.first >= mCount; });
    for (CWinListCtrl* control : mControls)
        std::erase_if(control->mSelected, [&](int32_t row) { return row >= mCount; });
}

// Makes a run begin exactly at `row`, without changing the style of any row. A run at 0 is put in
// first, so the search below always finds a run before `row`. A row at or past the count gets no
// run.
void XListDataSpec::SplitAt(int32_t row) {
    if (mRuns.empty() || mRuns.front().first != 0) mRuns.insert(mRuns.begin(), Run{0, {}});
    if (row <= 0 || row >= mCount) return;
    auto after = std::upper_bound(mRuns.begin(), mRuns.end(), row, [](int32_t r, const Run& run) { return r < run.first; });
    if (std::prev(after)->first == row) return;
    mRuns.insert(after, Run{row, std::prev(after)->style});
}

void XListDataSpec::Merge() {
    std::vector<Run> merged;
    for (const Run& run : mRuns) {
        if (run.first >= mCount) continue;
        if (!merged.empty() && merged.back().first == run.first)
            merged.back() = run;
        else if (merged.empty() || !(merged.back().style == run.style))
            merged.push_back(run);
    }
    // Rows before the first run have the plain style: a plain first run says nothing.
    if (!merged.empty() && merged.front().first == 0 && merged.front().style == CWinListCtrlStyle{})
        merged.erase(merged.begin());
    mRuns = std::move(merged);
}

// Starts a run only where the style changes. With 6 rows and the styles plain, X, X, Y, the runs
// are 1:X, 3:Y and 4:plain; the last keeps Y from spreading over the rows that were given no
// style. Styles beyond the count are ignored.
void XListDataSpec::SetItemStyles(const std::vector<CWinListCtrlStyle>& styles) {
    mRuns.clear();
    CWinListCtrlStyle previous{};
    const int32_t given = static_cast<int32_t>(std::min<size_t>(styles.size(), size_t(std::max(mCount, 0))));
    for (int32_t row = 0; row < given; ++row) {
        if (styles[size_t(row)] == previous) continue;
        previous = styles[size_t(row)];
        mRuns.push_back(Run{row, previous});
    }
    if (given < mCount && !(previous == CWinListCtrlStyle{})) mRuns.push_back(Run{given, {}});
}

CWinListCtrlStyle XListDataSpec::GetItemStyle(int32_t row) const {
    if (row < 0 || row >= mCount) return {};
    // Finds the first run that starts after the row; the one before it covers the row. With no run
    // before it, the row is plain.
    auto after = std::upper_bound(mRuns.begin(), mRuns.end(), row, [](int32_t r, const Run& run) { return r < run.first; });
    return after == mRuns.begin() ? CWinListCtrlStyle{} : std::prev(after)->style;
}

bool XListDataSpec::SetItemStyle(int32_t row, CWinListCtrlStyle style) {
    if (row < 0 || row >= mCount) return false;
    // The two splits give the row a run of its own: setting row 2 of a run 0:A to B leaves 0:A,
    // 2:B, 3:A.
    SplitAt(row);
    SplitAt(row + 1);
    for (Run& run : mRuns)
        if (run.first == row) run.style = style;
    Merge();
    return true;
}

void XListDataSpec::AddRow(int32_t row, CWinListCtrlStyle style) {
    // The row now at `row` and those after it move on, each keeping its style.
    SplitAt(row);
    for (Run& run : mRuns)
        if (run.first >= row) ++run.first;
    // The count must grow before Merge, which drops runs at or past it; otherwise the style of a
    // row added at the end would be lost.
    ++mCount;
    mRuns.insert(std::upper_bound(mRuns.begin(), mRuns.end(), row,
                                  [](int32_t r, const Run& run) { return r < run.first; }),
                 Run{row, style});
    Merge();
}

void XListDataSpec::RemoveRow(int32_t row) {
    SplitAt(row);
    // Without this split, erasing the run at `row` would also take the style from the rows after
    // it. Removing row 5 from 0:A, 5:B leaves 0:A, 5:B as long as rows of B remain.
    SplitAt(row + 1);
    std::erase_if(mRuns, [&](const Run& run) { return run.first == row; });
    for (Run& run : mRuns)
        if (run.first > row) --run.first;
    --mCount;
    Merge();
}

int32_t XListDataSpec::InsertItem(int32_t row, CWinListCtrlStyle style) {
    // A row equal to the count is allowed and appends.
    if (row < 0 || row > mCount) return -1;
    AddRow(row, style);
    OnRowInserted(row);
    for (CWinListCtrl* control : mControls)
        control->mSelected = Shifted(control->mSelected, -1, row);
    return row;
}

bool XListDataSpec::DeleteItem(int32_t row) {
    if (row < 0 || row >= mCount) return false;
    RemoveRow(row);
    OnRowDeleted(row);
    for (CWinListCtrl* control : mControls)
        control->mSelected = Shifted(control->mSelected, row, -1);
    return true;
}

void XListDataSpec::DeleteAllItems() {
    mRuns.clear();
    // Goes from the last row down, so each number still names an existing row when its hook runs.
    // The count stays at its old value until the hooks are done.
    for (int32_t row = mCount - 1; row >= 0; --row)
        OnRowDeleted(row);
    mCount = 0;
    for (CWinListCtrl* control : mControls)
        control->mSelected.clear();
}

bool XListDataSpec::MoveItem(int32_t from, int32_t to) {
    if (from < 0 || from >= mCount || to < 0 || to >= mCount) return false;
    if (from == to) return true;
    // Read before RemoveRow, which discards the row's style. `to` is the row's final place,
    // counted after it has been taken out.
    const CWinListCtrlStyle style = GetItemStyle(from);
    RemoveRow(from);
    AddRow(to, style);
    OnRowMoved(from, to);
    for (CWinListCtrl* control : mControls)
        control->mSelected = Shifted(control->mSelected, from, to);
    NotifyDependents(XListDataNotification::kRowsMoved);
    return true;
}

int32_t XListData::InsertItem(int32_t row, const Quarn::unistring& text, int32_t, CWinListCtrlStyle style) {
    // The hook receives only the row number, so the text waits here until OnRowInserted takes it.
    mPendingText = text;
    return XListDataSpec::InsertItem(row, style);
}

Quarn::unistring XListData::GetItemText(int32_t row, int32_t subItem) const {
    if (row < 0 || row >= GetItemCount() || subItem != 0) return {};
    return mTexts[size_t(row)];
}

bool XListData::SetItemText(int32_t row, int32_t subItem, const Quarn::unistring& text) {
    if (row < 0 || row >= GetItemCount() || subItem != 0) return false;
    mTexts[size_t(row)] = text;
    return true;
}

void XListData::OnRowInserted(int32_t row) {
    mTexts.insert(mTexts.begin() + row, std::move(mPendingText));
    mChecks.insert(mChecks.begin() + row, false);
    mPendingText.clear();
}

void XListData::OnRowDeleted(int32_t row) {
    mTexts.erase(mTexts.begin() + row);
    mChecks.erase(mChecks.begin() + row);
}

void XListData::OnRowMoved(int32_t from, int32_t to) {
    Quarn::unistring text = std::move(mTexts[size_t(from)]);
    bool check = mChecks[size_t(from)];
    // Erases before inserting, because `to` counts the rows without the moved one, as in MoveItem.
    mTexts.erase(mTexts.begin() + from);
    mChecks.erase(mChecks.begin() + from);
    mTexts.insert(mTexts.begin() + to, std::move(text));
    mChecks.insert(mChecks.begin() + to, check);
}

bool XImageList::AddResourceImage(uint32_t number) {
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* bytes = module ? module->Find(Quarn::ResourceModule::Kind::kImage, 0, number) : nullptr;
    IImage::Ptr image = bytes ? IImage::CreateFromEncodedRawBits(bytes->data(), bytes->size()) : IImage::Ptr();
    // A refused image takes no place in the list, so the next one accepted gets the index it would
    // have had.
    if (!image || image->GetWidth() != kSide || image->GetHeight() != kSide) return false;
    mImages.push_back(std::move(image));
    return true;
}

const IImage* XImageList::GetImage(int32_t index) const {
    return index >= 0 && index < GetImageCount() ? mImages[static_cast<size_t>(index)].get() : nullptr;
}

IImage::Ptr CWinListCtrl::DrawPicture(int width) const {
    const int32_t rows = GetItemCount();
    const int32_t titleRows = mColumnTitles.empty() ? 0 : 1;
    // The height is worked out in 64 bits so that a huge row count cannot overflow before it is
    // compared with the limit.
    if (rows + titleRows <= 0 || width <= 0 || int64_t(rows + titleRows) * kRowHeight > IImage::kMaxSide)
        return nullptr;
    IImage::Ptr picture = IImage::CreateWithSize(width, (rows + titleRows) * kRowHeight);
    if (!picture) return nullptr;
    // Fixed columns keep their widths; the filler column has the rest.
    int32_t fixed = 0;
    for (int32_t w : mColumnWidths)
        fixed += std::max(w, 0);
    std::vector<int32_t> widths;
    // A width of 0 or less marks the filler. At width 300 with columns 80, 0 and 60, the fixed
    // ones take 140 and the filler gets 160.
    for (int32_t w : mColumnWidths)
        widths.push_back(w > 0 ? w : std::max(width - fixed, 0));
    constexpr double kFontSize = 11;
    RasterGraphics g(picture.get());
    g.SetFillColor({1, 1, 1, 1});
    g.FillRect({0, 0, Quarn::Coord(width), Quarn::Coord((rows + titleRows) * kRowHeight)});
    if (titleRows) {
        g.SetFillColor({0.92f, 0.92f, 0.92f, 1});
        g.FillRect({0, 0, Quarn::Coord(width), Quarn::Coord(kRowHeight)});
        double left = 0;
        for (size_t column = 0; column < widths.size(); ++column) {
            const Quarn::CoordRect cell{left, 0, Quarn::Coord(widths[column]), Quarn::Coord(kRowHeight)};
            left += widths[column];
            if (cell.width <= 0 || column >= mColumnTitles.size()) continue;
            g.SaveState();
            // The clip keeps a long title out of the next column; RestoreState lifts it again.
            g.ClipToRect(cell);
            g.SetFillColor({0.55f, 0.55f, 0.55f, 1});
            // Each title but the first has a line on its left.
            if (column > 0) g.FillRect({cell.x, 2, 1, Quarn::Coord(kRowHeight - 4)});
            g.SetFillColor({0, 0, 0, 1});
            g.DrawText(mColumnTitles[column], {cell.x + 4, kRowHeight / 2.0 + kFontSize * 0.35}, kFontSize);
            g.RestoreState();
        }
    }
    for (int32_t row = 0; row < rows; ++row) {
        const double top = double(row + titleRows) * kRowHeight;
        // The selection colour is filled first so that images and text are drawn over it.
        if (IsItemSelected(row)) {
            g.SetFillColor({0.80f, 0.86f, 0.96f, 1});
            g.FillRect({0, top, Quarn::Coord(width), Quarn::Coord(kRowHeight)});
        }
        double left = 0;
        for (size_t column = 0; column < widths.size(); ++column) {
            const Quarn::CoordRect cell{left, top, Quarn::Coord(widths[column]), Quarn::Coord(kRowHeight)};
            left += widths[column];
            if (cell.width <= 0) continue;
            g.SaveState();
            g.ClipToRect(cell);
            double textLeft = cell.x + 2;
            const int32_t subItem = GetColumnSubItem(column);
            // A row inside a folder starts further right in the first column.
            if (column == 0) textLeft += mModel->GetItemStyle(row).indent;
            if (const IImage* image = mImages ? mImages->GetImage(mModel->GetItemImage(row, subItem)) : nullptr) {
                const double inset = (kRowHeight - XImageList::kSide) / 2.0;
                g.DrawImage(image, {textLeft, top + inset, XImageList::kSide, XImageList::kSide});
                // Only a row with an image moves its text right; without one the text starts where
                // the image would have.
                textLeft += XImageList::kSide + 3;
            }
            const Quarn::unistring text = mModel->GetItemText(row, subItem);
            if (!text.empty()) {
                g.SetFillColor({0, 0, 0, 1});
                g.DrawText(text, {textLeft, top + kRowHeight / 2.0 + kFontSize * 0.35}, kFontSize);
            }
            g.RestoreState();
        }
    }
    return picture;
}

CWinListCtrl::CWinListCtrl(XListDataSpec* model) : mModel(model) {
    if (mModel) mModel->AddListCtrl(this);
}

// Unregisters, so the model keeps no pointer to a control that is gone.
CWinListCtrl::~CWinListCtrl() {
    if (mModel) mModel->RemoveListCtrl(this);
}

void CWinListCtrl::SetModel(XListDataSpec* model) {
    if (model == mModel) return;
    if (mModel) mModel->RemoveListCtrl(this);
    mModel = model;
    // The selected numbers belong to the old model's rows and mean nothing in the new one.
    mSelected.clear();
    if (mModel) mModel->AddListCtrl(this);
}

// Starting from -1 and passing each answer back walks the selection in rising order: with rows 2
// and 5 selected it gives 2, 5, then -1.
int32_t CWinListCtrl::GetNextSelection(int32_t after) const {
    auto next = mSelected.upper_bound(after);
    return next == mSelected.end() ? -1 : *next;
}

void CWinListCtrl::SelectItem(int32_t row, bool select, bool add) {
    if (row < 0 || row >= GetItemCount()) return;
    // `add` matters only when selecting; deselecting leaves the other rows as they are.
    if (select && !add) mSelected.clear();
    if (select)
        mSelected.insert(row);
    else
        mSelected.erase(row);
}

void XStdListPicker::Transfer(bool back, bool all) {
    if (!mSource || !mDestination || !mSourceList || !mDestinationList) return;
    XListData& from = back ? *mDestination : *mSource;
    XListData& to = back ? *mSource : *mDestination;
    CWinListCtrl& fromList = back ? *mDestinationList : *mSourceList;
    CWinListCtrl& toList = back ? *mSourceList : *mDestinationList;
    // The row numbers are gathered before either list changes, and the texts and styles are copied
    // over before anything is deleted.
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < from.GetItemCount(); ++row)
        if (all || fromList.IsItemSelected(row)) rows.push_back(row);
    toList.SelectNone();
    // In their order; the moved rows end selected where they went.
    for (int32_t row : rows) {
        int32_t made = to.InsertItem(to.GetItemCount(), from.GetItemText(row, 0), -2, from.GetItemStyle(row));
        toList.SelectItem(made, true, true);
    }
    // Deletes from the highest row down so the remaining numbers stay right: with rows 1 and 3,
    // deleting 1 first would turn 3 into 2.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        from.DeleteItem(*row);
    UpdateButtons();
}

bool XDropListCtl::SetSelection(int32_t row) {
    // Here -1 is accepted and means no selection; any other number outside the list is refused and
    // the old selection stays.
    if (row < -1 || row >= GetItemCount()) return false;
    mSelection = row;
    return true;
}

Quarn::unistring XDropListCtl::GetItemText(int32_t row) const {
    return row >= 0 && row < GetItemCount() ? mItems[size_t(row)] : Quarn::unistring();
}
