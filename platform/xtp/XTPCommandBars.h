#pragma once

// The toolkit's command bars: the toolbars of one frame, their controls, the
// keyboard shortcuts, and the bar state kept in the registry.
//
// A toolbar resource is a dialog template of the resource module whose number is
// the toolbar's id: each item is one control of the bar, in order, with the
// item's number as the control's id and its text as the caption. The toolkit
// asks the frame for every control it makes (WM_XTP_CREATECONTROL), so that the
// frame can put a control of its own in place of a plain button.
//
// Nothing is drawn here: a bar is its controls and its state (visible, where it
// is docked, what the user may do with it).

#include "win/AfxWnd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CXTPCommandBars;
class CXTPToolBar;

/// The toolkit asks the frame (its site) for a control; lParam is an
/// XTP_COMMANDBARS_CREATECONTROL whose control the frame may set.
constexpr UINT WM_XTP_CREATECONTROL = 0x2863;
/// The toolkit tells the frame that the user finished customising a bar;
/// lParam is the toolbar.
constexpr UINT WM_XTP_CUSTOMIZATION_END = 0x2864;

/// Where a bar is docked.
enum XTPBarPosition : int {
    xtpBarTop = 0,
    xtpBarBottom = 1,
    xtpBarLeft = 2,
    xtpBarRight = 3,
    xtpBarFloating = 4,
};
/// The sides a bar may be docked to.
constexpr uint32_t xtpFlagAlignTop = 0x1;
constexpr uint32_t xtpFlagAlignBottom = 0x2;
constexpr uint32_t xtpFlagAlignLeft = 0x4;
constexpr uint32_t xtpFlagAlignRight = 0x8;
constexpr uint32_t xtpFlagFloating = 0x10;

/// One control of a bar.
class CXTPControl {
public:
    CXTPControl(int id, std::u16string caption) : mId(id), mCaption(std::move(caption)) {}
    virtual ~CXTPControl() = default;
    CXTPControl(const CXTPControl&) = delete;
    CXTPControl& operator=(const CXTPControl&) = delete;

    int GetID() const { return mId; }
    const std::u16string& GetCaption() const { return mCaption; }
    void SetCaption(const std::u16string& caption) { mCaption = caption; }
    /// The tip shown while the pointer rests on the control; empty for none.
    const std::u16string& GetTooltip() const { return mTooltip; }
    void SetTooltip(const std::u16string& tooltip) { mTooltip = tooltip; }
    /// Toolkit flags of the control (their meaning is the toolkit's).
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    bool IsVisible() const { return mVisible; }
    void SetVisible(bool visible) { mVisible = visible; }

    /// A copy for the customisation sheet and the list of original controls:
    /// same kind, id, caption, tooltip and flags.
    std::unique_ptr<CXTPControl> Clone() const;

protected:
    virtual std::unique_ptr<CXTPControl> MakeCopy() const {
        return std::make_unique<CXTPControl>(mId, mCaption);
    }

private:
    int mId;
    std::u16string mCaption;
    std::u16string mTooltip;
    uint32_t mFlags{0};
    bool mVisible{true};
};

/// A control that shows a window of the program (a dialog) inside the bar.
class CXTPControlCustom : public CXTPControl {
public:
    using CXTPControl::CXTPControl;

    CWnd* GetControl() const { return mControl; }
    void SetControl(CWnd* control) { mControl = control; }

protected:
    /// A copy shows no window: the window belongs to the bar's own control.
    std::unique_ptr<CXTPControl> MakeCopy() const override {
        return std::make_unique<CXTPControlCustom>(GetID(), GetCaption());
    }

private:
    CWnd* mControl{nullptr};
};

/// A control with a drop-down: a platform menu of the resource module, or
/// what a derived control shows.
class CXTPControlPopup : public CXTPControl {
public:
    CXTPControlPopup(int id, std::u16string caption, uint32_t menuId = 0)
        : CXTPControl(id, std::move(caption)), mMenuId(menuId) {}

    uint32_t GetMenuId() const { return mMenuId; }
    /// The drop-down of the control on the bar opens (or closes): TRUE when
    /// the control showed what it drops itself, FALSE for the toolkit's own
    /// menu of the menu id (a headless bar shows none).
    virtual BOOL OnSetPopup(CXTPToolBar* bar, BOOL open) {
        (void)bar;
        (void)open;
        return FALSE;
    }

protected:
    std::unique_ptr<CXTPControl> MakeCopy() const override {
        return std::make_unique<CXTPControlPopup>(GetID(), GetCaption(), mMenuId);
    }

private:
    uint32_t mMenuId;
};

/// The ordered controls of a bar, with the list of its original controls (the
/// ones the bar had before the user customised it).
class CXTPControls {
public:
    CXTPControls() = default;
    ~CXTPControls();
    CXTPControls(const CXTPControls&) = delete;
    CXTPControls& operator=(const CXTPControls&) = delete;

    /// Takes the control; a position outside the list appends it.
    CXTPControl* Add(std::unique_ptr<CXTPControl> control, int position = -1);
    void Remove(int index);
    int GetCount() const { return static_cast<int>(mControls.size()); }
    CXTPControl* GetAt(int index) const;
    /// The first control with the id; none.
    CXTPControl* FindControl(int id) const;

    /// Makes the list of original controls again from the current ones.
    void CreateOriginalControls();
    /// None until CreateOriginalControls.
    CXTPControls* GetOriginalControls() const { return mOriginals.get(); }

private:
    std::vector<std::unique_ptr<CXTPControl>> mControls;
    std::unique_ptr<CXTPControls> mOriginals;
};

/// What the frame gets with WM_XTP_CREATECONTROL.
struct XTP_COMMANDBARS_CREATECONTROL {
    int nID{0};
    CXTPToolBar* pCommandBar{nullptr};
    /// Set by the frame to a control it made; the toolkit takes it.
    CXTPControl* pControl{nullptr};
};

/// A toolbar of the command bars. Made through the command bars' toolbar class,
/// so the program may give its own class.
class CXTPToolBar : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPToolBar)
public:
    CXTPToolBar() = default;

    /// The bar's id: the toolbar resource it was loaded from.
    UINT GetBarID() const { return mBarId; }
    const std::u16string& GetTitle() const { return mTitle; }
    void SetTitle(const std::u16string& title) { mTitle = title; }
    CXTPCommandBars* GetCommandBars() const { return mCommandBars; }
    CXTPControls* GetControls() { return &mControls; }

    /// Makes the bar's controls from the toolbar resource; the site is asked for
    /// each one. False when the module has no such resource.
    virtual bool LoadToolBar(UINT id);

    bool IsVisible() const { return mVisible; }
    void SetVisible(bool visible) { mVisible = visible; }
    XTPBarPosition GetPosition() const { return mPosition; }
    void SetPosition(XTPBarPosition position) { mPosition = position; }
    /// The sides the user may dock the bar to (xtpFlagAlign* bits).
    void EnableDocking(uint32_t flags) { mDockingFlags = flags; }
    uint32_t GetDockingFlags() const { return mDockingFlags; }

    void SetCloseable(bool on) { mCloseable = on; }
    bool IsCloseable() const { return mCloseable; }
    void SetContextMenuPresent(bool on) { mContextMenu = on; }
    bool IsContextMenuPresent() const { return mContextMenu; }
    /// The customise entry of the bar's overflow button.
    void SetShowCustomizeButton(bool on) { mCustomizeButton = on; }
    bool IsCustomizeButtonShown() const { return mCustomizeButton; }
    void ShowGripper(bool on) { mGripper = on; }
    bool IsGripperShown() const { return mGripper; }
    /// Whether the user may customise the bar now.
    void SetCustomizable(bool on) { mCustomizable = on; }
    bool IsCustomizable() const { return mCustomizable; }

    /// The bitmap resource of the bar's images; 0 for none. No bitmap is loaded
    /// here: nothing is drawn.
    void SetImageList(UINT bitmapId) { mImageList = bitmapId; }
    UINT GetImageList() const { return mImageList; }

    /// The next layout waits until the bar is laid out again.
    void DelayLayout() { mLayoutDelayed = true; }
    bool IsLayoutDelayed() const { return mLayoutDelayed; }
    void OnRecalcLayout() {
        mLayoutDelayed = false;
        ++mLayoutCount;
    }
    int GetLayoutCount() const { return mLayoutCount; }

private:
    friend class CXTPCommandBars;

    CXTPCommandBars* mCommandBars{nullptr};
    UINT mBarId{0};
    std::u16string mTitle;
    CXTPControls mControls;
    bool mVisible{true};
    XTPBarPosition mPosition{xtpBarTop};
    uint32_t mDockingFlags{xtpFlagAlignTop | xtpFlagAlignBottom | xtpFlagAlignLeft | xtpFlagAlignRight |
                           xtpFlagFloating};
    bool mCloseable{true};
    bool mContextMenu{true};
    bool mCustomizeButton{true};
    bool mGripper{true};
    bool mCustomizable{false};
    UINT mImageList{0};
    bool mLayoutDelayed{false};
    int mLayoutCount{0};
};

/// One keyboard shortcut: the key with its modifiers and the command it gives.
struct XTPShortcut {
    static constexpr uint16_t kCtrl = 1;
    static constexpr uint16_t kShift = 2;
    static constexpr uint16_t kAlt = 4;
    uint16_t modifiers{0};
    uint16_t key{0};
    uint32_t command{0};
    bool operator==(const XTPShortcut&) const = default;
};

/// The keyboard shortcuts of the command bars: the table in force, and the
/// frame's own table as it was before the user changed any shortcut.
class CXTPShortcutManager {
public:
    const std::vector<XTPShortcut>& GetShortcuts() const { return mShortcuts; }
    void SetShortcuts(std::vector<XTPShortcut> shortcuts) { mShortcuts = std::move(shortcuts); }
    /// Takes the frame's table as the original one and as the table in force.
    void SetOriginalAccelerator(std::vector<XTPShortcut> table);
    /// None when the manager holds no table of its own.
    const std::vector<XTPShortcut>* GetOriginalAccelerator() const { return mOriginal.get(); }

private:
    std::vector<XTPShortcut> mShortcuts;
    std::unique_ptr<std::vector<XTPShortcut>> mOriginal;
};

/// The options of the command bars (their meaning is the toolkit's).
struct CXTPCommandBarsOptions {
    SIZE szIcons{16, 16};
    SIZE szLargeIcons{32, 32};
    bool bLargeIcons{false};
    bool bShowExpandButtonAlways{false};
};

/// The command bars of one frame. The frame (the site) sees every message
/// through OnFrameWndMsg before its own handlers.
class CXTPCommandBars : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPCommandBars)
public:
    CXTPCommandBars();
    ~CXTPCommandBars() override;

    void SetSite(CWnd* site) { mSite = site; }
    CWnd* GetSite() const { return mSite; }
    void EnableDocking() { mDockingEnabled = true; }
    bool IsDockingEnabled() const { return mDockingEnabled; }

    /// The class new toolbars are made of; it must derive from CXTPToolBar.
    void SetToolBarClass(const CRuntimeClass* toolBarClass) { mToolBarClass = toolBarClass; }
    /// A new empty toolbar of the toolbar class, docked at `position`; none when
    /// the class makes no toolbar.
    CXTPToolBar* Add(const std::u16string& title, XTPBarPosition position);
    /// A new toolbar loaded from its resource; none (and no bar) when the
    /// resource is missing.
    CXTPToolBar* AddToolBar(const std::u16string& title, UINT id, XTPBarPosition position = xtpBarTop);
    int GetCount() const { return static_cast<int>(mBars.size()); }
    CXTPToolBar* GetAt(int index) const;
    CXTPToolBar* GetToolBar(UINT id) const;

    CXTPCommandBarsOptions* GetCommandBarsOptions() { return &mOptions; }
    CXTPShortcutManager* GetShortcutManager() { return &mShortcuts; }

    /// The bars' paint theme and its style file.
    void SetTheme(int theme);
    int GetTheme() const { return mTheme; }
    /// Where the user's customisations would be kept besides the registry.
    void SetCustomizationDataFileName(const std::u16string& path) { mDataFileName = path; }
    const std::u16string& GetCustomizationDataFileName() const { return mDataFileName; }

    /// The bars see the frame's messages first; TRUE when they took one. Headless
    /// bars have no windows of their own, so nothing is taken.
    virtual BOOL OnFrameWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    /// Entering the print preview hides the visible bars; leaving it shows them again.
    virtual void OnSetPreviewMode(BOOL preview);

    // The bar state in the registry, below the application's key
    // (HKCU\Software\<registry key>\<application>\<key>). See the .cpp for the format.
    /// False when the key cannot be written.
    bool SaveOptions(const std::u16string& key) const;
    /// Missing values keep what the options are.
    void LoadOptions(const std::u16string& key);
    /// Each bar's visibility and docking; hidden bars only with saveHidden.
    bool SaveBarState(const std::u16string& key, bool saveHidden) const;
    /// Bars without a saved state keep theirs; `silent` is accepted for the
    /// callers' sake (nothing is ever reported here).
    void LoadBarState(const std::u16string& key, bool silent);
    bool SaveShortcuts(const std::u16string& key) const;
    void LoadShortcuts(const std::u16string& key);

private:
    CWnd* mSite{nullptr};
    bool mDockingEnabled{false};
    const CRuntimeClass* mToolBarClass{RUNTIME_CLASS(CXTPToolBar)};
    std::vector<std::unique_ptr<CXTPToolBar>> mBars;
    CXTPCommandBarsOptions mOptions;
    CXTPShortcutManager mShortcuts;
    int mTheme{0};
    std::u16string mDataFileName;
    std::vector<UINT> mHiddenForPreview;
    bool mInPreview{false};
};
