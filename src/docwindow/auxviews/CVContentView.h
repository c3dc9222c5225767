#pragma once

#include "basekit/unistring.h"
#include "viewkit/CVComposite.h"

class OVContentViewController;
class OVDocWindowProxy;

/// The base of the document view and of every auxiliary view that shows layout
/// content: it draws through its controller and sends text input to the
/// window. Its controllers zoom it and shift it through its affine transform.
class CVContentView : public CVComposite {
public:
    /// The composite is initialised without its flag whatever is passed.
    virtual void Init(bool flag);
    bool GetInitFlag() const { return mInitFlag; }

    void SetTextInputTarget(OVDocWindowProxy* proxy, OVContentViewController* controller);
    OVDocWindowProxy* GetProxy() const { return mProxy; }
    OVContentViewController* GetContentController() const { return mContentController; }

    /// Draws the controller's content inside an update of the rectangle.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

    // Text input and input methods belong to the window's active field: each
    // goes to the window, and has a neutral answer without one.
    bool OnKeyDown(const ViewEvent& event) override;
    bool WillDisplayTextInputCandidates() override;
    bool TextEditingIsAvailable() override;
    void OnIMECompositionStart() override;
    bool OnIMECompositionEnd() override;
    void ShouldRepositionIMECompositionWindows() override;
    void OnPositionableIMECandidateWindowOpen(int32_t value) override;
    int32_t OnPositionableIMECandidateWindowClose() override;
    int32_t GetTextContentInRange(Quarn::unistring& text, int32_t start, int32_t end) override;
    bool HasMarkedText() override { return false; }
    void GetMarkedTextRange(int32_t& start, int32_t& end) override { start = end = 0; }
    void GetSelectedTextRange(int32_t& start, int32_t& end) override;
    void GetRectForFirstLineInCharacterRange(Quarn::CoordRect& rect) override;
    int32_t CharacterIndexAtPoint(Quarn::CoordPoint) override { return 0; }
    void OnTextInsertion(const TextInput& input) override;
    void OnSetMarkedText(const TextComposition& composition) override;
    void OnUnmarkText(int32_t) override {}

    /// The view takes the keyboard capture; a click while a script holds the
    /// window beeps. The click goes on up.
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseMove(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    /// The wheel scrolls the window, or zooms it with Control held.
    bool OnScrollWheel(const ViewEvent& event) override;

    /// The pointer moves over the view (the view's coordinates): the cursor
    /// of a layout the account may not see is the arrow.
    virtual void TrackPointer(Quarn::CoordPoint point);

private:
    OVDocWindowProxy* mProxy{nullptr};
    OVContentViewController* mContentController{nullptr};
    bool mInitFlag{false};
};

/// Replaces the view's horizontal and vertical scale and keeps the rest of its
/// transform.
void SetViewScale(IView* view, double sx, double sy);

/// The tracking tip that follows a drag (guides, parts, the selection): the
/// text with its top-left at the point of the view, over its window. Nothing
/// shows for a view outside a window.
void ShowTrackingToolTip(const Quarn::unistring& text, IView* view, Quarn::CoordPoint point);
/// Hides the tracking tip; nothing happens when none shows.
void HideTrackingToolTip();
