#pragma once

#include "docwindow/controllers/OVContentViewController.h"
#include "entry/ActiveObjectView.h"

#include <cstdint>
#include <memory>

class BackgroundViewController;
class FooterViewController;
class GutterViewController;
class HeaderViewController;
class NDSDocumentView;
class NavPartViewController;
class OVDocWindow;
class ProActiveObjectHandler;
class ProLayoutViewController;
class ScrollerViewController;
class SelectionViewManager;
class TableHeaderViewController;

/// The controller of a window's document view: it owns what fills the view
/// (the layout view's controller, the active object's view, the layout-mode
/// selection views) and the controllers of the bands around it, decides which
/// bands the scroller shows for the window's mode and view, and runs the
/// deferred update pass that rebuilds the views.
///
/// Callers ask for the pass with SetNeedsUpdate; it runs in UpdateIfNeeded,
/// which the render scheduler calls before each render pass.
class DocViewController : public OVContentViewController, public IActiveTextViewDelegate {
public:
    /// The view-part kind of the document view: the body.
    static constexpr int32_t kBodyPartKind = 4;
    /// Layout flag: part labels in a column at the left in layout mode.
    static constexpr uint64_t kPartLabelColumnFlag = 0x800;
    /// Window flag: layout mode shows the page margins.
    static constexpr uint32_t kShowMarginsFlag = 0x100;

    DocViewController(OVDocWindowProxy* proxy, NDSDocumentView* documentView,
                      ScrollerViewController* scroller);
    ~DocViewController() override;
    DocViewController(const DocViewController&) = delete;
    DocViewController& operator=(const DocViewController&) = delete;

    /// The scroller's content view.
    IView* GetContainerView() const override;
    int32_t GetViewPartKind() const override { return kBodyPartKind; }
    void DrawContent() override {}

    /// Records the bits for the bands and asks for a pass; nothing runs now.
    void SetNeedsUpdate(uint8_t bits);
    /// A pass is asked for, or the window's layout must be read again.
    bool NeedsUpdate() const;
    uint8_t GetPendingUpdateBits() const { return mPendingUpdateBits; }
    /// The pass, when one is asked for and can run now; otherwise it waits.
    void UpdateIfNeeded();
    /// Arranges, zooms and lays out the bands; left to a pending pass.
    virtual void RelayoutAuxiliaryViews();
    /// Where the layout's content starts in the document view.
    Quarn::CoordPoint GetContentOrigin() const;
    IView* GetContentView() const;
    bool GetGutterShown() const;

    // The bands' controllers, made on first use.
    HeaderViewController* GetHeaderController();
    TableHeaderViewController* GetTableHeaderController();
    FooterViewController* GetFooterController();
    GutterViewController* GetGutterController();
    BackgroundViewController* GetBackgroundController();
    NavPartViewController* GetTopNavPartController();
    NavPartViewController* GetBottomNavPartController();

    ScrollerViewController* GetScroller() const { return mScroller; }
    NDSDocumentView* GetDocumentView() const;
    ProLayoutViewController* GetLayoutViewController() const { return mLayoutViewController.get(); }
    ActiveObjectView* GetActiveObjectView() const { return mActiveObjectView; }
    ProActiveObjectHandler* GetActiveObjectHandler() const { return mActiveObjectHandler.get(); }
    /// Present in layout mode only, from the pass that entered it.
    SelectionViewManager* GetSelectionViewManager() const { return mSelectionViewManager.get(); }

    // The active object's text view asks the window through the controller.
    bool TextEditingIsAvailable() override;
    void OnIMECompositionStart() override;
    bool OnIMECompositionEnd() override;
    void ShouldRepositionIMECompositionWindows() override;
    void OnPositionableIMECandidateWindowOpen(int32_t value) override;
    int32_t OnPositionableIMECandidateWindowClose() override;
    int32_t GetTextContentInRange(Quarn::unistring& text, int32_t start, int32_t end) override;
    /// Input methods mark no text here.
    bool HasMarkedText() override { return false; }
    void GetMarkedTextRange(int32_t& start, int32_t& end) override { start = end = 0; }
    void GetSelectedTextRange(int32_t& start, int32_t& end) override;
    void GetRectForFirstLineInCharacterRange(Quarn::CoordRect& rect) override;
    /// The character of the edited text at the point (the active text view's
    /// coordinates), by the text engine; -1 where no text is edited.
    int32_t CharacterIndexAtPoint(Quarn::CoordPoint point) override;
    void OnTextInsertion(const TextInput& input) override;
    void OnSetMarkedText(const TextComposition& composition) override;
    void OnUnmarkText(int32_t) override {}
    bool OnKeyDown(const ViewEvent& event) override;
    bool WillDisplayTextInputCandidates() override;

private:
    OVDocWindow* GetDocWindow() const;
    void ArrangeAuxiliaryViews();
    /// Detaches the band from the scroller when it is attached.
    void RemoveIfAttached(class AuxRulerViewController* controller);
    void AddIfWanted(class AuxRulerViewController* controller);

    ScrollerViewController* mScroller{nullptr};
    std::unique_ptr<ProLayoutViewController> mLayoutViewController;
    std::unique_ptr<ProActiveObjectHandler> mActiveObjectHandler;
    ActiveObjectView* mActiveObjectView{nullptr};
    std::unique_ptr<SelectionViewManager> mSelectionViewManager;
    std::unique_ptr<HeaderViewController> mHeaderController;
    std::unique_ptr<TableHeaderViewController> mTableHeaderController;
    std::unique_ptr<FooterViewController> mFooterController;
    std::unique_ptr<GutterViewController> mGutterController;
    std::unique_ptr<BackgroundViewController> mBackgroundController;
    std::unique_ptr<NavPartViewController> mTopNavPartController;
    std::unique_ptr<NavPartViewController> mBottomNavPartController;
    bool mNeedsUpdate{false};
    uint8_t mPendingUpdateBits{0};
};
