#pragma once

#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "platkit/XText.h"
#include "viewkit/BaseView.h"
#include "viewkit/IEventPriorityView.h"

class ContainerLayoutObjectView;
class CSSBlockViewClipView;

/// The content child of a container view: what the container holds, shown
/// clipped to the container's content box. The hooks are its owner's events.
class ContainerChildView : public BaseBackedView {
public:
    void SetOwner(ContainerLayoutObjectView* owner);
    ContainerLayoutObjectView* GetOwner() const;

    /// Goes to the owner's object with the click; the engine's answer is dropped.
    virtual void EnterOwnerObject(const ViewEvent* event);
    virtual void OnOwnerMouseDown(const ViewEvent& /*event*/) {}
    virtual void OnOwnerExit() {}
    virtual void OnOwnerAttached() {}
    virtual void Update(uint64_t /*message*/, bool /*posted*/) {}
    virtual void OnOwnerDetach() {}
    virtual void OnOwnerMouseEvent(const ViewEvent& /*event*/) {}

private:
    ViewID mOwner{0};
};

/// One caption line under or beside a container's icon: a text view with a
/// text of its own, never edited, that lets clicks through to the container.
class ContainerCaptionView : public TextView {
public:
    ContainerCaptionView(IView* owner, Quarn::OVWindowModel* window, ITextReferenceIGraphicsProvider* provider)
        : TextView(owner, window, provider, true) {}
    /// `beside`: the line stands beside the picture, from its left edge;
    /// else it takes the object's paragraph alignment.
    void SetCaption(const Quarn::unistring& text, uint32_t flags, const ObjectTextStyle& style, bool beside = false);
    Quarn::unistring GetCaptionText();
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }

    /// Caption flags: the text stands at the top, else (0x80) at the bottom, else centred.
    static constexpr uint32_t kTopFlag = 0x10;
    static constexpr uint32_t kBottomFlag = 0x80;
};

/// The caption views of a container's content child.
class ContainerImageViewCommon {
public:
    virtual ~ContainerImageViewCommon();
    /// A new caption view for the owner's window, held by the caller.
    virtual ContainerCaptionView* CreateCaptionView(ContainerLayoutObjectView* owner, IView& host);
    /// Draws the renderer's content, unless a blank form is printed.
    void Draw(ContainerLayoutObjectView* owner, IGraphics& graphics, const Quarn::CoordRect& bounds);
    /// Brings the caption views in line with the renderer's caption lines.
    void UpdateCaptions(ContainerLayoutObjectView* owner, IView& host, uint64_t message, bool posted);
    ContainerCaptionView* GetCaptionView(int line) const { return line == 1 ? mCaption1 : mCaption2; }

private:
    void SetCaption(ContainerLayoutObjectView* owner, IView& host, ContainerCaptionView*& view,
                    const Quarn::unistring& text, uint32_t flags, const Quarn::CoordRect& frame, bool beside);

    ContainerCaptionView* mCaption1{nullptr};
    ContainerCaptionView* mCaption2{nullptr};
};

/// The content child that draws the renderer's picture or icon and its captions.
class ContainerImageView : public ContainerChildView, public ContainerImageViewCommon {
public:
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void Update(uint64_t message, bool posted) override;
    // The picture follows the record: drawn afresh each time.
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }
};

/// The view of a container field or a graphic object: its styled boxes, a
/// content box, and the content child made for the renderer's content kind,
/// shown clipped to that box.
class ContainerLayoutObjectView : public LayoutObjectView, public IEventPriorityView {
public:
    using LayoutObjectView::LayoutObjectView;
    ~ContainerLayoutObjectView() override;

    /// Field option that lets a field take events with no record found (global storage).
    static constexpr uint32_t kEventsWithoutRecordsFieldOption = 0x10000;

    LayoutObjectView* CreateClone() override;
    CSSBlockView* BuildSubviews() override;
    void LayoutIfNeeded(bool force) override;
    void RegisterForSliding(SlideMgr& manager) override;
    void ApplySliding(SlideMgr& manager) override;
    IView* GetInteractiveContentView() override;
    void UpdateContentFrame() override;
    void AttachBlockViews() override;
    void HandleViewMessage(uint64_t message) override;
    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override {
        if (!GetSelfBlockView()) return nullptr;
        return std::make_shared<LayoutObjectImageCacheEntryDelegate>(GetLayoutObject(), this);
    }
    bool HasEventPriority(const ViewEvent* event, Quarn::CoordPoint point) override;

    /// Makes the child when there is none and enters the object from the click
    /// unless the view is already the active object's. `at` is the click on
    /// the enclosing layout view: the child gets it in this view's coordinates
    /// as they are now.
    void ActivateChild(Quarn::CoordPoint at, const ViewEvent* event);
    void ForwardOwnerMouseDown(const ViewEvent& event);
    void ForwardOwnerExit();
    void ForwardOwnerMouseEvent(const ViewEvent& event);
    /// Makes, keeps or replaces the child for the renderer's content kind; answers the kind.
    int32_t UpdateChildView();

    /// What assistive tools are told: the object's name, else what the
    /// container shows ("Picture Container"); "Container: " and the name as
    /// its identification; in table view the title as its description.
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    std::string Automation_GetAutomationDescriptionAsUTF8String() const;

    ContainerChildView* GetContentChild() const { return mChild; }
    CSSBlockViewClipView* GetClipView() const { return mClipView; }
    CSSBlockView* GetContentBlockView() const { return mContentBlock; }
    int32_t GetContentKind() const { return mContentKind; }
    bool IsGraphic() const;

protected:
    /// The child that shows content of the kind (held by the caller); none
    /// for a kind shown without one.
    virtual ContainerChildView* CreateContentChild(int32_t kind);

private:
    void DropChild();

    ContainerChildView* mChild{nullptr};
    int32_t mContentKind{0};
    CSSBlockView* mContentBlock{nullptr};
    CSSBlockViewClipView* mClipView{nullptr};
};
