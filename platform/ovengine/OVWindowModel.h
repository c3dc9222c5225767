#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "ovengine/DataEntryView.h"

#include <cstdint>

namespace Quarn {

class LayoutObject;

/// The engine's model of one window of a file: its name, rectangle, id,
/// flags and state on top of the data entry it shows. The session makes it
/// through CreateWindowObject, initialises it and keeps it until it closes;
/// the program's document window derives from it.
class OVWindowModel : public DataEntryView {
public:
    /// Trigger flag: script triggers are held back (while the window
    /// initialises or changes mode).
    static constexpr uint32_t kTriggersHeld = 0x40000;

    /// A script trigger the window was asked to run.
    struct ScriptTriggerCall {
        int32_t trigger{0};
        uint32_t flags{0};
        /// The object the trigger belongs to; kNoObjectKey for the layout's.
        KTSerialKey<9> objectKey;
    };

    /// name and rect may be none: the window then takes the file's name as
    /// its display name and leaves its place to the program.
    OVWindowModel(OVFileUser& fileUser, const KTAbstractKey& layoutKey, const unistring* name,
                  const CoordRect* rect, uint32_t windowId);
    /// A new window on the source's file that starts from the source's state.
    OVWindowModel(const OVWindowModel& source, const KTAbstractKey& layoutKey, const unistring* name,
                  const CoordRect* rect, uint32_t windowId);
    ~OVWindowModel() override;

    uint32_t GetWindowId() const { return mWindowId; }
    /// Empty when the window has no name of its own.
    const unistring& GetWindowName() const { return mWindowName; }
    void SetWindowName(const unistring& name);
    /// The window's name, or the file's name without extension when it has none.
    unistring GetDisplayName() const;
    const CoordRect& GetWindowRect() const { return mWindowRect; }
    void SetWindowBounds(const CoordRect& rect) { mWindowRect = rect; }

    /// The window's option bits (as the program gives them when it opens one).
    uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetFlag(uint32_t bits, bool on) { mFlags = on ? (mFlags | bits) : (mFlags & ~bits); }
    /// The window's style bits (kinds of window: card, dialog, ...).
    uint32_t GetWindowStyles() const { return mStyles; }
    bool HasStyle(uint32_t bits) const { return (mStyles & bits) != 0; }
    void SetWindowStyles(uint32_t styles) { mStyles = styles; }
    uint32_t GetTriggerFlags() const { return mTriggerFlags; }
    bool HasTriggerFlag(uint32_t bits) const { return (mTriggerFlags & bits) != 0; }
    void SetTriggerFlags(uint32_t bits) { mTriggerFlags |= bits; }
    void ClearTriggerFlags(uint32_t bits) { mTriggerFlags &= ~bits; }

    /// Visibility as the session's lists see it. Each change is reported to
    /// the session (OnWindowListChange).
    bool IsHidden() const { return mHidden; }
    bool IsMinimized() const { return mMinimized; }
    virtual void ShowWindow();
    virtual void HideWindow();
    virtual void MinimizeWindow();

    /// A card window floats over its parent window, which knows it as its child card.
    bool IsCardWindow() const { return mCardWindowParent != nullptr; }
    OVWindowModel* GetChildCardWindow() const { return mChildCardWindow; }
    OVWindowModel* GetCardWindowParent() const { return mCardWindowParent; }
    void SetCardWindowParent(OVWindowModel* parent);
    virtual bool IsDialogWindow() const { return false; }
    virtual bool IsFloatingWindow() const { return false; }
    /// Whether the window runs modally over the others.
    virtual bool IsDocumentModal() const { return false; }

    /// Closes the window through its session.
    DBError CloseWindow();
    /// The session asks before it closes the window: an error keeps it open.
    virtual DBError OnCloseWindow() { return DBError(); }

    /// Asks for a script trigger to run. The script runtime runs triggers;
    /// the window notes the last call for it.
    DBError CallScriptTrigger(int32_t trigger, uint32_t flags, const LayoutObject* object = nullptr);
    const ScriptTriggerCall& GetLastScriptTriggerCall() const { return mLastTrigger; }
    int32_t GetScriptTriggerCallCount() const { return mTriggerCallCount; }

protected:
    virtual void OnWindowNameChange() {}

private:
    friend class OVSession;

    /// Reports the change to the session once the window is in its lists.
    void SetVisibility(bool hidden, bool minimized);

    uint32_t mWindowId;
    unistring mWindowName;
    CoordRect mWindowRect;
    uint32_t mFlags{0};
    uint32_t mStyles{0};
    uint32_t mTriggerFlags{0};
    bool mHidden{false};
    bool mMinimized{false};
    OVWindowModel* mCardWindowParent{nullptr};
    OVWindowModel* mChildCardWindow{nullptr};
    ScriptTriggerCall mLastTrigger;
    int32_t mTriggerCallCount{0};
};

} // namespace Quarn
