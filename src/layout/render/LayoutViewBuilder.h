#pragma once

#include <cstdint>
#include <vector>

class DSDocWindow;
class IView;
class LayoutObjectRenderProxyManager;
class LayoutObjectView;
class LayoutObjectViewFactory;
class LayoutView;
class PartsView;
class PopoverLayoutObjectView;
struct RowContext;
namespace Quarn {
class KTAbstractKey;
class LayoutObject;
} // namespace Quarn

/// Rebuilds a layout view from the window's layout: the form-view build of
/// one record in one parts view, with one object view per object and
/// repetition made by the object-view factory. The layout-mode and the
/// row builders derive from it and use its steps.
class LayoutViewBuilder {
public:
    /// View flags the builder sets on object views.
    static constexpr uint32_t kBuiltApartFlag = 0x20;
    static constexpr uint32_t kPrimaryRepetitionFlag = 0x40;
    /// Object flags: never shown; shown only when the window asks for it.
    static constexpr uint32_t kNeverBuiltFlag = 0x800000;
    static constexpr uint32_t kHiddenInTableViewFlag = 0x4000000;

    LayoutViewBuilder(DSDocWindow* window, LayoutView* layoutView, LayoutObjectViewFactory* factory,
                      LayoutObjectRenderProxyManager* proxyManager);
    virtual ~LayoutViewBuilder() = default;
    LayoutViewBuilder(const LayoutViewBuilder&) = delete;
    LayoutViewBuilder& operator=(const LayoutViewBuilder&) = delete;

    virtual void Build();
    virtual bool ExpandsRepetitions() const { return true; }
    // The layout-mode builder adds its overlay views here.
    virtual void AddOverlayViews() {}
    virtual void RemoveOverlayViews() {}
    virtual void RegisterObjectView(const Quarn::LayoutObject& object, int16_t repetition,
                                    LayoutObjectView* view);

    void BeginRebuild();
    void FinishRebuild();
    void AddBackgroundViewAtBack(IView* parent);
    PartsView* CreatePartsView(LayoutView& layoutView, DSDocWindow& window);
    void BuildObjectViewsForParts(PartsView& partsView, const std::vector<Quarn::LayoutObject*>& objects,
                                  DSDocWindow& window, bool part11Flag);
    /// Returns the last view made; none when none was.
    LayoutObjectView* CreateObjectViews(IView& parent, const Quarn::LayoutObject& object, bool part11Flag,
                                        bool buildFlag = false, uint32_t extraFlags = 0,
                                        LayoutObjectRenderProxyManager* proxyManager = nullptr);
    bool BuildContainedObjectViews(LayoutObjectView& containerView, bool buildFlag, PartsView* partsView,
                                   RowContext* row);
    PopoverLayoutObjectView* BuildPopoverView(const Quarn::LayoutObject& popover,
                                              LayoutObjectView& buttonView);
    void UpdateLayoutViewSize(PartsView& partsView);
    /// Whether the account may not see the window's layout at all.
    bool IsLayoutBarred() const;
    /// A barred layout is shown as the message view alone, over what the
    /// window shows of the document.
    void ShowLayoutMessage();

    /// The objects of a part, in the layout's order (back to front), nested ones included.
    static std::vector<Quarn::LayoutObject*> GetPartObjects(const DSDocWindow& window, int32_t partIndex);

    DSDocWindow* GetWindow() const { return mWindow; }
    LayoutView* GetLayoutView() const { return mLayoutView; }
    bool IsInLayoutMode() const { return mInLayoutMode; }
    /// Set while views are readied for a part continued from the page
    /// before: containers then build what they hold when asked.
    void SetPassBuildFlag(bool on) { mPassBuildFlag = on; }
    bool GetPassBuildFlag() const { return mPassBuildFlag; }
    /// The parts view and row the views made next belong to; a portal that
    /// makes its rows' views as they scroll into sight sets its own for a
    /// while and gives the old ones back.
    PartsView* GetCurrentParent() const { return mCurrentParent; }
    RowContext* GetCurrentRow() const { return mCurrentRow; }
    void SetCurrentContext(PartsView* parent, RowContext* row) {
        mCurrentParent = parent;
        mCurrentRow = row;
    }

protected:
    LayoutObjectViewFactory* GetFactory() const { return mFactory; }
    LayoutObjectRenderProxyManager* GetRenderProxyManager() const { return mProxyManager; }

    bool mPassBuildFlag{false};

private:
    DSDocWindow* mWindow;
    LayoutView* mLayoutView;
    LayoutObjectViewFactory* mFactory;
    LayoutObjectRenderProxyManager* mProxyManager;
    bool mInLayoutMode{false};
    PartsView* mCurrentParent{nullptr};
    RowContext* mCurrentRow{nullptr};
};
