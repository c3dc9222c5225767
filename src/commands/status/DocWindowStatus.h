#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <map>
#include <memory>

class OVDocWindow;
class XMenu;
class DocWindowStatusModel;
class DocWindowStatusController;

/// What a change notification of the status model tells its receiver, by the
/// number the status views know it by. A full refresh sends 62 to 74 in the
/// order of `kRefreshAllOrder`.
enum class StatusNotification : int32_t {
    kCommandTextsChanged = 62,
    kTogglesChanged = 63,
    kLayoutListChanged = 64,
    kLayoutChanged = 65,
    kRecordChanged = 66,
    kViewStyleChanged = 67,
    kReserved1 = 68,
    kReserved2 = 69,
    kReserved3 = 70,
    kFormattingChanged = 71,
    kFormattingChanged2 = 72,
    kScriptStateChanged = 73,
    kOptionsChanged = 74,
    kReserved4 = 75,
};

/// The view side of a status area: the one object the model tells what changed.
class IDocWindowStatusReceiver {
public:
    virtual ~IDocWindowStatusReceiver() = default;
    virtual void StatusRefreshAll(DocWindowStatusModel& model) = 0;
    /// Every notification but the full refresh, by its number.
    virtual void Notified(DocWindowStatusModel& model, StatusNotification what) = 0;
};

/// The keyed names the layout pop-up lists: the file's layouts in their stored
/// order, hidden ones only in layout mode, and the window's current layout always.
class LayoutKeyCollection {
public:
    explicit LayoutKeyCollection(const OVDocWindow& window) : mWindow(window) {}
    struct Item {
        uint64_t key{0};
        Quarn::unistring name;
    };
    std::vector<Item> Items() const;

private:
    const OVDocWindow& mWindow;
};

/// The model of a document window's status area: what the record navigation,
/// the quick find bar and the layout bar show, asked of the window each time.
class DocWindowStatusModel {
public:
    explicit DocWindowStatusModel(OVDocWindow& window) : mWindow(window), mLayouts(window) {}
    DocWindowStatusModel(const DocWindowStatusModel&) = delete;
    DocWindowStatusModel& operator=(const DocWindowStatusModel&) = delete;

    OVDocWindow& GetWindow() const { return mWindow; }

    /// At most one receiver; false and no change when another is attached.
    bool SetReceiver(IDocWindowStatusReceiver* receiver);
    bool RemoveReceiver(IDocWindowStatusReceiver* receiver);
    IDocWindowStatusReceiver* GetReceiver() const { return mReceiver; }

    /// 0 browse, 1 find, 2 layout, 3 preview.
    int32_t GetCoreUserMode() const;
    /// 2 when the window shows a custom menu set, else 1 (the standard menus).
    int32_t GetMenuSetKind() const;
    /// The short label and the tooltip of a status toolbar command or bar: the
    /// title a custom menu bar in force gives the command, else the standard text.
    Quarn::unistring GetCommandLabel(uint32_t command) const;
    Quarn::unistring GetCommandTooltip(uint32_t command) const;
    /// The title the custom menu bar in force gives the command (its
    /// ampersands doubled); false while it gives none or none is in force.
    static bool GetCustomCommandTitle(uint32_t command, Quarn::unistring& title);

    const LayoutKeyCollection& GetLayouts() const { return mLayouts; }
    Quarn::unistring GetLayoutName() const;
    uint64_t GetLayoutKey() const;
    bool IsLayoutMenuEnabled() const;
    void GotoLayout(uint64_t key);

    /// The record, request or page shown (0 in layout mode).
    int64_t GetCurrentPosition() const;
    bool IsNavigationEnabled() const;
    /// Moves to record, request or page n; the window clamps it.
    void GotoPosition(int64_t n, bool clampToLast);
    bool IsCountFinal() const;
    /// The records or requests of the window, or the preview's pages; `force`
    /// paginates an unfinished preview to its end first.
    int64_t GetCount(bool force);
    Quarn::unistring GetSortStatusText() const;
    int64_t GetTotalRecordCount() const;
    bool HasFoundSet() const;
    int64_t GetFoundCount() const;
    /// In find mode the current request's omit flag; false in other modes.
    bool GetOmitState() const;
    /// In find mode marks the current request as omitting; nothing elsewhere.
    void SetOmitState(bool omit);
    /// The found share of all records in percent. In double: in float a found
    /// set short of all records reads 100 once the table passes 2^24 records.
    double GetFoundPercent() const;
    int32_t GetViewStyle() const;
    bool IsViewStyleEnabled(int32_t style) const;
    bool SetViewStyle(int32_t style);

    bool IsScriptPausedHere() const;
    bool CanContinueScript() const;
    bool CanAbortScript() const;

    bool CanEnterQuickFind() const;
    bool IsQuickFindAvailable() const;
    const Quarn::unistring& GetQuickFindText() const { return mQuickFindText; }
    void SetQuickFindText(const Quarn::unistring& text) { mQuickFindText = text; }
    /// The file's recent quick finds, 0 the oldest.
    int64_t GetRecentQuickFindCount() const;
    Quarn::unistring GetRecentQuickFind(int64_t index) const;
    void AddRecentQuickFind(const Quarn::unistring& text);
    void ClearRecentQuickFinds();
    Quarn::unistring GetTableOccurrenceName() const;
    Quarn::unistring GetThemeName() const;

    /// The receiver's full refresh, every notification 62-74, then the scroller.
    void RefreshAll();
    void Notify(StatusNotification what);
    void NotifyCommandTextsChanged() { Notify(StatusNotification::kCommandTextsChanged); }
    void NotifyTogglesChanged() { Notify(StatusNotification::kTogglesChanged); }
    void NotifyLayoutListChanged() { Notify(StatusNotification::kLayoutListChanged); }
    void NotifyLayoutChanged() { Notify(StatusNotification::kLayoutChanged); }
    void NotifyRecordChanged() { Notify(StatusNotification::kRecordChanged); }
    void NotifyViewStyleChanged() { Notify(StatusNotification::kViewStyleChanged); }
    void NotifyFormattingChanged() { Notify(StatusNotification::kFormattingChanged); }
    void NotifyFormattingChanged2() { Notify(StatusNotification::kFormattingChanged2); }
    void NotifyScriptStateChanged() { Notify(StatusNotification::kScriptStateChanged); }
    void NotifyOptionsChanged() { Notify(StatusNotification::kOptionsChanged); }

    /// Whether the status area shows the window's own state (not a script's),
    /// and a value the status area was told.
    bool GetState() const { return mState; }
    void NotifyValue(int32_t value) { mNotifiedValue = value; }
    int32_t GetNotifiedValue() const { return mNotifiedValue; }

private:
    OVDocWindow& mWindow;
    IDocWindowStatusReceiver* mReceiver{nullptr};
    LayoutKeyCollection mLayouts;
    Quarn::unistring mQuickFindText;
    bool mState{false};
    int32_t mNotifiedValue{0};
};

/// The order in which a full refresh sends the notifications.
inline constexpr StatusNotification kRefreshAllOrder[] = {
    StatusNotification::kCommandTextsChanged, StatusNotification::kTogglesChanged,
    StatusNotification::kLayoutListChanged,   StatusNotification::kLayoutChanged,
    StatusNotification::kViewStyleChanged,    StatusNotification::kRecordChanged,
    StatusNotification::kReserved1,           StatusNotification::kReserved2,
    StatusNotification::kReserved3,           StatusNotification::kFormattingChanged,
    StatusNotification::kFormattingChanged2,  StatusNotification::kScriptStateChanged,
    StatusNotification::kOptionsChanged,
};

/// Told when the controller's enabled states must all be computed again.
/// The find operators, each an item of the block that types it into the
/// field's request; the layout bar's pop-up and a field's menu in find mode.
std::unique_ptr<XMenu> CreateFindOperatorsMenu();

class IStatusCommandCacheListener {
public:
    virtual ~IStatusCommandCacheListener() = default;
    virtual void CommandsInvalidated(DocWindowStatusController& controller) = 0;
    virtual void CommandsInvalidated2(DocWindowStatusController& controller) = 0;
};

/// The controller of a document window's status area: runs commands for the
/// status views and answers which are enabled through a cache of the window.
class DocWindowStatusController {
public:
    DocWindowStatusController(OVDocWindow& window, DocWindowStatusModel& model) : mWindow(window), mModel(model) {}
    DocWindowStatusController(const DocWindowStatusController&) = delete;
    DocWindowStatusController& operator=(const DocWindowStatusController&) = delete;

    OVDocWindow& GetWindow() const { return mWindow; }
    DocWindowStatusModel& GetModel() const { return mModel; }

    bool SetListener(IStatusCommandCacheListener* listener);
    bool RemoveListener(IStatusCommandCacheListener* listener);
    /// Performs the command when the window is the valid active document window.
    bool DoCommand(uint32_t command);
    /// The enabled state, computed once and reused until invalidated; a state
    /// computed while a script runs is computed again after it.
    bool IsCommandEnabled(uint32_t command);
    void InvalidateCommand(uint32_t command);
    void InvalidateAllCommands();
    void InvalidateAllCommands2();
    bool IsScriptIdle() const;
    bool IsKeyboardEnabled() const;
    /// Runs the engine's quick find with the model's text; reports its error
    /// and answers whether it was 2052.
    bool QuickFind();
    /// Whether a record-navigation command (49249 next, 49250 previous) can run
    /// in the window's found set now.
    bool IsCommandAvailable(uint32_t command) const;
    /// The find operators, each item the command that inserts its operator.
    std::unique_ptr<XMenu> BuildFindOperatorsMenu() const;
    /// Lets the user choose an operator; the chosen one goes into the field
    /// being edited.
    void PopupFindOperatorsMenu();
    /// The sharing drop-down's menu. Files hosted for other users are not
    /// served by this program: the items that need them stay greyed, so
    /// choosing one runs nothing.
    std::unique_ptr<XMenu> BuildShareMenu();
    /// Shows a built menu and performs the item chosen; nothing without a menu.
    void TrackMenu(const XMenu* menu);
    /// The layout bar's field or part tool dragged out of the bar from the
    /// screen point: the window's layout follows the pointer until the button
    /// is let go and takes a new field or part there. False when nothing was made.
    static constexpr uint32_t kFieldToolCommand = 51247, kPartToolCommand = 51250;
    bool TrackNewField(int32_t screenX, int32_t screenY);
    bool TrackNewPart(int32_t screenX, int32_t screenY);

private:
    OVDocWindow& mWindow;
    DocWindowStatusModel& mModel;
    IStatusCommandCacheListener* mListener{nullptr};
    std::map<uint32_t, uint8_t> mEnabled;
    std::map<uint32_t, uint8_t> mValid;
};
