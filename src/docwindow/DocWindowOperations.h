#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "ovengine/TriggerAction.h"
#include "win/WinUser.h"

#include <cstdint>
#include <optional>

struct ViewEvent;
namespace Quarn {
class OVScript;
class ScriptStep;
} // namespace Quarn

class OVDocWindow;
class ScrollerViewController;

/// The per-window object of zoom, scrolling, record navigation and layout
/// tools. Zoom and scrolling reach the views through the window's scroller.
class DocWindowOperations {
public:
    /// Scroll step kinds per axis.
    enum ScrollKind : int32_t {
        kNoScroll = 0,
        kToStart = 1,
        kToEnd = 2,
        kLineBack = 3,
        kLineForward = 4,
        kPageBack = 5,
        kPageForward = 6,
    };
    /// One line step, in layout units.
    static constexpr int32_t kLineStep = 24;

    explicit DocWindowOperations(OVDocWindow& window) : mWindow(&window) {}
    /// A copied window's object starts from its source window's.
    DocWindowOperations(OVDocWindow& window, const DocWindowOperations& source)
        : mWindow(&window), mZoom(source.mZoom), mPreviousZoom(source.mPreviousZoom),
          mScreenScale(source.mScreenScale), mTool(source.mTool), mToolSticky(source.mToolSticky),
          mPreviousTool(source.mPreviousTool), mPreviousSticky(source.mPreviousSticky),
          mStatusChoice(source.mStatusChoice), mStatusFlag(source.mStatusFlag),
          mStatusValue(source.mStatusValue), mStatusOption(source.mStatusOption) {}
    DocWindowOperations(const DocWindowOperations&) = delete;
    DocWindowOperations& operator=(const DocWindowOperations&) = delete;

    OVDocWindow& GetWindow() const { return *mWindow; }

    // Zoom.
    float GetZoom() const { return mZoom; }
    float GetPreviousZoom() const { return mPreviousZoom; }
    /// The user's or a script's zoom: 0 toggles between 100 percent and the
    /// zoom before it; the factor is kept within the largest zoom. The entered
    /// object is left first (its value kept); when it cannot be left the zoom
    /// stays, and a script trigger that intervened zooms again after its script.
    void SetZoom(float factor);
    /// Shows the views at the factor: the engine keeps it with the screen's
    /// scale, and the document view, its bands and the document bounds follow.
    void ApplyZoom(float factor);
    /// The largest zoom factor whose product with the screen scale stays at
    /// most 4: the whole part of 4 over the scale, and on a screen of a scale
    /// above 4, where that part is 0, the largest step that fits, at least 0.25.
    float GetMaxZoom() const;
    /// The step above and below the zoom along 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4;
    /// above 3 the next step is 4 only on a screen of scale 1.
    float NextZoomIn() const;
    float NextZoomOut() const;
    /// One step in or out, unless a script locks the zoom or a custom menu
    /// takes the command; zooming in stops once the engine shows 400 percent,
    /// zooming out at 25 percent.
    void ZoomIn();
    void ZoomOut();
    /// The zoom commands: 49254 one step in, 49255 one step out, any other
    /// command 100 percent. True when a custom menu took the command or a
    /// script locks the zoom, so that nothing was zoomed here.
    bool HandleZoomCommand(uint32_t command);
    /// Between 100 percent and the zoom before it.
    void ToggleZoom();
    /// Lays the views out again at the current zoom and scrolls to the place
    /// shown before, converted from the engine's scale to the zoom.
    void ReapplyZoomAndScroll();
    double GetScreenScale() const { return mScreenScale; }
    /// Reads the screen's scale again (1, or the window's vertical DPI over 72
    /// when the zoom follows the screen); a change re-applies the zoom.
    void UpdateScreenScale();

    /// The mode pop-up of the status area: the browse, find, layout and
    /// preview commands under their mode names, one menu for every window
    /// made on first use. Released at the application's exit.
    static HMENU GetModeMenu();
    static void ReleaseModeMenu();
    /// The name of the window's mode (browse, find, layout, preview); any
    /// other mode leaves the text as it is.
    void GetModeName(Quarn::unistring& name) const;

    /// Puts the find operator `index` (from 1) of the operators menu in place
    /// of the entered field's selection; an operator written as a pair of
    /// double quotes leaves the caret between them. 3850 when no field is
    /// entered. Reported.
    Quarn::DBError InsertFindOperator(int32_t index);

    /// The yes/no value a step keeps for the index under its data key. A
    /// step without data has none: false, and `value` 0.
    static bool GetScriptStepBoolData(const Quarn::ScriptStep& step, const Quarn::OVScript& steps,
                                      uint8_t& value, int32_t index);

    /// Values the status area keeps here and reads back; it follows each change.
    int32_t GetStatusChoice() const { return mStatusChoice; }
    int32_t GetStatusFlag() const { return mStatusFlag; }
    int32_t GetStatusOption() const { return mStatusOption; }
    void SetStatusChoice(int32_t value);
    void SetStatusFlag(int32_t value);
    void SetStatusOption(int32_t value);

    /// Ends a paused script of the window's file that may be aborted and goes
    /// back to browse mode; nothing when the entered object cannot be left.
    void CancelPausedScript();

    // Scrolling, in the scroll view's document coordinates (the scaled layout's).
    /// Scrolls the horizontal axis by its kind, then the vertical axis by its
    /// kind; a line is `kLineStep` x `multiplier`.
    void ScrollByKinds(int32_t horizontal, int32_t vertical, int32_t multiplier = 1);
    /// Moves the position by whole units across and by `dy` down; an axis
    /// whose delta is 0 keeps its position.
    void ScrollBy(int32_t dx, Quarn::Coord dy);
    int32_t DocWindowGetScrollX() const;
    Quarn::Coord DocWindowGetScrollY() const;
    Quarn::Coord GetVerticalScrollMaximum() const;
    Quarn::Coord GetVerticalScrollMinimum() const;
    /// The width (horizontal) or height of what the window shows of its document.
    int16_t GetPageExtent(bool horizontal) const;
    void SetScrollX(Quarn::Coord x);
    void SetScrollY(Quarn::Coord y);
    /// The document bounds follow the content and the scroll view is redrawn.
    void RefreshScroller();
    /// Brings the document bounds up to date and scrolls to the position given,
    /// or stays where the window is on an axis given none; outside preview
    /// the layout's autoresize size is computed again.
    void ReapplyScrollPosition(std::optional<int32_t> x = std::nullopt,
                               std::optional<Quarn::Coord> y = std::nullopt);

    /// The keys the window itself answers (owner 3, and the keys of their own
    /// kinds): Escape leaves a text entry or goes to the quick find, Enter
    /// continues, F2 runs the status area's command while the status area
    /// shows, F3 zooms in (out with Shift); with a text entry the navigation
    /// and editing keys go to it. False when the key is not one of them.
    bool HandleKey(const ViewEvent& event);

    /// The Continue of the Enter keys, the status area and scripts: the entry
    /// is left and its field committed; 3 (not available) unless a script is
    /// paused or the window is in find mode. Reported.
    Quarn::DBError DocWindowContinue(bool constrain, bool extend);

    // Records and pages.
    /// Browse and find: the current record's offset and the found count;
    /// preview: the page shown and the page count. Other modes leave both.
    void DocWindowGetPosition(int64_t& current, int64_t& total) const;
    /// Goes to the record (browse, find) or page (preview): below 1 to the
    /// first, past the last to the last; with `clampToLast` a page beyond a
    /// finished preview's count is the last page. A script trigger that
    /// intervened goes there after its script; errors are reported.
    Quarn::DBError DocWindowGotoRecordOrPage(int64_t target, bool clampToLast);
    /// One record (or page) on or back; nothing beyond either end.
    void GoToAdjacentRecord(bool next);

    /// The layout tools: 1 the pointer; 0 asks to go back, from the pointer
    /// to the tool before it, from any other tool to the pointer.
    static constexpr int32_t kGoBackTool = 0;
    static constexpr int32_t kPointerTool = 1;
    int32_t GetCurrentTool() const { return mTool; }
    bool IsToolSticky() const { return mToolSticky; }
    /// A tool that draws and stays chosen after each object it draws (the
    /// pointer always stays: it is never called locked).
    bool IsToolLocked() const { return mToolSticky && mTool != kPointerTool && mTool != kGoBackTool; }
    int32_t GetPreviousTool() const { return mPreviousTool; }
    /// The user's or a script's choice of tool: the tool left is kept to go
    /// back to; the pointer, and every tool under the preference that keeps
    /// tools, stays chosen after use. The cursor and the status area follow.
    void SetCurrentTool(int32_t tool, bool sticky);
    /// Takes the tool as it is, without keeping the one left; the status
    /// area follows.
    void SetCurrentToolState(int32_t tool, bool sticky);
    /// Which member of a tool family the next object of that tool is: the
    /// rectangle family's shape (0 rectangle, 1 rounded, else oval), the
    /// button family's kind (1 popover button) and the control family's
    /// (1 slide control).
    int32_t GetRectangleShape() const { return mRectangleShape; }
    void SetRectangleShape(int32_t shape) { mRectangleShape = shape; }
    int32_t GetButtonKind() const { return mButtonKind; }
    void SetButtonKind(int32_t kind) { mButtonKind = kind; }
    int32_t GetControlKind() const { return mControlKind; }
    void SetControlKind(int32_t kind) { mControlKind = kind; }
    /// Where the last click in the layout landed, in the layout view's
    /// coordinates: a paste that starts a new series is centred on it.
    Quarn::CoordPoint GetLastClickPoint() const { return mLastClickPoint; }
    void SetLastClickPoint(Quarn::CoordPoint point) { mLastClickPoint = point; }
    /// Set by a click in the layout in layout mode.
    bool HasClickFlag() const { return mClickFlag; }
    void SetClickFlag(bool on) { mClickFlag = on; }

private:
    ScrollerViewController* GetScroller() const;
    /// The factor itself, or the largest zoom when the screen would show it
    /// above 400 percent.
    float ClampToScreen(float factor) const;
    /// The change of one axis's position for a step kind.
    Quarn::Coord StepDistance(int32_t kind, bool horizontal) const;
    bool IsZoomLocked() const;
    void RefreshStatusModel() const;

    OVDocWindow* mWindow;
    int32_t mLineStep{kLineStep};
    float mZoom{1.0f};
    float mPreviousZoom{1.0f};
    double mScreenScale{1.0};
    int32_t mTool{kPointerTool};
    bool mToolSticky{true};
    int32_t mRectangleShape{0};
    int32_t mButtonKind{0};
    int32_t mControlKind{0};
    Quarn::CoordPoint mLastClickPoint;
    bool mClickFlag{false};
    int32_t mPreviousTool{2};
    bool mPreviousSticky{true};
    int32_t mStatusChoice{0};
    int32_t mStatusFlag{0};
    int32_t mStatusValue{0};
    int32_t mStatusOption{0};
};

/// A move to a record or page that a script trigger interrupted, made again
/// after the trigger's script while the window is still in the same mode.
class NavigateTrigger : public Quarn::TriggerAction {
public:
    NavigateTrigger(int32_t userMode, int64_t target) : mUserMode(userMode), mTarget(target) {}
    void PerformAction(Quarn::OVWindowModel& window) override;

private:
    int32_t mUserMode;
    int64_t mTarget;
};

/// A click in the table's empty row that a script trigger took first, made
/// again after the trigger's script unless the window shows another layout.
class TableViewEmptyRowClickTrigger : public Quarn::TriggerAction {
public:
    TableViewEmptyRowClickTrigger(const Quarn::DBFieldSpec& field, const Quarn::KTAbstractKey& objectKey,
                                  uint64_t recordId, const Quarn::KTAbstractKey& layoutKey)
        : mField(field), mObjectKey(objectKey), mRecordId(recordId), mLayoutKey(layoutKey) {}
    void PerformAction(Quarn::OVWindowModel& window) override;

private:
    Quarn::DBFieldSpec mField;
    Quarn::KTSerialKey<9> mObjectKey;
    uint64_t mRecordId;
    Quarn::KTSerialKey<9> mLayoutKey;
};

/// A zoom that a script trigger interrupted, made again after the trigger's script.
class ScaleToTrigger : public Quarn::TriggerAction {
public:
    explicit ScaleToTrigger(float factor) : mFactor(factor) {}
    void PerformAction(Quarn::OVWindowModel& window) override;
    float GetFactor() const { return mFactor; }

private:
    float mFactor;
};
