#pragma once

#include "docwindow/host/IShellDropTarget.h"
#include "layout/objects/LayoutObjectView.h"
#include "viewkit/IEventPriorityView.h"

class CSSBlockView;
class ExternalChildView;

/// The view of an interactive container, a web viewer or a chart: its styled
/// box, a content box, and over that the child that shows the component.
/// Its view messages decide when the component reloads; it notes which
/// record's external-object instance it shows.
class ExternalLayoutObjectView : public LayoutObjectView, public IEventPriorityView, public IShellDropTarget {
public:
    using LayoutObjectView::LayoutObjectView;
    ~ExternalLayoutObjectView() override;

    /// What the view shows: 1 a web viewer or an interactive container, 2 a chart, 0 anything else.
    enum ExternalKind : int32_t { kOtherKind = 0, kWebViewerKind = 1, kChartKind = 2 };
    int32_t GetExternalKind() const;
    /// A field object whose container shows interactively.
    bool IsInteractiveContainerObject() const;
    ExternalChildView* GetChild() const { return mChild; }
    CSSBlockView* GetContentBlockView() const { return mContentBlock; }
    /// The record whose instance the view last marked in use; 0 for none.
    uint64_t GetShownRecordID() const { return mShownRecordID; }

    /// Gives the clone this view's behaviour and ties it to the same delegate
    /// and render-proxy manager.
    virtual void InitClone(ExternalLayoutObjectView& clone);

    // Views.
    CSSBlockView* BuildSubviews() override;
    void AttachBlockViews() override;
    void UpdateContentFrame() override;
    void LayoutIfNeeded(bool force) override;
    IView* GetInteractiveContentView() override;
    void OnRecordDataChanged() override;
    void OnViewOrphanedFromTopLevelHierarchy() override;
    void OnMouseDragBegin(const ViewEvent& event) override;
    void OnMessage(void* data, uint64_t message, int64_t argument, bool flag) override;
    void HandleViewMessage(uint64_t message) final { HandleViewMessage(message, mDeliveringPosted); }
    /// `posted`: the message came through the queue rather than at once.
    virtual void HandleViewMessage(uint64_t message, bool posted);
    /// The component is drawn live, never from a cached picture.
    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override { return nullptr; }
    /// Files dropped on the object go to the child that shows the component.
    void OnShellFilesDropped(const std::vector<Quarn::unistring>& paths, Quarn::CoordPoint point) override;
    /// In a grouped button, or in layout mode, the object does not come first.
    bool HasEventPriority(const ViewEvent* event, Quarn::CoordPoint point) override;

    // Printing.
    void RegisterForSliding(SlideMgr& manager) override;
    void ApplySliding(SlideMgr& manager) override;

    // What assistive tools are told: 21 for a web viewer, 22 for a chart,
    // with the kind's name after the title and as the identification's head.
    int32_t Automation_GetViewType() const;
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String();
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    std::string Automation_GetAutomationDescriptionAsUTF8String();
    void* Automation_GetNativeWindow() const;

    /// The reload waits for a record scroll in a list to settle (shared by all views).
    static bool IsWebViewerReloadPending() { return sWebViewerReloadPending; }

protected:
    /// The child that shows the component (held by the caller).
    virtual ExternalChildView* CreateChildView() = 0;

private:
    void MarkShownRecord(uint64_t recordId, bool inUse);

    ExternalChildView* mChild{nullptr};
    CSSBlockView* mContentBlock{nullptr};
    bool mFirstRefresh{true};
    bool mDeliveringPosted{false};
    uint64_t mShownRecordID{0};
    static inline bool sWebViewerReloadPending{false};
};
