#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/TextInput.h"
#include "win/WinUser.h"

#include <cstdint>

class DocWindowStatusController;
class DocWindowStatusModel;
class OVDocWindow;
struct ViewEvent;

/// The zoom of a window: its zoom, the zoom it had before, the screen's scale.
struct ZoomState {
    float zoom{1.0f};
    float previousZoom{1.0f};
    double screenScale{1.0};
};

/// The narrow face through which the view host, the view controllers, the
/// auxiliary views, the status area and the active object drive their document
/// window without knowing it. The document window implements it.
class OVDocWindowProxy {
public:
    virtual ~OVDocWindowProxy() = default;

    virtual void GetScrollableViewBounds(Quarn::CoordRect& bounds) const = 0;
    virtual void ScrollBy(int32_t dx, Quarn::Coord dy) = 0;
    virtual void SetScrollX(Quarn::Coord x) = 0;
    virtual void SetScrollY(Quarn::Coord y) = 0;
    virtual void GetContentSize(Quarn::Coord& width, Quarn::Coord& height, bool withOuterFrame,
                                bool includeNavigationParts) const = 0;
    /// Whether the user may start an action in the window now.
    virtual bool BeginUserAction() = 0;
    virtual void RelayoutWindow() = 0;
    virtual void OnActivate(bool active) = 0;
    /// False while a script runs or is queued.
    virtual bool CanUserAct() const = 0;
    virtual bool OnKeyDown(const ViewEvent& event) = 0;
    virtual bool IsViewUpdateSuspended() const = 0;
    virtual void ForceViewUpdate(bool rebuild, bool refreshObjects) = 0;
    virtual void IndicateNotIdle() = 0;
    virtual DocWindowStatusModel* GetStatusModel() const = 0;
    virtual DocWindowStatusController* GetStatusController() const = 0;
    virtual void PerformCommand(uint32_t command) = 0;
    virtual int32_t GetUserMode() const = 0;
    virtual int32_t GetCoreUserMode() const = 0;
    virtual bool IsMultiRowView() const = 0;
    virtual int32_t GetViewStyle() const = 0;
    virtual bool IsTableView() const = 0;
    virtual Quarn::CoordSize GetLayoutSize() const = 0;
    virtual double GetScaleFactor() const = 0;
    virtual ZoomState GetZoomState() const = 0;
    virtual float GetMinZoom() const = 0;
    virtual float GetMaxZoom() const = 0;
    virtual HMENU GetModeMenu() = 0;
    virtual void GetModeName(Quarn::unistring& name) const = 0;
    virtual bool IsZoomLocked() const = 0;
    virtual bool IsStatusLocked() const = 0;
    virtual void ToggleStatusArea() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ToggleZoom() = 0;
    virtual void TogglePartLabels() = 0;
    virtual bool IsStatusAreaVisible() const = 0;
    virtual bool IsTriggerAutoPaused() const = 0;
    virtual bool IsFormattingBarVisible() const = 0;
    virtual bool AreLayoutRulersShown() const = 0;
    virtual bool AreRulersShown() const = 0;
    /// In 96-per-inch units.
    virtual Quarn::Coord GetGutterWidth() const = 0;
    /// The menu's answer (the command chosen; 0 for none).
    virtual int32_t ShowContextMenu(Quarn::CoordPoint point) = 0;
    virtual void OnRightMouseRequest(const ViewEvent& event, int32_t a, bool consumed) = 0;
    virtual void UpdateCursor() = 0;
    virtual bool HasActiveText() const = 0;
    virtual bool GetActiveObjectInputFlag() const = 0;
    virtual void OnScrollWheel(Quarn::CoordPoint point, double dx, double dy, int32_t ignored, bool zoomModifier,
                               int32_t ignored2) = 0;
    virtual void ForwardToActiveObject(bool clearTypeAhead, bool clearSubset) = 0;
    virtual OVDocWindow& GetWindow() = 0;
    virtual void SetZoom(float factor) = 0;
    virtual void CompleteInputComposition() = 0;
    virtual bool HandleTextInputKey(const ViewEvent& key) = 0;
    virtual bool UsesInlineInput() const = 0;
    virtual bool IsTextFieldActive() const = 0;
    virtual void BeginComposition() = 0;
    virtual bool EndComposition() = 0;
    virtual void PlaceCompositionWindow() = 0;
    virtual void UpdateCompositionPosition(int32_t value) = 0;
    virtual int32_t GetActiveObjectKind() const = 0;
    /// The active object's text from `start` to `end` inclusive; its length.
    virtual int32_t GetText(Quarn::unistring& text, int32_t start, int32_t end) const = 0;
    virtual void GetSelection(int32_t& start, int32_t& end) const = 0;
    virtual void GetTextBounds(Quarn::CoordRect& bounds) const = 0;
    virtual void InsertText(const TextInput& input) = 0;
    virtual void UpdateComposition(const TextComposition& composition) = 0;
    /// The frame took a new size: the field being entered stays over its object.
    virtual void FrameResized() = 0;
};
