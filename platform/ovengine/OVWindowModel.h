#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/GuideList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {

class ChartRenderer;
class DBFieldSpec;
class DBRowSet;
class CommandManager;
class LayoutObject;
class ScriptRuntimeBase;

/// The engine's model of one window of a file: its name, rectangle, id,
/// flags and state on top of the data entry it shows. The session makes it
/// through CreateWindowObject, initialises it and keeps it until it closes;
/// the program's document window derives from it.
class OVWindowModel : public DataEntryView {
public:
    /// Trigger flag: script triggers are held back (while the window
    /// initialises or changes mode).
    static constexpr uint32_t kTriggersHeld = 0x40000;
    /// Window style: a card shown over its parent window, without caption.
    static constexpr uint32_t kCardStyle = 0x8;

    /// name and rect may be none: the window then takes the file's name as
    /// its display name and leaves its place to the program.
    OVWindowModel(OVFileUser& fileUser, const KTAbstractKey& layoutKey, const unistring* name,
                  const CoordRect* rect, uint32_t windowId, uint32_t flags = 0);
    /// A new window on the source's file that starts from the source's state.
    OVWindowModel(const OVWindowModel& source, const KTAbstractKey& layoutKey, const unistring* name,
                  const CoordRect* rect, uint32_t windowId, uint32_t flags = 0);
    ~OVWindowModel() override;

    /// Where the window stands, in 96-per-inch units: its frame and, for a
    /// maximised or minimised window, the frame it is restored to.
    struct WindowState {
        CoordRect frameRect;
        CoordRect restoredRect;
    };
    /// Ruler units of the window: 0 inches, 1 centimetres, 2 points.
    enum RulerUnits : int32_t { kInches = 0, kCentimeters = 1, kPoints = 2 };

    uint32_t GetWindowId() const { return mWindowId; }
    /// Empty when the window has no name of its own.
    const unistring& GetWindowName() const { return mWindowName; }
    void SetWindowName(const unistring& name);
    /// The window's name, or the file's name without extension when it has none.
    unistring GetDisplayName() const;
    const CoordRect& GetWindowRect() const { return mState.frameRect; }
    /// The program tells the engine where the window now stands.
    void SetWindowBounds(const CoordRect& rect);
    WindowState& GetWindowState() { return mState; }
    const WindowState& GetWindowState() const { return mState; }

    int32_t GetRulerUnits() const { return mRulerUnits; }
    void SetRulerUnits(int32_t units) { mRulerUnits = units; }
    /// The layout grid: major lines every spacing, that many minor steps between them.
    Coord GetMajorGridSpacing() const { return mMajorGridSpacing; }
    uint16_t GetMinorGridSteps() const { return mMinorGridSteps; }
    void SetGridSpacing(Coord spacing, uint16_t minorSteps) {
        mMajorGridSpacing = spacing;
        mMinorGridSteps = minorSteps;
    }
    /// The layout changed under the window and must be read again before it is shown.
    bool NeedLayoutReload() const { return mNeedLayoutReload; }
    void SetNeedLayoutReload(bool on) { mNeedLayoutReload = on; }
    /// The undo manager of layout editing in this window.
    CommandManager& GetLayoutUndoManager();
    /// Guides the window shows on every layout it edits, beside each layout's own.
    GuideList& GetGlobalGuides() { return mGlobalGuides; }
    /// What the window's next undo and redo take back: an operation number, or
    /// -1 when there is nothing to undo or redo. In layout mode the layout
    /// undo manager answers with the kind of its step.
    int32_t GetUndoOperation() const;
    int32_t GetRedoOperation() const;
    /// In layout mode, steps the layout back (forward) through its undo
    /// manager; kInvalidRequest outside layout mode or with nothing to take back.
    DBError DoUndo();
    DBError DoRedo();
    void SetUndoState(int32_t undoOperation, int32_t redoOperation) {
        mUndoOperation = undoOperation;
        mRedoOperation = redoOperation;
    }
    /// The session's script runtime.
    ScriptRuntimeBase* GetScriptRuntime() const;

    /// While raised, the window's display is not brought up to date.
    void SuspendUpdates() { ++mUpdateSuspendCount; }
    void ResumeUpdates() {
        if (mUpdateSuspendCount > 0) --mUpdateSuspendCount;
    }
    void ClearUpdateSuspension() { mUpdateSuspendCount = 0; }
    int32_t GetUpdateSuspendCount() const { return mUpdateSuspendCount; }

    /// The window's display shows the model as it now is.
    virtual void MarkRefreshed() { mRefreshed = true; }
    bool IsRefreshed() const { return mRefreshed; }
    void ClearRefreshed() { mRefreshed = false; }
    /// Brings the current record's row into view; the engine's window has no view.
    virtual void RevealCurrentRow() {}
    /// Rounds a height so that views stacked at it meet on whole device pixels.
    virtual void SnapHeightToPhysicalPixels(Coord& /*height*/) {}
    /// The data the objects show became invalid; `ignore` says the caller
    /// refreshes them itself.
    virtual void OnObjectDataInvalid(bool /*ignore*/) {}
    // What the engine tells the window of changes. The engine's own handling is
    // none: the program's window turns them into refreshes.
    /// Data of records changed: the change flags (the kind in bits 0x700), the table and the records.
    virtual void OnDataChange(uint32_t /*changeFlags*/, const KTAbstractKey& /*tableKey*/,
                              const std::vector<KTSerialKey<9>>& /*records*/) {}
    /// Data of one record changed.
    virtual void OnDataChange(uint32_t /*changeFlags*/, const KTAbstractKey& /*tableKey*/,
                              const KTAbstractKey& /*recordKey*/) {}
    /// One field of one record changed (the base table's record): what a
    /// window needs to refresh only the objects that show the field.
    virtual void OnFieldDataChange(uint32_t changeFlags, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey,
                                   const DBFieldSpec& /*field*/) {
        OnDataChange(changeFlags, tableKey, recordKey);
    }
    virtual void OnRowCountChange(DBRowSet* /*rowSet*/) {}
    virtual void OnRowSetChange(DBRowSet* /*rowSet*/, int32_t /*a*/, bool /*reselect*/) {}
    virtual void OnRowSelectionChange(int32_t /*a*/, int32_t /*b*/, const KTAbstractKey& /*recordKey*/) {}
    virtual void OnRowStateChange() {}
    virtual void OnLayoutListChange() {}
    virtual void OnThemeChange() {}
    virtual void OnPreferencesChange() {}
    /// The window is to show the model afresh; the engine's part marks it for redrawing.
    virtual void RefreshWindow(bool /*a*/, bool /*b*/, bool /*c*/) { mRedraw = true; }
    /// The engine asked for the window to be drawn again.
    bool HasRedrawFlag() const { return mRedraw; }
    void ClearRedrawFlag() { mRedraw = false; }
    /// Raised while the window is being drawn.
    void RaiseDrawingCount() { ++mDrawingCount; }
    void LowerDrawingCount() {
        if (mDrawingCount > 0) --mDrawingCount;
    }
    int32_t GetDrawingCount() const { return mDrawingCount; }

    /// A window the user may work in: initialised, shown and on a file that is open.
    bool IsValidActiveDocWindow() const;

    /// Whether the window is the active one of its kind on screen; the engine's
    /// window never is.
    virtual bool IsWindowActive() const { return false; }
    /// The renderer of the window's charts; none.
    virtual ChartRenderer* GetChartRenderer() const { return nullptr; }

    /// The window's option bits (as the program gives them when it opens one).
    uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetFlag(uint32_t bits, bool on) { mFlags = on ? (mFlags | bits) : (mFlags & ~bits); }
    /// The window's style bits (kinds of window: card, dialog, ...).
    uint32_t GetWindowStyles() const { return mStyles; }
    bool HasStyle(uint32_t bits) const { return (mStyles & bits) != 0; }
    void SetWindowStyles(uint32_t styles) { mStyles = styles; }
    /// The engine changed the window's styles or made it a card after it was
    /// opened; the program's window makes its frame anew to match.
    virtual void OnWindowStyleChange() {}
    uint32_t GetTriggerFlags() const { return mTriggerFlags; }
    bool HasTriggerFlag(uint32_t bits) const { return (mTriggerFlags & bits) != 0; }
    void SetTriggerFlags(uint32_t bits) { mTriggerFlags |= bits; }
    void ClearTriggerFlags(uint32_t bits) { mTriggerFlags &= ~bits; }

    /// Visibility as the session's lists see it. Each change is reported to
    /// the session (OnWindowListChange).
    bool IsHidden() const { return mHidden; }
    bool IsMinimized() const { return mMinimized; }
    virtual void ShowWindow();
    virtual void HideWindow();
    virtual void MinimizeWindow();

    /// A card window floats over its parent window, which knows it as its child card.
    bool IsCardWindow() const { return mCardWindowParent != nullptr; }
    OVWindowModel* GetChildCardWindow() const { return mChildCardWindow; }
    OVWindowModel* GetCardWindowParent() const { return mCardWindowParent; }
    void SetCardWindowParent(OVWindowModel* parent);
    /// Whether the engine wants a card window shown and closed with its fade.
    bool PlayCardWindowAnimation() const { return mPlayCardAnimation; }
    void SetPlayCardWindowAnimation(bool on) { mPlayCardAnimation = on; }
    virtual bool IsDialogWindow() const { return false; }
    virtual bool IsFloatingWindow() const { return false; }
    /// Whether the window runs modally over the others.
    virtual bool IsDocumentModal() const { return false; }

    /// Closes the window through its session.
    DBError CloseWindow();
    /// The session asks before it closes the window: the entry is saved and
    /// the record committed first, so that nothing typed is lost. An error
    /// keeps the window open; the active object has shown it already.
    virtual DBError OnCloseWindow();

    /// Runs the script that the object's (without one, the layout's) trigger
    /// for the event names, through the session's script runtime. 0 when the
    /// event has no trigger, triggers are held or off, or the script waits
    /// behind one that runs; the error that kept the script from starting;
    /// kUserCancel when the script ended with a false result, which cancels
    /// the event. `flags` say how the event came about; no trigger here reads them.
    DBError CallScriptTrigger(int32_t trigger, uint32_t flags, const LayoutObject* object = nullptr);
    /// The events of a file's windows, whose triggers the file keeps (File Options).
    static constexpr int32_t kFirstWindowOpenedTrigger = 201;
    static constexpr int32_t kLastWindowClosingTrigger = 202;
    static constexpr int32_t kWindowOpenedTrigger = 204;
    static constexpr int32_t kWindowClosingTrigger = 205;
    static constexpr int32_t kWindowToFrontTrigger = 206;
    /// Runs the script of the file's trigger for an event of this window, when
    /// the trigger is on; answers as CallScriptTrigger does.
    DBError CallFileTrigger(int32_t trigger);
    /// Whether the file has that trigger on.
    bool HasFileTrigger(int32_t trigger) const;
    /// The window came to the front over the file's other windows: the file's
    /// trigger for that runs, once the window has opened (its opening has
    /// triggers of its own) and unless it is closing.
    void OnBroughtToFront();
    /// A trigger's script is running for this window with the state it saved:
    /// what it does to the records was asked for already and is not asked again.
    bool GetActiveTriggerState() const { return mActiveTriggerState; }
    void SetActiveTriggerState(bool on) { mActiveTriggerState = on; }

    /// What the account's privilege set allows on the layout shown and on the
    /// records shown through it (DBAccessLevel: 1 nothing, 2 view only, 3
    /// modify); a window without a layout allows everything.
    int32_t GetLayoutAccess() const;
    int32_t GetLayoutDataAccess() const;
    /// Layout-mode settings of the window: the grid's flags and the guides' flags.
    bool HasGridFlag(uint32_t bits) const { return (mGridFlags & bits) != 0; }
    void SetGridFlag(uint32_t bits, bool on) { mGridFlags = on ? (mGridFlags | bits) : (mGridFlags & ~bits); }
    bool HasGuideFlag(uint32_t bits) const { return (mGuideFlags & bits) != 0; }
    void SetGuideFlag(uint32_t bits, bool on) {
        mGuideFlags = on ? (mGuideFlags | bits) : (mGuideFlags & ~bits);
    }
    /// Whether the engine lets a record or file command run in the window: an
    /// initialised window that shows a found set; the record commands that
    /// change records need browse mode, and those that act on the current
    /// record (or the found set) need one (or one record in it). Privileges
    /// are not asked here: the operation refuses and says why.
    virtual bool IsCommandEnabled(uint32_t command, bool menuContext) const;

protected:
    /// A new current record (a step, a found set, another table's layout)
    /// reaches the window as a row selection change.
    void OnRecordChange() override;
    void OnRowsReordered() override { OnRowSetChange(GetRowSet(), 0, false); }
    /// A window still being set up has no rows to bind anew.
    void OnFoundSetChange() override {
        if (IsInitialized()) OnRowSetChange(GetRowSet(), 0, false);
    }
    virtual void OnWindowNameChange() {}

private:
    friend class OVSession;

    /// Reports the change to the session once the window is in its lists.
    void SetVisibility(bool hidden, bool minimized);

    uint32_t mWindowId;
    unistring mWindowName;
    WindowState mState;
    int32_t mRulerUnits{kInches};
    Coord mMajorGridSpacing{104};
    uint16_t mMinorGridSteps{8};
    bool mNeedLayoutReload{false};
    bool mRefreshed{false};
    int32_t mUpdateSuspendCount{0};
    int32_t mDrawingCount{0};
    bool mRedraw{false};
    std::unique_ptr<CommandManager> mLayoutUndoManager;
    GuideList mGlobalGuides;
    int32_t mUndoOperation{-1};
    int32_t mRedoOperation{-1};
    uint32_t mFlags{0};
    uint32_t mStyles{0};
    uint32_t mTriggerFlags{0};
    bool mHidden{false};
    bool mMinimized{false};
    OVWindowModel* mCardWindowParent{nullptr};
    OVWindowModel* mChildCardWindow{nullptr};
    bool mPlayCardAnimation{false};
    bool mActiveTriggerState{false};
    // Set by the session once the window's opening triggers had their turn.
    bool mOpened{false};
    uint32_t mGridFlags{0};
    uint32_t mGuideFlags{0};
};

} // namespace Quarn
