#pragma once

#include "docwindow/OVDocWindowProxy.h"
#include "docwindow/WindowStatus.h"
#include "layout/window/DSDocWindow.h"
#include "win/WinGdi.h"
#include "win/WinUser.h"

#include <cstdint>
#include <functional>
#include <memory>

class DocViewController;
class DocWinControllerWin32;
class DocWindowOperations;
class DocWindowPropMgr;
class LMU_CommandFactory;
class LayoutObjectView;
class OVContentViewController;
class OVDocFrameWnd;
class CVPreviewDisplay;
class PopoverLayoutObjectView;
class ProDocPreviewControllerWin;
class ProLayoutObjectRenderProxyManager;
class ScrollerViewController;
class SelectionPropMgr;
class TSelectionAttrs;
class SelectionViewManager;
class XMLWindow;

/// The document window: one per open window of a database file. It is the
/// engine's window model itself, realised as an MDI child window of the main
/// frame; it owns the window's controllers, status area, property managers,
/// render-proxy managers and window operations, and answers the engine's
/// operations on the window.
class OVDocWindow : public DSDocWindow, public OVDocWindowProxy {
public:
    /// The kind of a data change that touches many records at once.
    static constexpr uint32_t kChangeKindMask = 0x700;
    static constexpr uint32_t kChangeKindMany = 0x400;
    /// Construction flag: the window is not to be made for kiosk mode.
    static constexpr uint32_t kNoKioskFlag = 0x4;
    /// Advanced window style: script-driven interface updates follow the window.
    static constexpr uint32_t kScriptedInterfaceStyle = 4;
    /// Window flags: rulers shown in layout mode, the status area shown, the zoom
    /// and the status area locked by a script.
    static constexpr uint32_t kLayoutRulersFlag = 0x10;
    static constexpr uint32_t kStatusAreaFlag = 0x80;
    static constexpr uint32_t kZoomLockedFlag = 0x8000000;
    static constexpr uint32_t kStatusLockedFlag = 0x1000000;
    static constexpr uint32_t kFormattingBarFlag = 0x20000;
    static constexpr uint32_t kLayoutFormattingBarFlag = 0x80000;
    static constexpr uint32_t kNoFormattingBarFlag = 0x40000000;
    /// The layout tool of the shared format painter, and the kind of an active field.
    static constexpr int32_t kFormatPainterTool = 11;
    static constexpr int32_t kFieldKind = 1;
    /// Window flag: the platform window was maximized.
    static constexpr uint32_t kMaximizedFlag = 0x200000;
    /// Window flag: the window shows the file's data in the system's formats.
    static constexpr uint32_t kSystemFormatsFlag = 0x40000;
    /// Window flag: the foreign-formats question is still to be asked.
    static constexpr uint32_t kAskFormatsFlag = 0x2000000;
    /// Document preference: the file asks whether to use the system's formats.
    static constexpr uint32_t kAskFormatsPreference = 512;
    /// The file's formats give way to the system's in every window.
    static constexpr uint32_t kSystemFormatsPreference = 1024;
    /// Format menu and its Use System Formats item.
    static constexpr int kFormatMenuId = 6;
    static constexpr uint32_t kUseSystemFormatsCommand = 50201;
    /// A fitted rectangle must overlap the default rectangle by more than this
    /// in both directions, or the default rectangle replaces it.
    static constexpr Quarn::Coord kMinimumOverlap{32};

    OVDocWindow(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& layoutKey, const Quarn::unistring* name,
                const Quarn::CoordRect* rect, uint32_t windowId, uint32_t flags = 0);
    /// A new window copied from the source window.
    OVDocWindow(const OVDocWindow& source, const Quarn::KTAbstractKey& layoutKey, const Quarn::unistring* name,
                const Quarn::CoordRect* rect, uint32_t windowId, uint32_t flags = 0);
    ~OVDocWindow() override;

    // Engine operations.
    Quarn::DBError Init() override;
    void ShowWindow() override;
    void HideWindow() override;
    void MinimizeWindow() override;
    bool IsDocumentModal() const override { return false; }
    void SetScaleFactor(double factor) override;
    void ReapplyZoomAndScroll() override;
    Quarn::DBError ExitMode(int32_t newMode) override;
    /// The engine's close (the entry saved, the record committed); with the
    /// file's last window the file prepares to close. The first error keeps
    /// the window open and is the result.
    Quarn::DBError OnCloseWindow() override;
    /// The engine's deletes; a popover open over the record that went closes.
    Quarn::DBError DeleteRow(bool confirm) override;
    Quarn::DBError DeleteAllRows(bool confirm) override;
    void OnModeChange(int32_t oldMode) override;
    /// The find alert for the query errors; the error becomes the answer.
    void ConfirmQueryResult(Quarn::DBError& error) override;
    void OnRecordsFound() override;
    void OnWindowNameChange() override;
    void OnIdle(bool busy) override;
    void RefreshWindow(bool a, bool b, bool c) override;
    void OnDataChange(uint32_t changeFlags, const Quarn::KTAbstractKey& tableKey,
                      const std::vector<Quarn::KTSerialKey<9>>& records) override;
    void OnDataChange(uint32_t changeFlags, const Quarn::KTAbstractKey& tableKey,
                      const Quarn::KTAbstractKey& recordKey) override;
    void OnFieldDataChange(uint32_t changeFlags, const Quarn::KTAbstractKey& tableKey,
                           const Quarn::KTAbstractKey& recordKey, const Quarn::DBFieldSpec& field) override;
    void OnRowCountChange(Quarn::DBRowSet* rowSet) override;
    void OnRowSetChange(Quarn::DBRowSet* rowSet, int32_t a, bool reselect) override;
    void OnRowSelectionChange(int32_t a, int32_t b, const Quarn::KTAbstractKey& recordKey) override;
    void OnRowStateChange() override;
    void OnViewChange() override;
    void OnLayoutListChange() override;
    void OnThemeChange() override;
    void OnPreferencesChange() override;
    Quarn::ActiveObjectBase* CreateActiveObject() override;
    /// The Sort Records dialog's answer; a dialog that could not be made is a Cancel.
    bool SpecifySortSpec(Quarn::DBSortSpec& sortSpec, bool& unsort) override;
    /// The relookup question (3307): the match field's name and the found
    /// set's count; true for OK.
    bool ConfirmRelookup(const Quarn::DBField& matchField) override;
    /// The Omit Multiple dialog's answer; a dialog that could not be made is a Cancel.
    bool SpecifyOmitCount(int64_t& count) override;
    /// An operation over many records that must stop: the error becomes
    /// kBulkError, its alert showing the two texts.
    static constexpr int32_t kBulkError = 2040;
    void SetBulkError(Quarn::DBError& error, const Quarn::unistring& text1, const Quarn::unistring& text2);
    /// A file made with another language's formats: the Format menu offers
    /// Use System Formats, and, when the file asks for it, the window asks
    /// once whether to show its data in the system's formats.
    void CheckForeignFormats();
    /// The Replace Field Contents dialog's answer.
    void SpecifyReplace(Quarn::DBError& error, Quarn::ReplaceSettings& settings, const Quarn::DBData& current,
                        Quarn::DBField& field) override;

    bool IsWindowActive() const override;
    void OnLayoutChange(bool switched) override;

    // What the table view's commands and title editing ask of the window (OVDocWindowViewServices.cpp).
    bool IsTouchKeyboardEnabled() const override;
    Quarn::DBError PerformButtonAction(const Quarn::LayoutObject& button) override;

    // Shared window operations answered by the platform window.
    /// When the window was marked for it, sets the layout's autoresize size from
    /// what the scroller shows (the printable width in preview and printing);
    /// unless quiet, the anchored objects follow at once.
    void UpdateAutoresizeSize(bool quiet) override;
    bool IsFrontWindow() const override;
    IView* GetActiveObjectView() const override;
    bool IsVisible() const override;
    LayoutViewController* GetLayoutViewController() const override;
    void UpdateViewsIfNeeded() override;
    bool IsViewRebuildPending() const override;
    bool GetProxyStateFlag() const override { return mExplicitUpdate; }
    int32_t GetCurrentTool() const override;
    void SetCurrentTool(int32_t tool, bool sticky) override;
    void SetCurrentToolState(int32_t tool, bool sticky) override;
    bool GetStatusModelState() const override;
    void NotifyStatusArea(int32_t value) override;
    LayoutObjectRenderProxyManager* GetRenderProxyManager() const override;
    LayoutObjectRenderProxyManager* GetPreviewRenderProxyManager() const override;
    void SetDragAnchorPoint(Quarn::CoordPoint point) override { mDragAnchorPoint = point; }
    void SetDragState(bool value) override { mDragState = value; }
    bool SuppressesNewFieldColumn() const override { return false; }
    /// The body part's background colour, else its theme's table background,
    /// where the account may see the layout's styles; no colour otherwise.
    /// A colour found is kept until the layout is loaded again.
    void GetBodyBackgroundColor(Quarn::OVStyle::Color& colour) override;
    /// The body background colour, else light grey (242/255), which is then
    /// kept as the colour.
    Quarn::OVStyle::Color GetTableViewBackgroundColor() override;
    bool ReorderTableViewColumns(const Quarn::KTAbstractKey& key, bool before) override;
    bool ResizeTableViewColumns(Quarn::Coord width, const Quarn::KTAbstractKey& key) override;
    /// A click in the empty row after the last record: a new record is made
    /// and the clicked field entered in it, else the next object that can be
    /// entered after it. A click a script trigger takes first is made again
    /// after the trigger's script; errors are reported.
    static void ClickEmptyTableRow(OVDocWindow& window, const Quarn::DBFieldSpec& field,
                                   const Quarn::KTAbstractKey& objectKey, uint64_t recordId);
    /// A click on an object of the empty row after the last record: the left
    /// button makes a record there (ClickEmptyTableRow), the right one opens
    /// the window's context menu.
    void HandleColumnHeaderEvent(IView* view, const ViewEvent& event) override;
    /// A click on a field shown over the table's columns: the left button
    /// enters the field, the right one opens the menu of the object's part.
    void HandleColumnHeaderMenuEvent(IView* view, const ViewEvent& event) override;
    /// The column rectangle (of the header row) shown highlighted; only while
    /// the table's fields may be changed from it.
    void SetHighlightedColumnRect(const Quarn::CoordRect& rect);
    const Quarn::CoordRect& GetHighlightedColumnRect() const { return mHighlightedColumnRect; }
    /// The field a click on a column's object enters: an error when the object
    /// shows no field or the field is gone.
    Quarn::DBError ResolveColumnField(const LayoutObjectView& view);
    IDocPreviewController* GetActivePreviewController() override;
    void BuildPreviewViews(IView& layoutView) override;
    IGraphics* GetDrawingGraphics() const override { return mDrawingGraphics; }
    /// A part view readied for printing: the portals' waiting rows are taken
    /// in and its tree's texts are the ones brought up to date.
    void FlushPortalUpdatesAndActivate(IView* view) override;
    void ActivateTextHost(IView* view) override;
    /// The margins pages print with (left in x, top in y, right in width,
    /// bottom in height): the layout's own when it has them, mirrored on the
    /// even pages of a preview when it asks for that; else the file's page's.
    void GetPrintMargins(Quarn::CoordRect& margins) const override;
    /// The area inside the margins of a page, from the origin.
    void GetPrintableArea(Quarn::CoordRect& area) const override;
    /// The file's page margins.
    void GetPageMargins(Quarn::CoordRect& margins) const;
    /// The smallest box a field's text fits in: one line of its font with a
    /// point above and below (across, for a field turned on its side).
    Quarn::CoordSize CalcMinimumFieldSize(const Quarn::LayoutObject& field) const;

    // What field entry asks of its window (OVDocWindowEntry.cpp).
    Quarn::DBError ContinueFromEntry(bool constrain, bool extend) override;
    void GetRecordPosition(int64_t& current, int64_t& total) const override;
    Quarn::DBError GotoRecordOrPage(int64_t target, bool clampToLast) override;
    bool IsInTextRuler(IView* view) const override;
    bool MapTopLevelToScreen(IView* topLevel, Quarn::CoordPoint local,
                             Quarn::CoordPoint& screen) const override;
    Quarn::DBError RenameFieldFromColumnTitle(bool commit) override;

    // What printing asks of its window (OVDocWindowEntry.cpp).
    void SetLastClickPoint(Quarn::CoordPoint point) override;

    /// Whether the window's account may change layouts.
    bool HasDesignAccess() const;
    /// How an external object's instance is opened in the window: at the
    /// window's scale, with the account's design access, and whether the
    /// object is not a button.
    struct ELOOpenParameters {
        double scale{1};
        bool designAccess{false};
        bool notButton{true};
    };
    ELOOpenParameters GetELOOpenParameters(const Quarn::LayoutObject& object) const;
    /// The instance of an external object the engine asks for: error 3 for an
    /// object that is no web viewer, 2 when no instance could be made.
    static constexpr int32_t kNotAvailableError = 3;
    static constexpr int32_t kNoInstanceError = 2;
    Quarn::DBError CreateELOInstance(const Quarn::LayoutObject& object);
    void SetDrawingGraphics(IGraphics* graphics) override { mDrawingGraphics = graphics; }

    // The proxy face.
    void GetScrollableViewBounds(Quarn::CoordRect& bounds) const override;
    void ScrollBy(int32_t dx, Quarn::Coord dy) override;
    void SetScrollX(Quarn::Coord x) override;
    void SetScrollY(Quarn::Coord y) override;
    void GetContentSize(Quarn::Coord& width, Quarn::Coord& height, bool withOuterFrame,
                        bool includeNavigationParts) const override;
    bool BeginUserAction() override;
    void RelayoutWindow() override;
    void OnActivate(bool active) override;
    bool CanUserAct() const override;
    bool OnKeyDown(const ViewEvent& event) override;
    bool IsViewUpdateSuspended() const override;
    void ForceViewUpdate(bool rebuild, bool refreshObjects) override;
    void IndicateNotIdle() override;
    DocWindowStatusModel* GetStatusModel() const override { return mStatus ? mStatus->GetModel() : nullptr; }
    DocWindowStatusController* GetStatusController() const override {
        return mStatus ? mStatus->GetController() : nullptr;
    }
    /// The status area the window drives; none while the window is made or goes.
    WindowStatus* GetWindowStatus() const { return mStatus.get(); }
    void PerformCommand(uint32_t command) override;
    int32_t GetUserMode() const override { return DSDocWindow::GetUserMode(); }
    int32_t GetCoreUserMode() const override;
    bool IsMultiRowView() const override { return DSDocWindow::IsMultiRowView(); }
    int32_t GetViewStyle() const override { return DSDocWindow::GetViewStyle(); }
    bool IsTableView() const override { return DSDocWindow::IsTableView(); }
    Quarn::CoordSize GetLayoutSize() const override;
    double GetScaleFactor() const override { return DSDocWindow::GetScaleFactor(); }
    ZoomState GetZoomState() const override;
    float GetMinZoom() const override { return 0.25f; }
    float GetMaxZoom() const override;
    HMENU GetModeMenu() override;
    void GetModeName(Quarn::unistring& name) const override;
    bool IsZoomLocked() const override { return HasFlag(kZoomLockedFlag); }
    bool IsStatusLocked() const override { return HasFlag(kStatusLockedFlag); }
    void ToggleStatusArea() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ToggleZoom() override;
    void TogglePartLabels() override {}
    bool IsStatusAreaVisible() const override;
    bool IsTriggerAutoPaused() const override;
    bool IsFormattingBarVisible() const override;
    bool AreLayoutRulersShown() const override;
    bool AreRulersShown() const override;
    Quarn::Coord GetGutterWidth() const override;
    /// The width of the bar of part labels beside a layout: a line of the
    /// chrome font and its margins.
    Quarn::Coord GetChromeBarHeight() const override;
    int32_t ShowContextMenu(Quarn::CoordPoint point) override;
    /// A right click on a part of a table's rows in browse mode opens the
    /// part's menu; elsewhere the window's own.
    void ShowContextMenuAt(Quarn::CoordPoint point, int32_t partIndex) override;
    void ShowLayoutObjectContextMenu(IView* view, Quarn::CoordPoint location) override;
    void OnRightMouseRequest(const ViewEvent& event, int32_t a, bool consumed) override;
    void UpdateCursor() override;
    bool HasActiveText() const override;
    bool GetActiveObjectInputFlag() const override { return mActiveObjectInputFlag; }
    void OnScrollWheel(Quarn::CoordPoint point, double dx, double dy, int32_t ignored, bool zoomModifier,
                       int32_t ignored2) override;
    void ForwardToActiveObject(bool clearTypeAhead, bool clearSubset) override;
    OVDocWindow& GetWindow() override { return *this; }
    void SetZoom(float factor) override;
    void CompleteInputComposition() override;
    /// The paragraph settings of the text object being edited in place in
    /// layout mode, which the ruler and the paragraph dialogs set as they set
    /// a typed field's; false (nothing changed) when no such text is edited.
    bool GetLayoutTextParagraphs(Quarn::ParagraphStyle& style) const override;
    bool ApplyLayoutTextParagraphs(const Quarn::ParagraphStyle& style) override;
    /// Layout mode: whether a text object's or a button's text is being
    /// edited, and the text typed at its caret (false when none is).
    bool IsEditingLayoutText() const;
    bool InsertLayoutText(const Quarn::unistring& text);
    /// The view that text is laid out in; none when no such text is edited.
    IView* GetLayoutTextParagraphsView() const override;
    bool HandleTextInputKey(const ViewEvent& key) override;
    bool UsesInlineInput() const override;
    bool IsTextFieldActive() const override;
    void BeginComposition() override;
    bool EndComposition() override;
    /// The input method's composition window is placed at the caret of the
    /// field being typed into, in the host window's pixels (scroll and zoom
    /// counted); with its own window (document preference 4) over the
    /// field's text area down to the window's bottom, else over nothing.
    void PlaceCompositionWindow() override;
    /// Inline compositions: the candidate window of that index next to the
    /// caret, kept off the caret's line. Nothing with the own window.
    void UpdateCompositionPosition(int32_t index) override;
    /// The own window, or else candidate window 0, follows the caret.
    void PlaceIMEWindows();
    int32_t GetActiveObjectKind() const override;
    int32_t GetText(Quarn::unistring& text, int32_t start, int32_t end) const override;
    void GetSelection(int32_t& start, int32_t& end) const override;
    void GetTextBounds(Quarn::CoordRect& bounds) const override { bounds = {}; }
    void InsertText(const TextInput& input) override;
    void UpdateComposition(const TextComposition& composition) override;
    void FrameResized() override { RepositionActiveEditing(); }
    /// The frame moved or took a new size: an entered field's editor is
    /// placed over its object again, with its open list beside it, and the
    /// input method's composition window follows at the next idle pass.
    void RepositionActiveEditing();

    // Operations of the class.
    DocViewController* GetDocViewController() const;
    ScrollerViewController* GetScrollerViewController() const;
    /// The layout-mode selection manager; none while the window has none.
    SelectionViewManager* GetSelectionViewManager() const;
    /// The view controller of the view part that holds the object; none for
    /// an object in no part.
    OVContentViewController* GetViewPartControllerForObject(const Quarn::LayoutObject& object) const;

    /// The first visible, not minimized document window of the platform window
    /// list other than this one; none.
    Quarn::OVWindowModel* FindNextVisibleWindow() const;
    /// Activates the window when it is given and not hidden, else selects the
    /// front application window.
    static void ActivateWindowOrFront(Quarn::OVWindowModel* window);
    bool IsChildCardWindowFront() const;
    /// Brings the record display of every visible document window up to date.
    static void RefreshVisibleWindows(bool alsoScroller);
    /// Makes the next (or previous) record of the found set current.
    void GoToAdjacentRecord(bool next);
    /// The zoom commands: 49254 one step in, 49255 one step out.
    void PerformZoomCommand(uint32_t command);

    /// The view-part kind of the column-header cells of table view.
    static constexpr int32_t kColumnHeaderPartKind = 10;
    /// The view controller of a view part kind (1 header, 7 footer, 10 column
    /// header cell, 12 and 13 navigation parts); the document view controller
    /// for the others and outside browse and find; none without one.
    OVContentViewController* GetViewPartController(int32_t partKind) const;

    /// Makes the platform window anew for kiosk mode (how 1) or out of it (how
    /// 0), where the old one stood; other values do nothing. A maximized
    /// window is restored in kiosk mode and maximized again after it.
    void RecreatePlatformWindow(int32_t how);
    /// Made a card after it opened: the frame is made anew without caption,
    /// fitted to the layout's content and centred over the parent's content.
    void OnWindowStyleChange() override;
    /// Where a child card window of this window goes. `rect` is the card's
    /// frame in 96-per-inch units, relative to the main frame's client area.
    /// With an explicit position (kind 1) the top (flag 0x4) and the left edge
    /// (flag 0x8) are taken as given, relative to this window's content; an
    /// edge not given is centred in the content. Scroll-bar flags 0x1 and 0x2
    /// make room for a vertical and a horizontal scroll bar.
    struct CardPosition {
        int32_t kind{0};
        uint32_t flags{0};
    };
    static constexpr uint32_t kCardTopGiven = 0x4;
    static constexpr uint32_t kCardLeftGiven = 0x8;
    static constexpr uint32_t kCardVerticalScrollBar = 0x1;
    static constexpr uint32_t kCardHorizontalScrollBar = 0x2;
    void AdjustChildCardWindowFrame(Quarn::CoordRect& result, const Quarn::CoordRect& rect,
                                    const CardPosition& position, uint32_t scrollBars) const;
    /// The rectangle moved so that a card frame placed at it lines its content
    /// up with this window's content: left by the frame's border and the
    /// window's own left edge, up by the frame's top inset, its caption and
    /// the window's own top edge.
    void CalibrateChildCardWindow(Quarn::CoordRect& result, const Quarn::CoordRect& rect) const;
    /// A card moved by a script: flag 0x4 with a top, 0x8 with a left (-1 for
    /// none), each keeping the card's size.
    void UpdateCardWindowPosition(uint32_t flags, Quarn::Coord top, Quarn::Coord left);

    /// Makes the platform window, destroying the one there is first (a re-creation).
    XMLWindow* CreatePlatformWindow(const Quarn::CoordRect& rect, const Quarn::CoordRect& restoredRect, bool fitToScreen,
                                    bool kiosk);
    void DestroyPlatformWindow();
    /// The platform window and its native handle; none while the window has none.
    XMLWindow* GetXMLWindow() const { return mPlatformWindow; }
    HWND GetPlatformWindow() const;
    /// The file's thumbnails become the platform window's icons (the mini one
    /// small, the large one big); a file without any leaves it without.
    void ShowFileIcon();
    /// The window the input method talks to: the view host, which has the keyboard.
    HWND GetInputMethodWindow() const override;
    /// Ends the input method's composition in progress with its text.
    void ForceCompleteIMEComposition();
    /// Whether the view host's input method holds a composition now.
    bool IsHostComposing() const;
    DocWinControllerWin32* GetWindowController() const { return mController.get(); }
    /// The platform window went away under the window (the frame was destroyed).
    void DetachPlatformWindow();
    /// Lays the views out again after an initialisation, mode, view or layout change.
    void RefreshWindowLayout();

    /// The engine's rectangles of the platform window, in 96-per-inch units.
    /// `forPlacement`: the rectangles to store (a minimized or maximized window
    /// gives its restored one); `client`: the client area's.
    void GetWindowRects(Quarn::CoordRect& frame, Quarn::CoordRect& restored, bool forPlacement, bool client) const;
    /// Records where the platform window stands in the engine's window state.
    void SaveWindowState();
    /// Makes the rectangle (96-per-inch units) the window's restored placement
    /// and shows the window restored there.
    void SetRestoredBounds(const Quarn::CoordRect& rect);
    /// The window's rectangle sized to its content: `rect` keeps its top-left
    /// corner and takes the content's size with the frame around it, at most
    /// the available rectangle's and moved back inside it.
    void FitWindowToContent(Quarn::CoordRect& rect, const Quarn::CoordRect& available) const;
    /// A rectangle in the window's own pixels, moved to where the window stands
    /// in its parent (unless minimized or maximized), in 96-per-inch units.
    void ClampRectToScreen(Quarn::CoordRect& rect) const override;
    /// Whether the platform window moved or changed its show state since the
    /// window state was last saved.
    bool HasUnsavedPlacement() const;
    bool IsSavedMaximized() const { return HasFlag(kMaximizedFlag); }
    /// The main frame's client area less room for cascading, in 96-per-inch
    /// units; false without a main frame.
    static bool GetDefaultWindowRect(Quarn::CoordRect& rect);
    /// The main frame's whole client area (where document windows stand), in
    /// 96-per-inch units from its own top-left corner; false without a main frame.
    static bool GetFrameClientRect(Quarn::CoordRect& rect);
    /// The platform window maximized within the main frame, or restored there
    /// from being minimized or maximized.
    void MaximizeInFrame() const;
    void RestoreInFrame() const;

    /// Starts preview mode's pagination (the window's preview controller)
    /// at page 1.
    void StartPreview();
    /// Preview ends: its pagination and its pages go.
    void EndPreview();
    /// Paginates afresh, as after page setup.
    void RestartPreview();
    /// In preview the pages and the pagination go: the content may have
    /// changed. Nothing outside preview.
    void InvalidatePreview();
    /// Shows the page of the preview, paginating up to it as far as needed;
    /// the last-page marker, or any page beyond a finished pagination, is the
    /// last page. The page shown; 0 outside preview, where nothing changes.
    int64_t GotoPreviewPage(int64_t page);

    /// The window's own commands: record steps, Continue's cancel, maximize,
    /// the status toolbar, omit requests, the formatting bar; other numbers
    /// do nothing.
    void ExecuteWindowCommand(uint32_t command);
    /// The scroll requests of scripts and the refresh coordinator: 1 to the
    /// top, 2 to the bottom, 3 a page up, 4 a page down, 5 the active object
    /// into view; other values do nothing.
    void ScrollWindow(int32_t kind) override;
    /// Assistive tools hear which view has the focus (kind 2; other kinds do
    /// nothing): `view`, or without one, in layout mode every selected
    /// object's view and in browse mode the active object's.
    void NotifyAutomationFocus(int32_t kind, IView* view);
    /// Asks for the record (or preview page) to go to and goes there.
    void GoToRecordWithDialog();
    /// Rebuilds the menu bar's layouts menu for the window (none: emptied),
    /// with the current layout checked.
    static void UpdateLayoutsMenu(Quarn::OVWindowModel* window);
    /// The formatting bar of the current mode family shows or hides (toggle),
    /// and the window lays itself out again.
    void ToggleFormattingBar(bool toggle);
    /// Loads the window's default object attributes from the file's temporary
    /// store; stored defaults that are missing or damaged are made afresh.
    void LoadDefaultObjectAttrs();
    /// Attribute groups of the defaults for new objects.
    enum DefaultAttrsGroup : int32_t {
        kFieldSettingsAttrs = 5,
        kTextVerticalAlignAttrs = 14,
        kParagraphStyleAttrs = 18,
        kCharacterStyleAttrs = 19,
        kNumberFormatAttrs = 22,
        kDateFormatAttrs = 23,
        kTimeFormatAttrs = 24,
        kGraphicFormatAttrs = 29,
        kPortalSettingsAttrs = 30,
    };
    /// Takes one group of `source` (and the prop being applied) into the
    /// stored defaults; without a source stores the current ones. A failed
    /// read or write of the store keeps the defaults and is returned.
    Quarn::DBError UpdateDefaultObjectAttrs(const TSelectionAttrs* source, int32_t group);
    /// Brings the layouts and scripts menus up to date for this window.
    void UpdateSolutionMenus(bool closing);

    // Deferred updates.
    uint64_t GetSerialNumber() const { return mSerialNumber; }
    /// The selection's properties are analysed afresh when next read.
    void MarkSelectionPropsStale() override;
    /// Sets the full status refresh (with the row gutter's once initialised);
    /// answers whether the window is initialised.
    bool InvalidateStatusArea() override;
    void InvalidateRecordDisplay();
    void InvalidateWindowContent();
    void InvalidateColumnHeaders() override;
    /// The row of column headers of table view; none outside it.
    CVColumnHeaderView* FindColumnHeaderView() const;
    void UpdateRulers() override;
    /// The rulers' units become `units` (0 inches, 1 centimetres, 2 points),
    /// and the inspector shows measures in them.
    void ChangeRulerUnits(int32_t units);
    void NoteWindowMoved() { mPendingUpdates |= kPendingWindowMoved; }
    void ApplyPendingGutterRefresh();
    /// The rows of the list or table were updated: the gutter follows them
    /// at the render pass's gutter step.
    void RefreshGutter() override { mPendingUpdates |= kPendingRowGutter; }
    /// Performs the status-area bits in their fixed order.
    void FlushPendingUpdates();
    /// Brings the views up to date at once; `immediate` paints them too.
    void UpdateViewsNow(bool immediate);
    /// Around each render pass: false when the window is not to be drawn now.
    bool BeginRenderPass();
    void EndRenderPass();
    uint32_t GetAutomationCookie() const { return mAutomationCookie; }
    bool IsKioskWindow() const { return mKioskFlag == 1; }
    /// A state word and byte the window keeps beside its defaults for new
    /// objects (1 and 0 once they are loaded); while bit 0x40 of the word
    /// or the byte is set, no value list's order sorts the table.
    static constexpr uint16_t kValueListSortHeld = 0x40;
    uint16_t GetStateWord() const { return mStateWord; }
    void SetStateWord(uint16_t word) { mStateWord = word; }
    uint8_t GetStateByte() const { return mStateByte; }
    void SetStateByte(uint8_t byte) { mStateByte = byte; }
    float GetPreviewZoom() const { return mPreviewZoom; }
    float GetOtherModesZoom() const { return mOtherZoom; }
    const Quarn::CoordRect& GetCardFrameRect() const { return mCardFrameRect; }
    Quarn::CoordPoint GetDragAnchorPoint() const { return mDragAnchorPoint; }
    bool GetDragState() const { return mDragState; }
    /// The layout part chosen last in layout mode; -1 for none.
    int16_t GetSelectedPartIndex() const { return mSelectedPartIndex; }
    void SetSelectedPartIndex(int16_t index) { mSelectedPartIndex = index; }
    const Quarn::DBFieldSpec& GetCurrentFieldSpec() const { return mCurrentFieldSpec; }
    void SetCurrentFieldSpec(const Quarn::DBFieldSpec& field) { mCurrentFieldSpec = field; }
    /// A field whose table occurrence is unknown takes the current field's,
    /// then the layout's.
    void ResolveFieldSpecTable(Quarn::DBFieldSpec& field) const;

    DocWindowOperations& GetOperations() const { return *mOperations; }
    SelectionPropMgr& GetSelectionPropMgr() const { return *mSelectionPropMgr; }
    DocWindowPropMgr& GetDocWindowPropMgr() const { return *mDocWindowPropMgr; }
    LMU_CommandFactory& GetLayoutCommandFactory() const { return *mLayoutCommandFactory; }

    /// Invalidates the whole window content of a document window (views, status area, gutter, rulers).
    static void InvalidateWindowContent(Quarn::OVWindowModel* window);
    /// Re-applies changed system settings to the window.
    static void RefreshAfterSettingChange(Quarn::OVWindowModel* window);
    /// Whether the window's platform window is visible.
    static bool IsVisible(Quarn::OVWindowModel* window);
    /// While a window holds the cursor, the main frame leaves it alone; holds nest.
    void HoldCursor() { ++mCursorHolds; }
    void ReleaseCursor() {
        if (mCursorHolds > 0) --mCursorHolds;
    }
    static bool HoldsCursor(const Quarn::OVWindowModel* window);

private:
    /// Stores a change of the table's columns with the layout; see
    /// ResizeTableViewColumns. False when it was not stored.
    bool ChangeTableColumns(const std::function<bool(Quarn::OVLayout&)>& change);
    void Construct(const OVDocWindow* source, const Quarn::CoordRect* rect);
    /// The new platform window of a re-creation takes the old one's place,
    /// scroll position and show state.
    void FinishPlatformWindowRecreate(bool wasMaximized);
    /// Sends a show-state request for the platform window to the MDI client.
    void SendToMDIClient(UINT message) const;

    // Deferred window updates.
    int32_t mCursorHolds{0};
    bool mReservedFlag{false};
    // The two values of layout-mode editing, cleared by Init and ResetUndo.
    int32_t mLayoutEditValueA{0};
    int32_t mLayoutEditValueB{0};
    uint32_t mAutomationCookie{0};
    // Taken over by a copied window; the active object reads it.
    bool mInheritedEntryFlag{true};
    int32_t mLayoutToolValue{0};
    bool mToolSticky{true};
    bool mLayoutFlagA{false};
    bool mLayoutFlagB{false};
    int16_t mSelectedPartIndex{-1};
    Quarn::DBFieldSpec mCurrentFieldSpec;
    Quarn::Coord mUndoCoordA{0};
    Quarn::Coord mUndoCoordB{0};
    int16_t mUndoValue{0};
    /// What the preview showed, cleared whenever its pages go.
    uint32_t mPreviewState{0};
    std::unique_ptr<ProDocPreviewControllerWin> mPreviewController;
    XMLWindow* mPlatformWindow{nullptr};
    /// The icons the platform window shows (ICON_SMALL, ICON_BIG), deleted with the window.
    HBITMAP mFileIcons[2]{};
    std::unique_ptr<DocWinControllerWin32> mController;
    // True while the proxy's view update runs.
    bool mExplicitUpdate{false};
    bool mExplicitUpdateB{false};
    Quarn::CoordRect mReservedRect;
    Quarn::CoordRect mCardFrameRect;
    bool mDragState{false};
    Quarn::CoordPoint mDragAnchorPoint;
    Quarn::KTSerialKey<9> mTrackedObjectKey;
    Quarn::CoordRect mTrackedObjectRect;
    std::unique_ptr<DocWindowOperations> mOperations;
    std::unique_ptr<WindowStatus> mStatus;
    std::unique_ptr<SelectionPropMgr> mSelectionPropMgr;
    std::unique_ptr<DocWindowPropMgr> mDocWindowPropMgr;
    float mPreviewZoom{1.0f};
    float mOtherZoom{1.0f};
    bool mKeepsFocus{false};
    int32_t mReservedValues[3]{};
    // 1 while the platform window was made for kiosk mode.
    int32_t mKioskFlag{0};
    uint16_t mStateWord{1};
    uint8_t mStateByte{0};
    Quarn::CoordRect mHighlightedColumnRect;
    bool mActiveObjectInputFlag{false};
    bool mComposing{false};
    bool mUnhandledInput{false};
    // The vertical wheel's turn not yet a whole notch (a touchpad's strokes).
    double mWheelPending{0};
    IGraphics* mDrawingGraphics{nullptr};
    uint64_t mSerialNumber{0};
    std::unique_ptr<ProLayoutObjectRenderProxyManager> mRenderProxyManager;
    std::unique_ptr<ProLayoutObjectRenderProxyManager> mPreviewRenderProxyManager;
    Quarn::OVStyle::Color mTableViewBackgroundColor{Quarn::OVStyle::kNoColor};
    std::unique_ptr<LMU_CommandFactory> mLayoutCommandFactory;
    void SetFullStatusRefresh();
    /// The layout view is built anew at the next update pass, when there is one.
    void MarkLayoutViewForRebuild();
    /// The key dispatch to whoever owns the keys now: the active object, the
    /// window itself or table-view editing.
    bool GeneralKeyDispatch(const ViewEvent& event);
    /// What became of a keystroke at its trigger: it goes on now (no trigger,
    /// or its script did not run), the script runtime gives it back once the
    /// script lets it pass, or the script refused it.
    enum class KeystrokeOutcome { kGoesOn, kGivenBack, kRefused };
    /// Runs the keystroke trigger of the entered object, else of the layout,
    /// for a key or for text inserted into the field (`input`).
    KeystrokeOutcome RunKeystrokeTrigger(const ViewEvent& event, const TextInput* input = nullptr);
    bool HasActivePopover() const;
    /// Closes the layout's open popover, keeping what was typed in it; false
    /// when none is open or what was typed cannot be kept.
    bool CloseActivePopover();
    PopoverLayoutObjectView* ActivePopoverView() const;
    /// Whether this window's or the front window's active object edits a portal row.
    bool HasActiveRowHereOrInFront() const;
    void MarkSummariesUntouched();

    // Where the platform window stood when the window state was last saved.
    Quarn::CoordRect mSavedPlacement;
    bool mSavedPlacementKnown{false};
};
