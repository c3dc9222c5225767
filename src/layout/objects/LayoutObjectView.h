#pragma once

#include "dbcore/KTKey.h"
#include "layout/render/DragHandlerView.h"

#include <cstdint>

class DSDocWindow;
class LayoutObjectRenderProxy;
class LayoutObjectRenderProxyManager;
class LayoutViewBuilder;
class PartsView;
class PopoverLayoutObjectView;
struct RowContext;
namespace Quarn {
class LayoutObject;
}

/// The view of one layout object for one record (and portal row) and
/// repetition. The object kinds' own views come with the object views; this
/// is what the window, the builders and the render code ask of any of them.
class LayoutObjectView : public DragHandlerView {
public:
    /// View flags: the contents were built; made apart from its parent's view;
    /// the first view of its object (later repetitions and segments have it clear).
    static constexpr uint32_t kContentsBuiltFlag = 0x2;
    static constexpr uint32_t kBuiltApartFlag = 0x20;
    static constexpr uint32_t kPrimaryViewFlag = 0x40;
    /// Object flag: locked against editing in layout mode.
    static constexpr uint32_t kLockedObjectFlag = 0x2;

    /// A view that stands for an object outside any window.
    LayoutObjectView(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);
    LayoutObjectView(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey,
                     const Quarn::KTAbstractKey& recordKey, int16_t repetition);
    ~LayoutObjectView() override;

    /// Takes the frame (when given) and makes the view's render proxy, which
    /// the manager registers and keeps; the view's end unregisters it.
    void Init(const Quarn::CoordRect* frame, LayoutObjectRenderProxyManager* manager);

    DSDocWindow* GetWindow() const { return mWindow; }
    /// The object in the window's layout now; none outside a window or once it is gone.
    const Quarn::LayoutObject* GetLayoutObject() const;
    /// kNoObjectKey for a view that shows no object.
    const Quarn::KTSerialKey<9>& GetLayoutObjectKey() const { return mObjectKey; }
    const Quarn::KTSerialKey<9>& GetRecordKey() const { return mRecordKey; }
    /// The portal row the view lies in; the null key outside portals.
    const Quarn::KTSerialKey<9>& GetPortalRowKey() const { return mPortalRowKey; }
    void SetPortalRow(const Quarn::KTAbstractKey& rowKey) { mPortalRowKey = rowKey; }
    bool IsInPortalRow() const { return mPortalRowKey.GetValue() != 0; }
    /// The repetition of the field it shows (from 1).
    int16_t GetRepetition() const { return mRepetition; }
    void SetRepetition(int16_t repetition) { mRepetition = repetition; }
    /// The proxy through which the view hears of its object's changes; none
    /// until the view is registered with a render-proxy manager.
    LayoutObjectRenderProxy* GetRenderProxy() const { return mRenderProxy; }
    void SetRenderProxy(LayoutObjectRenderProxy* proxy) { mRenderProxy = proxy; }
    LayoutObjectRenderProxyManager* GetRenderProxyManager() const { return mProxyManager; }

    uint32_t GetViewFlags() const { return mViewFlags; }
    bool HasViewFlag(uint32_t bits) const { return (mViewFlags & bits) != 0; }
    void SetViewFlag(uint32_t bits, bool on) { mViewFlags = on ? (mViewFlags | bits) : (mViewFlags & ~bits); }

    /// What the builder gives each new view: extra flags, the build flag, the
    /// parts view it is built for and the row (none in form view).
    void SetBuildContext(uint32_t extraFlags, bool buildFlag, PartsView* partsView, RowContext* row);
    PartsView* GetPartsView() const;
    RowContext* GetRow() const { return mRow; }

    /// Whether the view builds its contained views even without the build flag.
    virtual bool WantsToBuildContents() const { return true; }
    /// Builds the views of the objects it holds (and a popover button's open popover).
    virtual bool BuildContainedObjectViews(bool buildFlag, LayoutViewBuilder& builder);
    /// The builder finished the contained views.
    virtual void OnContentsComplete() {}
    virtual void BuildPortalRows() {}
    /// Places the view at its object's bounds in its parent.
    void RecomputeFrame();

    /// A popover button's popover view, made with the window's builder when
    /// `build` and there is none; none for other views.
    PopoverLayoutObjectView* GetPopoverView(bool build);
    void SetPopoverView(PopoverLayoutObjectView* view);

    bool TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;

private:
    DSDocWindow* mWindow{nullptr};
    Quarn::KTSerialKey<9> mObjectKey;
    Quarn::KTSerialKey<9> mRecordKey;
    Quarn::KTSerialKey<9> mPortalRowKey;
    int16_t mRepetition{1};
    LayoutObjectRenderProxy* mRenderProxy{nullptr};
    LayoutObjectRenderProxyManager* mProxyManager{nullptr};
    uint32_t mViewFlags{kPrimaryViewFlag};
    uint32_t mExtraFlags{0};
    bool mBuildFlag{false};
    ViewID mPartsView{0};
    RowContext* mRow{nullptr};
    ViewID mPopoverView{0};
};
