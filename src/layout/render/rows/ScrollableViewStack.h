#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"

#include <deque>
#include <memory>
#include <set>
#include <vector>

class BaseBackedView;
class IView;

/// One row of the stack: a record's part, a portal row.
class IStackedScrollableViewInstanceInfo {
public:
    virtual ~IStackedScrollableViewInstanceInfo() = default;
    /// A strict weak ordering; two instances are the same row when neither is less.
    virtual bool IsLess(const IStackedScrollableViewInstanceInfo& other) const = 0;
    virtual IStackedScrollableViewInstanceInfo* Clone() const = 0;
};

/// The kind of view a row needs; a view made for one key serves any row
/// with an equivalent key.
class IStackedScrollableViewTypeKey {
public:
    virtual ~IStackedScrollableViewTypeKey() = default;
    virtual bool IsLess(const IStackedScrollableViewTypeKey& other) const = 0;
    virtual IStackedScrollableViewTypeKey* Clone() const = 0;
    virtual Quarn::unistring DebugDescription() const { return {}; }
};

/// Implemented by every row view; the stack keeps its pool mark in it.
class IStackedViewObject {
public:
    virtual bool IsInReusePool() const = 0;
    virtual void SetInReusePool(bool inPool) = 0;
    virtual ~IStackedViewObject() = default;
};

/// One row: the supplier fills instance info, type key, size and (only when
/// it answers a position) the offset; the stack fills top, view and interface.
/// The view sits at (0, top + offset) with the entry's size.
class StackedRowEntry {
public:
    StackedRowEntry() = default;
    StackedRowEntry(const StackedRowEntry& other);
    StackedRowEntry& operator=(const StackedRowEntry& other);
    ~StackedRowEntry();

    /// Retains the new view and autoreleases the old one.
    void SetView(IView* view);
    IView* GetView() const { return mView; }
    IStackedViewObject* GetStackedView() const { return mStackedView; }
    Quarn::Coord GetOrigin() const { return top + offset; }
    Quarn::Coord GetBottom() const { return top + offset + size.height; }

    std::shared_ptr<IStackedScrollableViewInstanceInfo> instanceInfo;
    std::shared_ptr<IStackedScrollableViewTypeKey> typeKey;
    Quarn::CoordSize size;
    Quarn::Coord offset{0};
    Quarn::Coord top{0};

private:
    IView* mView{nullptr};
    IStackedViewObject* mStackedView{nullptr};
};

/// The row supplier of a stack.
class IScrollableViewStackProvider {
public:
    virtual ~IScrollableViewStackProvider() = default;
    /// False at the end.
    virtual bool GetNextRow(StackedRowEntry& entry, const IStackedScrollableViewInstanceInfo& current) = 0;
    /// False at the start.
    virtual bool GetPreviousRow(StackedRowEntry& entry,
                                const IStackedScrollableViewInstanceInfo& current) = 0;
    /// Fills the entry, its offset included, with the row lying at the position.
    virtual bool GetRowAtPosition(StackedRowEntry& entry, Quarn::Coord position) = 0;
    /// A new, autoreleased view.
    virtual IView* CreateRowView(const IStackedScrollableViewTypeKey& typeKey) = 0;
    /// The view is to show that row; it did not before.
    virtual void BindRowView(IView& view, const IStackedScrollableViewTypeKey& typeKey,
                             const IStackedScrollableViewInstanceInfo& instance, bool sizeChanged) = 0;
    /// The view is shown again for the row it already shows.
    virtual void RowViewReshown(IView& view, const IStackedScrollableViewTypeKey& typeKey,
                                const IStackedScrollableViewInstanceInfo& instance) = 0;
    /// False keeps the row's view bound to it while the row is out of sight.
    virtual bool CanReuseRowView(const IStackedScrollableViewInstanceInfo& instance) = 0;
};

/// A long vertical sequence of rows of which only those inside the load
/// rectangle have views. Rows that leave give their views back to a pool,
/// from which rows of an equivalent kind take them, so scrolling through
/// thousands of records keeps a screenful of views. The owner decides when
/// the rectangles change and when an update runs.
class ScrollableViewStack {
public:
    /// Owners that set both rectangles and then update themselves defer updates.
    explicit ScrollableViewStack(bool deferUpdates);
    ~ScrollableViewStack();
    ScrollableViewStack(const ScrollableViewStack&) = delete;
    ScrollableViewStack& operator=(const ScrollableViewStack&) = delete;

    /// Every row view is its child; the owner adds it to its own content view.
    BaseBackedView* GetHostView() const { return mHostView; }
    void SetProvider(IScrollableViewStackProvider* provider) { mProvider = provider; }
    IScrollableViewStackProvider* GetProvider() const { return mProvider; }

    void SetDocumentBounds(const Quarn::CoordRect& rect);
    const Quarn::CoordRect& GetDocumentBounds() const { return mDocumentBounds; }
    /// Runs an update even when the rectangle is unchanged, unless deferred.
    void SetLoadRect(const Quarn::CoordRect& rect);
    const Quarn::CoordRect& GetLoadRect() const { return mLoadRect; }

    /// Releases the rows that left, then loads the rows that entered.
    void Update();
    /// Places the rows of the load rectangle afresh; views stay bound.
    void Reload();
    /// Places, shows and binds the rows of the rectangle without counting
    /// them as loaded; the next update releases them when they lie outside.
    void LoadRowsInRect(const Quarn::CoordRect& rect);
    void SetRowWidth(Quarn::Coord width);
    std::vector<IView*> GetLoadedViews() const;
    const std::deque<StackedRowEntry>& GetLoadedRows() const { return mLoadedRows; }
    bool ReachedFirst() const { return mReachedFirst; }
    bool ReachedLast() const { return mReachedLast; }

    /// Removes every bound view from the host and forgets the rows.
    void UnloadAll();
    /// Removes every pooled view from the host and empties the pool.
    void RemoveAllViews();

private:
    struct InstanceLess {
        bool operator()(const StackedRowEntry& a, const StackedRowEntry& b) const {
            return a.instanceInfo->IsLess(*b.instanceInfo);
        }
    };
    struct TypeKeyLess {
        bool operator()(const StackedRowEntry& a, const StackedRowEntry& b) const {
            return a.typeKey->IsLess(*b.typeKey);
        }
    };

    void LoadFirstRow();
    void LoadRowsAbove();
    void LoadRowsBelow();
    StackedRowEntry MakeRow(const StackedRowEntry& supplied, Quarn::Coord top);
    void ShowRow(StackedRowEntry& entry);
    void ReleaseRow(const StackedRowEntry& entry);
    void ReleaseRowsOutside();
    void ReleaseUnusedViews();
    bool IsRowInside(const StackedRowEntry& entry) const;

    std::set<StackedRowEntry, InstanceLess> mBoundRows;
    std::deque<StackedRowEntry> mLoadedRows;
    std::multiset<StackedRowEntry, TypeKeyLess> mReusePool;
    Quarn::CoordRect mDocumentBounds;
    Quarn::CoordRect mLoadRect;
    BaseBackedView* mHostView{nullptr};
    IScrollableViewStackProvider* mProvider{nullptr};
    bool mDeferUpdates{false};
    bool mReachedFirst{false};
    bool mReachedLast{false};
};
