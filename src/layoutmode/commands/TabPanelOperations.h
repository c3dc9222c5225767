#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/KTKey.h"

#include <cstdint>

class OVDocWindow;
namespace Quarn {
class LayoutObjectStore;
class OVLayout;
class TabLayoutObject;
} // namespace Quarn

/// One edit of a tab control's panel list, made while its setup dialog is up
/// and carried out on the control only after OK. Indexes are the list rows
/// at the time of the edit, so that replaying the edits in order on the real
/// panels gives the list the dialog ended with.
class TabPanelEditOp {
public:
    explicit TabPanelEditOp(int16_t index) : mIndex(index) {}
    virtual ~TabPanelEditOp() = default;
    TabPanelEditOp(const TabPanelEditOp&) = delete;
    TabPanelEditOp& operator=(const TabPanelEditOp&) = delete;

    /// False stops the replay: only a panel that is not there to delete says so.
    virtual bool Apply(OVDocWindow& window, const Quarn::KTAbstractKey& control) = 0;
    int32_t GetIndex() const { return mIndex; }

private:
    int16_t mIndex;
};

/// A new panel at the index with the label calculation.
class TabPanelInsert : public TabPanelEditOp {
public:
    TabPanelInsert(int16_t index, Quarn::unistring name) : TabPanelEditOp(index), mName(std::move(name)) {}
    bool Apply(OVDocWindow& window, const Quarn::KTAbstractKey& control) override;
    const Quarn::unistring& GetName() const { return mName; }

private:
    Quarn::unistring mName;
};

/// The panel at the index goes with everything on it.
class TabPanelDelete : public TabPanelEditOp {
public:
    using TabPanelEditOp::TabPanelEditOp;
    bool Apply(OVDocWindow& window, const Quarn::KTAbstractKey& control) override;
};

/// The panel at the index ends at the other index.
class TabPanelMove : public TabPanelEditOp {
public:
    TabPanelMove(int16_t index, int16_t toIndex) : TabPanelEditOp(index), mToIndex(toIndex) {}
    bool Apply(OVDocWindow& window, const Quarn::KTAbstractKey& control) override;
    int32_t GetToIndex() const { return mToIndex; }

private:
    int16_t mToIndex;
};

/// The panel at the index takes the label calculation.
class TabPanelRename : public TabPanelEditOp {
public:
    TabPanelRename(int16_t index, Quarn::unistring name) : TabPanelEditOp(index), mName(std::move(name)) {}
    bool Apply(OVDocWindow& window, const Quarn::KTAbstractKey& control) override;
    const Quarn::unistring& GetName() const { return mName; }

private:
    Quarn::unistring mName;
};

/// A new tab control (kind 11) or slide control (kind 16) of the default
/// size at the window's insertion point, its corner on the grid; a tab
/// control's tabs come from its setup dialog. False when nothing was added
/// (the layout does not open, or the dialog was cancelled).
bool InsertNewPanelControl(OVDocWindow& window, int32_t kind);

/// A new control of the kind in `rect` (layout coordinates), inside the
/// panel or popover under it when there is one. A slide control gets three
/// panels; a tab control gets its first panel and then its setup dialog,
/// whose Cancel takes the control away again. The no-object key when
/// nothing stays.
Quarn::KTSerialKey<9> NewPanelControl(OVDocWindow& window, const Quarn::CoordRect& rect, int32_t kind);

/// Takes a control whose set-up was cancelled off the layout with its
/// panels and everything on them, so that no panel is left without its control.
void RemoveNewPanelControl(OVDocWindow& window, const Quarn::KTAbstractKey& control);

/// Panel 0 labelled with the default tab name.
void AddFirstTabPanel(OVDocWindow& window, const Quarn::KTAbstractKey& control);

/// A new panel at `index` (kept within 0 to the panel count), styled as the
/// panel before it, with the label calculation; it becomes the selection.
void InsertTabPanel(OVDocWindow& window, const Quarn::KTAbstractKey& control, int32_t index,
                    const Quarn::unistring& label);

/// The selected tab control, or the control of the first selected panel;
/// none when neither is selected.
Quarn::TabLayoutObject* FindSelectedTabControl(const Quarn::LayoutObjectStore& store);

/// Brings every panel and popover around the object to the front (a popover
/// is opened), so that the object can be seen and entered.
void RevealObjectInPanels(OVDocWindow& window, const Quarn::KTAbstractKey& object);
