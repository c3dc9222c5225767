#pragma once

#include <cstdint>

namespace Quarn {
class OVFileUser;
}
class OVDocWindow;

/// A group of properties the inspector shows; a proxy stands for the group of
/// the front window.
class PropGroup {
public:
    virtual ~PropGroup() = default;
};

/// One of the two process-wide stand-ins the inspector reads through; it follows
/// the front window's group and must be detached from a group that goes away.
class PropGroupProxy {
public:
    void AttachTo(PropGroup* group) { mGroup = group; }
    /// Forgets the group when it is the one attached.
    void DetachFrom(PropGroup* group) {
        if (mGroup == group) mGroup = nullptr;
    }
    PropGroup* GetGroup() const { return mGroup; }

private:
    PropGroup* mGroup{nullptr};
};

PropGroupProxy& GetSelectionPropGroupProxy();
PropGroupProxy& GetDocWindowPropGroupProxy();

/// A window's default object attributes: what a new layout object gets.
class TSelectionAttrs {
public:
    /// Takes the file's defaults.
    void InitForFile(Quarn::OVFileUser& file) { mFile = &file; }
    Quarn::OVFileUser* GetFile() const { return mFile; }

private:
    Quarn::OVFileUser* mFile{nullptr};
};

/// The inspector's property group of a window's layout selection; it holds the
/// window's default object attributes.
class SelectionPropMgr : public PropGroup {
public:
    explicit SelectionPropMgr(OVDocWindow& window) : mWindow(window) {}

    OVDocWindow& GetWindow() const { return mWindow; }
    TSelectionAttrs& GetDefaultAttrs() { return mDefaultAttrs; }
    void SetDirty() { mDirty = true; }
    bool IsDirty() const { return mDirty; }
    /// Reads the properties of the text being edited again when they are stale
    /// or when forced; until the inspector shows them this only clears the mark.
    void UpdateTextProps(bool force) {
        if (mDirty || force) ++mTextPropsUpdates;
        mDirty = false;
    }
    int32_t GetTextPropsUpdateCount() const { return mTextPropsUpdates; }

private:
    OVDocWindow& mWindow;
    TSelectionAttrs mDefaultAttrs;
    bool mDirty{false};
    int32_t mTextPropsUpdates{0};
};

/// The inspector's property group of the window itself.
class DocWindowPropMgr : public PropGroup {
public:
    explicit DocWindowPropMgr(OVDocWindow& window) : mWindow(window) {}

    OVDocWindow& GetWindow() const { return mWindow; }
    void Refresh() { ++mRefreshCount; }
    int32_t GetRefreshCount() const { return mRefreshCount; }

private:
    OVDocWindow& mWindow;
    int32_t mRefreshCount{0};
};
