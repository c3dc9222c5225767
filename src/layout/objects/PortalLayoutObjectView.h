#pragma once

#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/LayoutObjectView.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PortalRowView;
namespace Quarn {
class DBRelatedSet;
class PortalLayoutObject;
} // namespace Quarn

/// The view of a portal: one row view per row of the portal's box, each
/// showing the fields of one related record of the window's record, read
/// through the record's related set. Past the related records a portal that
/// may make new ones keeps one add row; the rest stay empty.
class PortalLayoutObjectView : public LayoutObjectView {
public:
    PortalLayoutObjectView(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);
    PortalLayoutObjectView(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey,
                           const Quarn::KTAbstractKey& recordKey, int16_t repetition);
    ~PortalLayoutObjectView() override;

    /// Width of the scroll bar along the right edge of a scrolling portal.
    static constexpr Quarn::Coord kScrollBarWidth = 12;

    /// One field of a row: where it lies in the row and what it shows.
    struct Cell {
        Quarn::CoordRect frame;
        Quarn::unistring text;
        Quarn::KTSerialKey<9> objectKey; ///< the field object shown
        bool entered{false};             ///< the window's active field: its text as typed
    };
    /// What one row shows now.
    struct Row {
        int64_t relatedIndex{0}; ///< the related record's place in the set, from 1; 0 for none
        Quarn::KTSerialKey<9> recordKey;
        bool alternate{false};
        bool addRow{false};
        std::vector<Cell> cells;
    };

    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override {
        if (!GetSelfBlockView() || !IsLayoutModeWindow()) return nullptr;
        return std::make_shared<LayoutObjectImageCacheEntryDelegate>(GetLayoutObject(), this);
    }
    /// Outside layout mode the rows draw the portal's fields themselves.
    bool BuildContainedObjectViews(bool buildFlag, LayoutViewBuilder& builder) override;
    void BuildPortalRows() override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void OnRecordDataChanged() override;
    /// Beyond the messages every object view takes: a change of the record's
    /// data reads the related set again; a follow-up or a new frame binds
    /// the rows again; a reveal scrolls the row the window's active object is
    /// entered at into sight.
    void HandleViewMessage(uint64_t message) override;
    /// Scrolls the least that brings the row of the window's active object,
    /// entered in this portal, into sight; false when there is none to show.
    bool RevealActiveRow();

    /// The row shown in the slot (from 0) now; an empty row past the last slot.
    Row GetRow(int64_t slot);
    int64_t GetSlotCount() const { return int64_t(mRowViews.size()); }
    PortalRowView* GetRowView(int64_t slot) const;
    /// The first related record in sight (from 1).
    int64_t GetFirstVisibleRow();
    /// Scrolls by whole rows (negative: up), within the related records and
    /// the add row; no effect on a portal that does not scroll.
    void ScrollByRows(int64_t rows);
    /// The slot (from 0) under a point of the portal view; -1 outside the rows.
    int64_t SlotAt(Quarn::CoordPoint point) const;
    /// The record number (from 1) of the row last pressed, 0 for none; taking
    /// it clears it, so that each press enters at its own row once.
    void SetClickedRow(int64_t recordNumber) { mClickedRow = recordNumber; }
    int64_t TakeClickedRow() { return std::exchange(mClickedRow, 0); }
    /// The wheel scrolls a scrolling portal by a row a notch (negative turns
    /// downwards), never the window behind it; other portals let it pass.
    bool OnScrollWheel(const ViewEvent& event) override;

    /// The scroll bar's track along the right edge, and its knob (empty when
    /// all the rows are in sight), in the view's coordinates.
    Quarn::CoordRect GetScrollTrackFrame() const;
    Quarn::CoordRect GetScrollKnobFrame();
    /// A press in the scroll bar: above or below the knob it pages by the
    /// portal's rows, on the knob it starts a drag that DragScrollKnob
    /// follows. False outside the scroll bar.
    bool PressScrollBar(Quarn::CoordPoint point);
    void DragScrollKnob(Quarn::CoordPoint point);

    /// Draws the portal again when the window's entry changed since it was
    /// drawn (entered, left, typed into), so that the row typed into shows
    /// the text as typed and the record as saved, or when its scroll bar
    /// would show other rows (another record, a row made or deleted).
    void RedisplayIfEntryChanged();
    /// The hint the next read gives the related set's cursors: the rows in
    /// sight, negative when the last scroll went up.
    int32_t GetRowHint() const;
    /// The related set of the window's record; none in find mode, on no
    /// record, or when the portal's occurrence is not related.
    Quarn::DBRelatedSet* GetRelatedSet();
    Quarn::PortalLayoutObject* GetPortalObject() const;
    /// The record whose related records the portal shows: its row's in a
    /// list, else the window's.
    Quarn::KTSerialKey<9> GetPortalRecordKey() const;
    /// Whether the user may scroll the portal now: a scrolling portal of the
    /// window's current record in browse mode.
    bool MayUserScroll();

    /// What layout mode writes over the rows: the occurrence shown, the rows
    /// from the initial row on, "+" when it scrolls, and its access and
    /// note flags, as "Calls [1..4+]".
    Quarn::unistring GetSummaryText() const;
    /// Whether the portal's style (its own or its theme's) gives the
    /// component a value in the state: the rows take only the looks it gives.
    bool StyleDefines(Quarn::OVStyle::Component component, Quarn::OVStyle::State state);
    /// Whether the style gives the row the window's active object is entered
    /// at a look of its own.
    bool UsesCurrentRowStyle();

    // What assistive tools are told: a table of the portal's rows and objects.
    static constexpr int32_t kPortalViewType = 0;
    int32_t Automation_GetViewType() const { return kPortalViewType; }
    int64_t Automation_GetRowCount() const;
    int64_t Automation_GetColumnCount() const;
    /// The object's name, else "Portal"; the description adds the occurrence.
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationDescriptionAsUTF8String() const;

private:
    /// Gives each row the related record its slot shows now.
    void BindRows(bool reread = false);
    int64_t RowLimit();
    /// The add row's cells: the portal's fields, empty.
    void AddRowCells(Row& row);
    /// Marks the cell the window's active field is typed into in this row.
    void ShowEntry(Row& row);
    uint64_t EntrySignature() const;
    /// What the scroll bar shows: the related rows' count and the first row
    /// in sight, both of the record the window is on.
    uint64_t ScrollBarSignature();

    struct KnobDrag {
        double startY{0};
        int64_t firstRow{1};
    };
    /// The knob's drag under way: where it was pressed and the first row then.
    std::optional<KnobDrag> mKnobDrag;
    std::unique_ptr<Quarn::DBRelatedSet> mRelatedSet;
    std::vector<PortalRowView*> mRowViews;
    /// The direction of the last scroll (down before any): the row hint's sign.
    bool mScrollingDown{true};
    int64_t mClickedRow{0};
    /// The window's entry as the portal was last drawn.
    uint64_t mDrawnEntry{0};
    /// The scroll bar as the portal was last drawn.
    uint64_t mDrawnScrollBar{0};
};
