#pragma once

// The gate every command passes before it runs, and the actions that carry a
// command or a keystroke a script trigger interrupted (the engine's 3000) until
// the trigger's script has run.

#include "basekit/unistring.h"
#include "ovengine/TriggerAction.h"
#include "viewkit/ViewEvent.h"

#include <cstdint>
#include <memory>

/// Commits and leaves the window's active object before a command. When a
/// script trigger takes over (3000) the command is handed to the script
/// runtime, to run after the trigger's script if it is still enabled then.
/// True when the command may run now; the caller reports nothing otherwise.
bool ExitActiveObjectForCommand(Quarn::OVWindowModel& window, uint32_t command);

/// A command that a script trigger took over. It runs again on the same window
/// once the trigger's script is done, through the enabled test like any command
/// from code: a command the script disabled does not run. `confirm` off keeps
/// the questions off that were off when it was taken (Shift held, a script's
/// choice).
class UserCommandEvent : public Quarn::TriggerAction {
public:
    explicit UserCommandEvent(uint32_t command, bool confirm = true) : mCommand(command), mConfirm(confirm) {}
    void PerformAction(Quarn::OVWindowModel& window) override;
    uint32_t GetCommand() const { return mCommand; }

private:
    uint32_t mCommand;
    bool mConfirm;
};

/// A keystroke that a keystroke trigger took over: dispatched again, once,
/// through the document window's key handling with keystroke triggers let
/// through, then forgotten.
class KeystrokeTrigger : public Quarn::TriggerAction {
public:
    explicit KeystrokeTrigger(const ViewEvent& keyDown) : mEvent(std::make_unique<ViewEvent>(keyDown)) {}
    /// Text inserted into a field (typed, or an input method's committed
    /// composition): the script reads all of it, and it is inserted again as
    /// text.
    KeystrokeTrigger(const ViewEvent& keyDown, Quarn::unistring text, bool fromComposition)
        : mEvent(std::make_unique<ViewEvent>(keyDown)), mText(std::move(text)), mFromComposition(fromComposition) {}
    void PerformAction(Quarn::OVWindowModel& window) override;
    /// The text the trigger's script reads for the key; false when it has none.
    bool GetKeystrokeText(Quarn::unistring& text) const;
    /// The modifier keys held with it; 0 once performed.
    uint64_t GetModifierKeys() const { return mEvent ? mEvent->modifiers : 0; }
    /// Text an input method committed, not a key or typed text.
    bool IsFromComposition() const { return mFromComposition && !mText.empty(); }

private:
    std::unique_ptr<ViewEvent> mEvent;
    Quarn::unistring mText;
    bool mFromComposition{false};
};

/// Text an input method committed that still waits for its keystroke
/// trigger's script is inserted now, ahead of a composition about to be
/// completed, so that the two keep the order they were typed in and neither
/// is left without its field; it is taken from the script runtime, not
/// inserted again later. False when no such text waits.
bool ReplayCompositionKeystroke(Quarn::OVWindowModel& window);

/// The text a keystroke trigger sees for a key-down: the typed character, or a
/// control character for navigation and editing keys, or U+F704 (F1) to U+F716
/// (F19) for the function keys. False, and the text left alone, when Control is
/// held.
bool KeyDownEventToTriggerText(const ViewEvent& event, Quarn::unistring& text);

/// Whether keystrokes fire keystroke triggers now: the program's script
/// runtime keeps the switch (with none, they fire). Work during which
/// keystrokes must not fire triggers turns it off; a keystroke a trigger took
/// over is given back with it on and the old state restored after.
bool AreKeystrokeTriggersEnabled();
void SetKeystrokeTriggersEnabled(bool on);
