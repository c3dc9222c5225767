#pragma once

#include "basekit/Coord.h"
#include "constants/TableViewColumns.h"
#include "ovengine/SelectedFieldList.h"
#include "layout/window/DSActiveObjectBase.h"
#include "ovengine/OVStyle.h"
#include "ovengine/OVWindowModel.h"
#include "win/WinUser.h"

#include <cstdint>
#include <memory>
#include <optional>

class CVColumnHeaderView;
class CVPreviewDisplay;
class DSDocPreviewControllerBase;
class IDocPreviewController;
class IGraphics;
class ISelectionViewManager;
class IView;
struct TextInput;
class LayoutObjectRenderProxyManager;
class LayoutViewController;
class ScrollView;
class SharedToolState;
class WindowRefreshCoordinator;
struct ViewEvent;
namespace Quarn {
class DBFieldSpec;
class LayoutObject;
class ParagraphStyle;
} // namespace Quarn

/// Gives text code the graphics it measures with; the window supplies it.
class ITextReferenceIGraphicsProvider {
public:
    virtual ~ITextReferenceIGraphicsProvider() = default;
};

/// The shared client tier's document window over the engine's window model:
/// what every platform's window adds to the model (the refresh coordinator,
/// the table view's sort indicators, columns and column editing, the anchoring
/// pass) and the operations through which shared code asks the platform window
/// for its controllers, managers, tools and drawing context. The base answers
/// them neutrally; the document window answers for real.
class DSDocWindow : public Quarn::OVWindowModel, public ITextReferenceIGraphicsProvider {
public:
    /// Anchoring flags of a layout object (Quarn::LayoutObject::AnchorFlags).
    static constexpr uint32_t kFixedObject = 0x30000000;
    /// An object skipped by the table view's columns, and one whose column cannot be edited.
    static constexpr uint32_t kHiddenInTableViewFlag = 0x4000000;
    static constexpr uint32_t kNotEditableInTableViewFlag = 0x1000;
    /// Text preference bits that give the line-break option.
    static constexpr uint32_t kLineBreakBitA = 0x1;
    static constexpr uint32_t kLineBreakBitB = 0x2;
    /// Sort indicators of a table-view column.
    enum SortIndicator : int32_t {
        kSortAscending = 0,
        kSortDescending = 1,
        kSortCustomAscending = 2,
        kSortCustomDescending = 3,
        kNoSortIndicator = 4,
    };
    /// Pending-update bits: work recorded now and performed in a later pass.
    static constexpr uint32_t kPendingTextRuler = 0x2;
    static constexpr uint32_t kPendingWindowMoved = 0x4;
    static constexpr uint32_t kPendingFullStatusRefresh = 0x10;
    static constexpr uint32_t kPendingFormattingBar = 0x20;
    static constexpr uint32_t kPendingDeferredStatusRefresh = 0x40;
    static constexpr uint32_t kPendingRecordStateRefresh = 0x80;
    static constexpr uint32_t kPendingRowGutter = 0x100;
    static constexpr uint32_t kPendingPartialStatusRefresh = 0x200;

    DSDocWindow(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& layoutKey, const Quarn::unistring* name,
                const Quarn::CoordRect* rect, uint32_t windowId, uint32_t flags);
    /// A new window opened from the source; it takes over the source's subclass value.
    DSDocWindow(const DSDocWindow& source, const Quarn::KTAbstractKey& layoutKey, const Quarn::unistring* name,
                const Quarn::CoordRect* rect, uint32_t windowId, uint32_t flags);
    ~DSDocWindow() override;

    // Engine operations the base answers.
    void OnLayoutChange(bool switched) override;
    void RevealCurrentRow() override;
    Quarn::DBError SetUserMode(int32_t mode, bool commit = true, bool notify = true) override;
    /// The active object when it is one of this tier's; none otherwise.
    DSActiveObjectBase* GetActiveObject() const override;
    void MarkRefreshed() override;
    void SnapHeightToPhysicalPixels(Quarn::Coord& height) override;
    void OnObjectDataInvalid(bool ignore) override;

    /// The text engine's line-break option (0-3) from the file's text preferences.
    int32_t GetLineBreakOption() const;
    /// The width the layout's content is drawn at; kept until the layout, the
    /// mode or the autoresize size changes, and measured anew in layout mode.
    Quarn::Coord GetLayoutContentWidth();
    SortIndicator GetSortIndicator(const Quarn::DBFieldSpec& field) const;
    /// The name of the picture of the field's sort indicator; empty for none.
    Quarn::unistring GetSortIndicatorName(const Quarn::DBFieldSpec& field) const;
    static Quarn::unistring GetSortIndicatorName(SortIndicator indicator);
    Quarn::Coord GetTableHeaderSize() const;
    /// An engine data-change notice, for the refresh coordinator.
    void NoteDataChange(int32_t change, const Quarn::KTAbstractKey& tableKey, const Quarn::KTAbstractKey& recordKey,
                        const Quarn::DBFieldSpec& field);
    /// The preview controller of printing code, made on first use.
    DSDocPreviewControllerBase& GetPreviewController();
    /// After the layout's autoresize size was set: `kind` is what setting it
    /// answered (Quarn::OVLayout::AutoresizeResult).
    void UpdateAnchoredObjects(int32_t kind);

    WindowRefreshCoordinator& GetRefreshCoordinator() const { return *mRefreshCoordinator; }
    /// The table view's column editing state; the table-view editing code sets it.
    FieldEditState& GetFieldEditState() { return mFieldEdit; }
    const FieldEditState& GetFieldEditState() const { return mFieldEdit; }
    /// The fields of the table view's selected columns, kept by field so that
    /// a rebuild of the layout's objects can put the selection back.
    Quarn::SelectedFieldList& GetTableViewFieldSelection() { return mTableViewSelection; }
    const Quarn::KTSerialKey<9>& GetEditedColumnObjectKey() const { return mEditedColumnObjectKey; }
    void SetEditedColumnObjectKey(const Quarn::KTAbstractKey& key) { mEditedColumnObjectKey = key; }
    uint32_t GetSubclassValue() const { return mSubclassValue; }
    void SetSubclassValue(uint32_t value) { mSubclassValue = value; }

    // The platform window's operations; the base answers neutrally.
    virtual void UpdateAutoresizeSize(bool quiet);
    virtual bool IsVisible() const { return true; }
    virtual LayoutViewController* GetLayoutViewController() const { return nullptr; }
    virtual void NotifyChartRenderer(int32_t a, int32_t b, int32_t c);
    virtual void UpdateViewsIfNeeded() {}
    virtual bool IsViewRebuildPending() const { return false; }
    virtual bool GetProxyStateFlag() const { return false; }
    virtual int32_t GetCurrentTool() const { return 0; }
    virtual void SetCurrentTool(int32_t /*tool*/, bool /*sticky*/) {}
    virtual void SetCurrentToolState(int32_t /*tool*/, bool /*sticky*/) {}
    virtual bool GetStatusModelState() const { return false; }
    virtual void NotifyStatusArea(int32_t /*value*/) {}
    virtual SharedToolState* GetSharedToolState() const { return nullptr; }
    virtual ISelectionViewManager* GetSelectionViewManagerInterface() const { return nullptr; }
    virtual LayoutObjectRenderProxyManager* GetRenderProxyManager() const { return nullptr; }
    virtual LayoutObjectRenderProxyManager* GetPreviewRenderProxyManager() const { return nullptr; }
    virtual void ReapplyZoomAndScroll() {}
    virtual void ReservedHook(int64_t /*a*/, int64_t /*b*/) {}
    virtual void ShowObjectContextMenu(IView* /*view*/, int32_t /*part*/) {}
    virtual void ShowContextMenuAt(Quarn::CoordPoint /*point*/, int32_t /*partIndex*/) {}
    /// The layout-mode menu of the object the view shows, at a point in the view's coordinates.
    virtual void ShowLayoutObjectContextMenu(IView* /*view*/, Quarn::CoordPoint /*location*/) {}
    virtual void SetDragAnchorPoint(Quarn::CoordPoint /*point*/) {}
    virtual void SetDragState(bool /*value*/) {}
    virtual Quarn::Coord GetChromeBarHeight() const { return 20.0; }
    virtual bool CanCreateRecordInTableView() const { return false; }
    virtual bool SuppressesNewFieldColumn() const { return false; }
    virtual void HandleColumnHeaderEvent(IView* /*view*/, const ViewEvent& /*event*/) {}
    virtual void HandleColumnHeaderMenuEvent(IView* /*view*/, const ViewEvent& /*event*/) {}
    virtual CVColumnHeaderView* CreateColumnHeaderView() { return nullptr; }
    /// Column changes from the headers, stored with the layout at once: the
    /// selected columns move before or after the key's column; the key's
    /// column (the no-object key: every selected one) takes the width.
    /// False when nothing was stored; the window that cannot store layouts
    /// stores nothing.
    virtual bool ReorderTableViewColumns(const Quarn::KTAbstractKey& /*key*/, bool /*before*/) { return false; }
    virtual bool ResizeTableViewColumns(Quarn::Coord /*width*/, const Quarn::KTAbstractKey& /*key*/) { return false; }
    virtual Quarn::OVStyle::Color GetTableViewBackgroundColor() { return Quarn::OVStyle::kNoColor; }
    /// The colour a table view lies on; no colour for a window that keeps none.
    virtual void GetBodyBackgroundColor(Quarn::OVStyle::Color& colour) { colour = Quarn::OVStyle::kNoColor; }
    virtual void GetPrintMargins(Quarn::CoordRect& /*rect*/) const {}
    virtual void GetPrintableArea(Quarn::CoordRect& /*rect*/) const {}
    /// Whether the view is the active object's view or one of the layout-object
    /// views it lies in, for the record and row being edited.
    virtual bool IsActiveObjectOrAncestorView(IView* view) const;
    virtual IView* GetActiveObjectView() const { return nullptr; }
    virtual ScrollView* GetScrollView() const { return nullptr; }
    virtual IView* GetHeaderViewRoot() const { return nullptr; }
    virtual IView* GetFooterViewRoot() const { return nullptr; }
    virtual IView* GetTopNavigationViewRoot() const { return nullptr; }
    virtual IView* GetBottomNavigationViewRoot() const { return nullptr; }
    virtual bool HasModelessDialog() const { return false; }
    virtual bool IsFrontWindow() const { return false; }
    virtual void ClampRectToScreen(Quarn::CoordRect& /*rect*/) const {}
    /// Scroll requests: 1 home, 2 end, 3 page up, 4 page down, 5 to the active object.
    virtual void ScrollWindow(int32_t /*kind*/) {}
    virtual Quarn::CoordRect GetVisibleContentOrigin() const { return {}; }
    virtual void UpdateDocumentBounds(bool /*flag*/) {}
    virtual void RefreshGutter() {}
    virtual Quarn::CoordRect GetScrollerBounds() const { return {}; }
    virtual void BuildColumnList(TableViewColumnList& list);
    virtual IDocPreviewController* GetActivePreviewController() { return nullptr; }
    /// In preview the layout view shows the page's paper instead of the
    /// layout's parts; the view is sized to the paper. Nothing here.
    virtual void BuildPreviewViews(IView& /*layoutView*/) {}
    /// The page number page-number symbols show while a page prints; 0 otherwise.
    int32_t GetPrintPageCounter() const { return mPrintPageCounter; }
    void SetPrintPageCounter(int32_t page) { mPrintPageCounter = page; }
    virtual void FlushPortalUpdatesAndActivate(IView* /*view*/) {}
    virtual void ActivateTextHost(IView* /*view*/) {}
    virtual IGraphics* GetDrawingGraphics() const { return nullptr; }
    virtual void SetDrawingGraphics(IGraphics* /*graphics*/) {}

    // What the table view's commands and title editing ask of the window.
    /// Whether the window types through the touch keyboard; none here.
    virtual bool IsTouchKeyboardEnabled() const { return false; }

    // What the layout's object views ask of the window's entry.
    /// Performs a button's action (its script step) through the window's
    /// entry; refused by a window without one.
    virtual Quarn::DBError PerformButtonAction(const Quarn::LayoutObject& /*button*/) {
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    }

    // What field entry asks of the platform window; the base answers neutrally.
    /// Continue, as the Enter keys give it while a script waits and in find
    /// mode: the entry is left and its field committed. 3 (not available) here.
    virtual Quarn::DBError ContinueFromEntry(bool constrain, bool extend);
    /// Browse and find: the current record's offset and the found count;
    /// preview: the page shown and the page count. Both left here.
    virtual void GetRecordPosition(int64_t& /*current*/, int64_t& /*total*/) const {}
    /// Goes to the record (browse, find) or page (preview); errors are
    /// reported. 3 (not available) here.
    virtual Quarn::DBError GotoRecordOrPage(int64_t target, bool clampToLast);
    /// Whether the view lies in the window's text ruler, which edits the
    /// paragraphs of the text being typed into.
    virtual bool IsInTextRuler(IView* /*view*/) const { return false; }
    /// The screen point of a point of one of the window's top-level views;
    /// false when that view has no place on screen.
    virtual bool MapTopLevelToScreen(IView* /*topLevel*/, Quarn::CoordPoint /*local*/,
                                     Quarn::CoordPoint& /*screen*/) const {
        return false;
    }
    /// The window the input method talks to; none here.
    virtual HWND GetInputMethodWindow() const { return nullptr; }
    /// Ends the input method's composition in progress with its text.
    virtual void CompleteInputComposition() {}
    /// Typing and keys as the window takes them from its host.
    virtual void InsertText(const TextInput& /*input*/) {}
    virtual bool OnKeyDown(const ViewEvent& /*event*/) { return false; }
    /// Whether the active object edits text.
    virtual bool HasActiveText() const { return false; }
    /// The column title being typed renames its field, or is left as it was.
    virtual Quarn::DBError RenameFieldFromColumnTitle(bool /*commit*/) { return {}; }
    /// The paragraph settings of the text object edited in place in layout
    /// mode; false (nothing changed) when no such text is edited.
    virtual bool GetLayoutTextParagraphs(Quarn::ParagraphStyle& /*style*/) const { return false; }
    virtual bool ApplyLayoutTextParagraphs(const Quarn::ParagraphStyle& /*style*/) { return false; }
    /// The view that text is laid out in; none when no such text is edited.
    virtual IView* GetLayoutTextParagraphsView() const { return nullptr; }
    /// The selection's properties are analysed afresh when next read.
    virtual void MarkSelectionPropsStale() {}
    /// Marks the status area for a full refresh; whether the window is initialised.
    virtual bool InvalidateStatusArea() { return false; }
    virtual void InvalidateColumnHeaders() {}
    virtual void UpdateRulers() {}

    // What printing asks of the platform window; the base answers neutrally.
    /// Where the last context click fell, for the commands of its menu.
    virtual void SetLastClickPoint(Quarn::CoordPoint /*point*/) {}
    /// The view showing the preview's paper, while there is one.
    CVPreviewDisplay* GetPreviewDisplay() const { return mPreviewDisplay; }
    void SetPreviewDisplay(CVPreviewDisplay* display) { mPreviewDisplay = display; }
    /// The autoresize size is measured again at the next update.
    void SetNeedsAutoresize() { mNeedsAutoresize = true; }
    bool NeedsAutoresize() const { return mNeedsAutoresize; }

    // Deferred updates: the entry records them, the platform window performs them.
    uint32_t GetPendingUpdates() const { return mPendingUpdates; }
    void SetPendingUpdates(uint32_t bits) { mPendingUpdates |= bits; }
    void ClearPendingUpdates(uint32_t bits) { mPendingUpdates &= ~bits; }
    /// The horizontal ruler shows and edits the paragraphs of the text being edited.
    bool IsTextRulerLive() const { return mTextRulerLive; }
    void SetTextRulerLive(bool live) { mTextRulerLive = live; }

protected:
    uint32_t mPendingUpdates{0};
    bool mTextRulerLive{false};
    CVPreviewDisplay* mPreviewDisplay{nullptr};
    bool mNeedsAutoresize{false};

    /// The object view under which each object of the layout is reached, for
    /// the anchoring pass; walked depth first, never deeper than the object
    /// store's nesting limit.
    void VisitAnchoredObjects(const Quarn::KTAbstractKey& parentKey, uint32_t parentFlags, bool force,
                              LayoutObjectRenderProxyManager& manager, size_t depth = 0);

private:
    FieldEditState mFieldEdit;
    Quarn::SelectedFieldList mTableViewSelection;
    Quarn::KTSerialKey<9> mEditedColumnObjectKey;
    std::unique_ptr<WindowRefreshCoordinator> mRefreshCoordinator;
    uint32_t mSubclassValue{0};
    std::unique_ptr<DSDocPreviewControllerBase> mPreviewController;
    int32_t mPrintPageCounter{0};
    std::optional<Quarn::Coord> mLayoutContentWidth;
};
