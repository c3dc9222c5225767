#pragma once

#include "layoutmode/inspector/PropGroups.h"
#include "layoutmode/inspector/SelectionAnalysis.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "ui/dialogs/CatalogChangeListenerRegistry.h"

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace Quarn {
class LayoutObject;
class LayoutPart;
class OVLayout;
}
class OVDocWindow;
class XInteractiveText;

/// What the selection analysis found out about the selected objects, as the
/// manager's queries read it.
struct SelectionSummary {
    int32_t topLevelCount{0};
    int32_t segmentCount{0};
    int32_t buttonBarCount{0};
    /// Bit 1 << t for every selected object of type t.
    uint32_t objectKindMask{0};
    uint32_t fieldDataTypeMask{1};
    uint32_t flagOr{0};
    uint32_t flagAnd{0xFFFFFFFF};
    uint32_t textAttributeFlags{0};
    uint32_t orientationBits{0};
    uint32_t mixedGroups{0};
    int32_t fieldCount{0};
    int32_t webViewerCount{0};
    int32_t chartCount{0};
    int32_t slideControlCount{0};
};

/// The inspector's props of a window's layout selection, and the window's
/// attributes for new layout objects. Client edits of the props are applied
/// one at a time: an edit that arrives while another is applied waits its turn.
class SelectionPropMgr : public Quarn::NotificationObserver, public ICatalogChangeListener {
public:
    enum DirtyState : int32_t { kCurrent = 0, kGeometryStale = 1, kStale = 2 };

    explicit SelectionPropMgr(OVDocWindow& window);
    ~SelectionPropMgr() override;

    OVDocWindow& GetWindow() const { return mWindow; }
    PropGroup& GetGroup() { return mGroup; }
    Prop* GetProp(const Quarn::unistring& key) const { return mGroup.GetModelProp(key); }
    TSelectionAttrs& GetDefaultAttrs() { return mAttrs; }
    SelectionSummary& GetSummary() { return mSummary; }
    /// Forgets what the last analysis found of the selected objects' kinds and flags.
    void ResetSummary();

    /// Marks the props stale: the selection changed, or with `geometryOnly` only
    /// where the selected objects lie.
    void SetDirty(bool geometryOnly = false);
    bool IsDirty() const { return mDirtyState != kCurrent; }
    int32_t GetDirtyState() const { return mDirtyState; }
    /// Refreshes the props when stale or forced; `key` names an object to read first.
    void Update(const Quarn::KTAbstractKey& key, bool force);
    /// Refreshes the text props from the text being edited in layout mode.
    void UpdateTextProps(bool force);
    /// Shows a rectangle being dragged in the geometry props.
    void SetObjectBoundsProps(const Quarn::CoordRect& bounds);

    void HandleNotification(Quarn::NotificationSubject& subject, int32_t message, const void* data) override;
    void OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                         const Quarn::KTAbstractKey& memberKey) override;

    bool IsEditingLayoutText() const;
    /// The text of a field being typed into in browse mode, which the text
    /// props read and change; none otherwise.
    XInteractiveText* GetTypedText() const;
    bool IsSelectedState(int32_t id) const;
    bool IsSelectedSubType(int32_t id) const;
    bool CanGroupSelection() const;
    int32_t GetObjectAccLabelState() const;
    void SetObjectAccLabelState(int32_t value);
    void ResetObjectSubType();
    int32_t GetSubTypeIndex() const { return mSubTypeIndex; }

    // What the selection analysis keeps and the steps it shares.
    SelectionAnalysisState& GetAnalysisState() { return mAnalysis; }
    /// The sub-type index picked in the inspector; the next analysis keeps it in range.
    void SetSubTypeIndex(int32_t index);
    /// Merges one rectangle of layout coordinates into the position and size
    /// props; a part's left, right, top and width cannot be edited.
    void MergeObjectBounds(const Quarn::CoordRect& bounds, bool part);
    /// Whether the keys added to `previous` in `all` are at least one, all segments of button bars.
    bool OnlySegmentsAdded(const std::set<uint64_t>& previous, const std::set<uint64_t>& all) const;
    /// The command of an entry of the custom-style list; -1 past its end.
    int32_t GetCustomStyleCommand(uint32_t index) const;
    /// The style a custom-style command applies; empty outside 0x9C00 to 0x9CFF.
    Quarn::unistring GetCustomStyleCommandName(int32_t command) const;
    const PropCustomStyleList& GetCustomStyleCommands() const { return mCustomStyleCommands; }
    /// The prop whose change is being applied; none outside an apply.
    Prop* GetCurrentProp() const { return mCurrentProp; }

    /// Writes one client edit of a prop into the layout.
    void ApplyPropChange(Prop& prop);
    /// Settles the number format type a currency symbol implies: "#" with the
    /// locale's currency is a plain number, the locale's own symbol before the
    /// number is the locale's currency.
    void NormalizeCurrencyFormat();

protected:
    /// The body of an apply, with the prop being applied set as the current one.
    virtual void ApplyToSelection(Prop& prop);

private:
    // The roads of an apply (PropApply.cpp); each answers whether it took the change.
    bool ApplyPropToEditedText(Prop& prop);
    bool ApplyPropToTypedText(Prop& prop);
    /// Reads the text props from the typed text's selection (the character
    /// before the caret when nothing is selected).
    void ReadTypedTextProps(XInteractiveText& text);
    /// `previous` is the prop's Float value before the client's edit.
    bool ApplyPropToPart(Prop& prop, float previous);
    /// Writes an appearance prop into the part's style, or the body's
    /// alternate rows' style when their state is chosen.
    bool ApplyPropToPartStyle(Prop& prop, Quarn::OVLayout& layout, Quarn::LayoutPart& part);
    bool ApplyPropToLayoutItself(Prop& prop);
    bool ApplyStatePropChange(Prop& prop);
    /// Runs the style command of the chosen entry of the custom-style list.
    void ApplyCustomStyleChoice(Prop& prop);
    void ApplyPropToSelectedObjects(Prop& prop);
    void WarnAfterPropChange(Prop& prop);
    void ClampFirstLineIndent(Prop& prop);
    void FinishApply(Prop& prop);
    bool HasSelectedObjects() const;

    void OnPropChanged(Prop& prop);
    void BeginPropUpdate();
    void NotifyChangedProps(int32_t state);
    void AnalyzeSelection(const Quarn::KTAbstractKey& key);

    OVDocWindow& mWindow;
    PropGroup mGroup;
    Prop* mCurrentProp{nullptr};
    TSelectionAttrs mAttrs;
    SelectionSummary mSummary;
    int32_t mDirtyState{kStale};
    int32_t mApplyDepth{0};
    std::vector<Prop*> mPendingChanges;
    int32_t mSubTypeIndex{-1};
    SelectionAnalysisState mAnalysis;
    int32_t mFormatFixupDepth{0};
    PropCustomStyleList mCustomStyleCommands;
    std::map<int32_t, Quarn::unistring> mStyleCommandNames;
    /// The style of the entry being applied: its command may stand for several.
    Quarn::unistring mChosenStyleName;
};

/// The inspector's props of the window itself: rulers, grid, value lists and
/// layout access. Client edits of the ruler and grid props are written back
/// to the window; a value that would make a minor grid step smaller than one
/// point is corrected, and the props then show what the window keeps.
class DocWindowPropMgr : public Quarn::NotificationObserver, public ICatalogChangeListener {
public:
    explicit DocWindowPropMgr(OVDocWindow& window);
    ~DocWindowPropMgr() override;

    OVDocWindow& GetWindow() const { return mWindow; }
    PropGroup& GetGroup() { return mGroup; }
    /// Reloads the props from the window.
    void Refresh();
    /// Writes one client edit of a prop back to the window.
    void ApplyPropChange(Prop& prop);
    void HandleNotification(Quarn::NotificationSubject& subject, int32_t message, const void* data) override;
    /// A change of the value lists of the window's own file refreshes the props.
    void OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                         const Quarn::KTAbstractKey& memberKey) override;

    /// The name of ruler units (0 inches, 1 centimetres, 2 points).
    static Quarn::unistring GetRulerUnitsText(int32_t units);
    /// (key, name) of every value list of the window's file, in the catalog's order.
    PropCatalogMemberList BuildValueListItems() const;

private:
    OVDocWindow& mWindow;
    PropGroup mGroup;
};
